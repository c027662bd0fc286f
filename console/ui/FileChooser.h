#pragma once

// Every file and folder dialog of the console goes through one interface, so a test answers them while the
// program shows real dialogs.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

class QFileDialog;
class QWidget;

namespace console {

enum class TFileDialogKind { Open, Save, Folder };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Title;
    QString Filter;     // "Name (*.ext)|..." lines as the Qt dialog takes them, ";;" between entries
    QString DefaultExt; // without the dot
    QString FileName;   // proposed name
};

class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // The chosen file or folder; empty when the dialog was cancelled.
    virtual QString Choose(const TFileDialogRequest &Request) = 0;
};

IFileChooser &FileChooser();
// Installs Chooser (not owned) in place of the real dialogs; nullptr restores them.
void SetFileChooser(IFileChooser *Chooser);
QString ChooseFile(const TFileDialogRequest &Request);
// The file-name completer's pop-up is a window of its own: left open when its dialog closes, it would take
// the next click anywhere in the program. Every file dialog of the console closes it with itself.
void CloseCompleterWithDialog(QFileDialog &Dialog);

// The real dialogs: the save dialog asks before overwriting, the open dialog wants an existing file; neither
// starts in a folder of its own; the default extension is added to a name without one.
class TQtFileChooser : public IFileChooser {
public:
    QString Choose(const TFileDialogRequest &Request) override;
};

// A scripted double: records every request and answers from a queue (empty, as cancelled, when it runs out).
class TScriptedFileChooser : public IFileChooser {
public:
    TScriptedFileChooser() { SetFileChooser(this); }
    ~TScriptedFileChooser() override { SetFileChooser(nullptr); }
    TScriptedFileChooser(const TScriptedFileChooser &) = delete;
    TScriptedFileChooser &operator=(const TScriptedFileChooser &) = delete;

    void Answer(const QString &FileName) { FAnswers.push_back(FileName); }
    QString Choose(const TFileDialogRequest &Request) override;
    const QList<TFileDialogRequest> &Requests() const { return FRequests; }

private:
    std::deque<QString> FAnswers;
    QList<TFileDialogRequest> FRequests;
};

} // namespace console
