/*
 * Sends each file request to the installed chooser or, when none is installed, to a real Qt
 * dialog. A scripted chooser installs itself for its own lifetime, records the requests and
 * answers them from its queue. In both cases an empty string means that nothing was chosen.
 */
#include "FileChooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>

namespace console {

namespace {

// Borrowed pointer: it must be reset with SetFileChooser(nullptr) before its object is destroyed.
IFileChooser *Installed = nullptr;

} // namespace

IFileChooser &FileChooser()
{
    static TQtFileChooser real;
    return Installed ? *Installed : real;
}

void SetFileChooser(IFileChooser *Chooser)
{
    Installed = Chooser;
}

QString ChooseFile(const TFileDialogRequest &Request)
{
    return FileChooser().Choose(Request);
}

void CloseCompleterWithDialog(QFileDialog &Dialog)
{
    // The finished signal comes after accepting and cancelling alike. The dialog is also the
    // connection's context, so the captured reference is not used after the dialog is gone.
    QObject::connect(&Dialog, &QDialog::finished, &Dialog, [&Dialog] {
        for (QCompleter *completer : Dialog.findChildren<QCompleter *>())
            if (QAbstractItemView *popup = completer->popup(); popup && popup->isVisible())
                popup->hide();
    });
}

QString TQtFileChooser::Choose(const TFileDialogRequest &Request)
{
    QFileDialog dialog(QApplication::activeWindow(), Request.Title);
    CloseCompleterWithDialog(dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    // "A (*.a);;B (*.b)" becomes two entries of the dialog's filter list.
    if (!Request.Filter.isEmpty())
        dialog.setNameFilters(Request.Filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(Request.DefaultExt);
    switch (Request.Kind) {
    case TFileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case TFileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    case TFileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!Request.FileName.isEmpty())
        dialog.selectFile(Request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TScriptedFileChooser::Choose(const TFileDialogRequest &Request)
{
    // Recorded before the queue is looked at, so a request that finds no answer is listed too.
    FRequests.append(Request);
    if (FAnswers.empty())
        return {};
    const QString answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
}

} // namespace console
