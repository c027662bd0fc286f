/*
 * Asks the user for the file to save creator data to or load it from. The save and load functions
 * fill a TCreatorFileDialog with their texts and folder, and Choose passes it to the replacement
 * chooser if one is set, else to a QFileDialog. Filters are kept in the "caption|patterns" form
 * and are turned into Qt's form only for the QFileDialog, so a replacement chooser sees them as
 * written. An empty result means that no file was chosen.
 */
#include "Creator.FileDialog.h"

#include "QLM.Controls.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

QString rstrSaveCreatorDataTitle = QStringLiteral("Do jakiego pliku zapisać dane kreatora?");
QString rstrLoadCreatorDataTitle = QStringLiteral("Z jakiego pliku wczytać dane kreatora?");
QString rstrCreatorDataFilter = QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*");

namespace {

TCreatorFileChooser &Chooser()
{
    // One chooser for the whole process, built empty on first use; Choose takes empty as "show the
    // platform's dialog".
    static TCreatorFileChooser chooser;
    return chooser;
}

// Runs a modal dialog and blocks until the user closes it. Only the dialog's texts, folder, suffix
// and mode come from the caller; the dialog has no parent window.
QString PlatformDialog(const TCreatorFileDialog &Dialog)
{
    QFileDialog dialog(nullptr, Dialog.Title, Dialog.InitialFolder, QtFileDialogFilter(Dialog.Filter));
    CloseCompleterWithDialog(dialog);
    // Qt appends this suffix to a typed name that has none, so "data" becomes "data.txt" with the
    // suffix "txt".
    dialog.setDefaultSuffix(Dialog.DefaultSuffix);
    if (Dialog.Save) {
        // AnyFile allows a name that doesn't exist yet, which a save needs. The proposed name is
        // only preselected, and the user may change it.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(Dialog.FileName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // ExistingFile limits the choice to one file that is already there. FileName is not used
        // when loading.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancelling and accepting with nothing selected both end as an empty text, so callers have
    // one case to test. The check also keeps first() from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

QString Choose(const TCreatorFileDialog &Dialog)
{
    return Chooser() ? Chooser()(Dialog) : PlatformDialog(Dialog);
}

} // namespace

QString ChooseCreatorFile(const TCreatorFileDialog &Dialog)
{
    return Choose(Dialog);
}

void SetCreatorFileChooser(TCreatorFileChooser NewChooser)
{
    // Takes effect from the next dialog on and replaces the earlier chooser; nothing is chained.
    Chooser() = std::move(NewChooser);
}

QString QtFileDialogFilter(const QString &Filter)
{
    // Captions stand at even places and patterns at odd ones. For example, "Images
    // (*.png;*.bmp)|*.png;*.bmp" gives one pair.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // Steps pair by pair. The i + 1 test drops a last caption without patterns, and an empty
    // Filter, which splits into one empty part, gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString caption = parts[i].trimmed();
        const QString written = parts[i + 1].trimmed();
        // Qt separates patterns by blanks, so "*.png;*.bmp" becomes "*.png *.bmp". Empty pieces,
        // as after a trailing ";", are left out.
        const QString patterns = written.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        QString shown = caption;
        // A caption that already shows its patterns keeps them once, in the form Qt reads.
        for (const QString &own : {suffix, QStringLiteral("(%1)").arg(written)})
            if (shown.endsWith(own)) {
                // Cuts the patterns the caption already shows, in either spelling: "Images
                // (*.png;*.bmp)" becomes "Images ". Only one match is cut, then the loop ends.
                shown.chop(own.size());
                break;
            }
        // Removes the blank left by the cut, so the suffix is added after exactly one blank:
        // "Images (*.png *.bmp)".
        shown = shown.trimmed();
        // A caption that was empty or held nothing but its patterns leaves just the suffix,
        // without a leading blank.
        filters.append(shown.isEmpty() ? suffix : shown + QLatin1Char(' ') + suffix);
    }
    // Qt expects ";;" between filters. The creator's own filter comes out as "Pliki tekstowe
    // (*.txt);;Wszystkie pliki (*.*)".
    return filters.join(QStringLiteral(";;"));
}

QString ChooseCreatorSaveFile(const QString &InitialFolder, const QString &ProposedName)
{
    TCreatorFileDialog dialog;
    // Save is false by default, so this line is what makes it a save dialog; the load function
    // leaves it out.
    dialog.Save = true;
    // The title and filter are read from their variables at each call, so a text changed while the
    // program runs appears in the next dialog.
    dialog.Title = rstrSaveCreatorDataTitle;
    dialog.Filter = rstrCreatorDataFilter;
    dialog.DefaultSuffix = QStringLiteral("txt");
    dialog.InitialFolder = InitialFolder;
    dialog.FileName = ProposedName;
    return Choose(dialog);
}

QString ChooseCreatorLoadFile(const QString &InitialFolder)
{
    // Save stays false and FileName stays empty, which selects the branch for opening an existing
    // file.
    TCreatorFileDialog dialog;
    dialog.Title = rstrLoadCreatorDataTitle;
    dialog.Filter = rstrCreatorDataFilter;
    dialog.DefaultSuffix = QStringLiteral("txt");
    dialog.InitialFolder = InitialFolder;
    return Choose(dialog);
}
