/*
 * Gives the document editors their common window behaviour: naming, saving on close and keeping a
 * workable size. Closing a changed document runs from closeEvent through ConfirmEditorClose back
 * into the editor's own ChooseFileName and SaveToFile. The chosen name is kept as the document's
 * name, so later saves can reuse it without a dialog. The remaining functions size grids, split
 * memo text and build the line buttons.
 */
#include "EditorSupport.h"

#include "ConsoleControls.h"
#include "DocumentEditor.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "StdUtils.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>

QString rstrQuestionCaption = QStringLiteral("Pytanie");
QString rstrSaveChanges = QStringLiteral("Czy zapisac zmiany?");

bool ConfirmEditorClose(console::TDocumentEditor &Editor, bool Modified)
{
    if (!Modified)
        return true;
    const console::TMessageButton answer = console::AskQuestion(
        rstrQuestionCaption, rstrSaveChanges,
        {console::TMessageButton::Yes, console::TMessageButton::No, console::TMessageButton::Cancel},
        console::TMessageButton::Yes);
    if (answer == console::TMessageButton::No)
        return true;
    if (answer != console::TMessageButton::Yes)
        return false;
    // Passing false means a document that already has a name of its own is saved under it without
    // a dialog.
    const QString name = Editor.ChooseFileName(false);
    if (name.isEmpty())
        return false;
    // The failure is shown here and turned into a refusal to close, because an exception must not
    // escape through Qt's event handling.
    try {
        Editor.SaveToFile(name);
    } catch (const Exception &e) {
        console::TMessageRequest failure;
        failure.Kind = console::TMessageKind::Error;
        failure.Text = e.Message();
        console::MessageBoxes().Show(failure);
        return false;
    }
    return true;
}

QString ChooseDocumentFileName(const QString &Current, const QString &NewName, const QString &Filter,
                               const QString &DefaultExt, bool AskAlways)
{
    // A name equal to NewName means the document has no file yet, so the dialog opens even when
    // AskAlways is false.
    if (!AskAlways && Current != NewName)
        return Current;
    console::TFileDialogRequest request;
    request.Kind = console::TFileDialogKind::Save;
    request.Filter = Filter;
    request.DefaultExt = DefaultExt;
    request.FileName = Current;
    return console::ChooseFile(request);
}

void SizeGridColumns(TStringGrid *Grid, int StretchCol)
{
    const QFontMetrics metrics(Grid->font());
    for (int col = 0; col < Grid->ColCount(); ++col) {
        int width = 0;
        for (int row = 0; row < Grid->RowCount(); ++row)
            width = std::max(
                width, metrics.horizontalAdvance(QLatin1Char(' ') + Grid->Cell(col, row) + QLatin1Char(' ')));
        // The widest text, measured with its two blanks, gets 8 pixels more: 60 becomes 68. Row 0
        // is measured too, so headers count.
        Grid->SetColWidth(col, width + 8);
    }
    // Stretch mode overrides the width just set for this column, so it has to come after the loop.
    Grid->horizontalHeader()->setSectionResizeMode(StretchCol, QHeaderView::Stretch);
    Grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
}

QStringList MemoLines(const QPlainTextEdit *Memo)
{
    const QString text = Memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty piece is dropped: "a\nb\n" gives two lines, while "a\n\n" gives "a"
    // and an empty line.
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void TDocumentEditorWindow::SetDocumentName(const QString &Name)
{
    FDocumentName = Name;
    setWindowTitle(QFileInfo(Name).fileName());
}

QString TDocumentEditorWindow::ChooseFileName(bool AskAlways)
{
    const QString chosen =
        ChooseDocumentFileName(FDocumentName, FFiles.NewName, FFiles.Filter, FFiles.DefaultExt, AskAlways);
    // A cancelled dialog returns an empty name, which must not replace the current one.
    if (!chosen.isEmpty())
        SetDocumentName(chosen);
    return chosen;
}

bool TDocumentEditorWindow::event(QEvent *Event)
{
    const bool handled = QMdiSubWindow::event(Event);
    // Minimized, maximized and shaded windows take their size from that state and are left alone.
    // Otherwise the window only grows: 400 by 200 with a minimum of 300 by 250 becomes 400 by 250.
    if (Event->type() == QEvent::LayoutRequest && !isMinimized() && !isMaximized() && !isShaded()) {
        const QSize least = minimumSizeHint();
        if (width() < least.width() || height() < least.height())
            resize(size().expandedTo(least));
    }
    return handled;
}

void TDocumentEditorWindow::closeEvent(QCloseEvent *Event)
{
    if (!ConfirmEditorClose(*this, Modified())) {
        Event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(Event);
}

TLineButtons AddLineButtons(QBoxLayout *Into, QWidget *Parent)
{
    auto *row = new QHBoxLayout;
    Into->addLayout(row);
    TLineButtons buttons{new QPushButton(QStringLiteral("Wstaw linię"), Parent),
                         new QPushButton(QStringLiteral("Usun linię"), Parent)};
    buttons.Insert->setObjectName(QStringLiteral("InsertLineBT"));
    buttons.Delete->setObjectName(QStringLiteral("DeleteLineBT"));
    row->addWidget(buttons.Insert);
    row->addWidget(buttons.Delete);
    row->addStretch(1);
    return buttons;
}
