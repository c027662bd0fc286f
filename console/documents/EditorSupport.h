#pragma once

// What the document editors share: the window with its document name, the question on closing a changed
// document, the save dialog for a document's file name and the column sizing of their line grids.

#include "DocumentEditor.h"

#include <QMdiSubWindow>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TStringGrid;

namespace console {
class TDocumentEditor;
}

extern QString rstrQuestionCaption;
extern QString rstrSaveChanges;

// Asks "Czy zapisac zmiany?" when Modified; Yes saves through the editor's own file name choice (a cancelled
// dialog or a failed save keeps the window), No closes without saving, anything else keeps the window.
// Returns whether the window may close.
bool ConfirmEditorClose(console::TDocumentEditor &Editor, bool Modified);

// The save dialog's answer for a document named Current: Current itself unless AskAlways or the document is
// still NewName; empty when the dialog was cancelled.
QString ChooseDocumentFileName(const QString &Current, const QString &NewName, const QString &Filter,
                               const QString &DefaultExt, bool AskAlways);

// Every column as wide as its widest text with a blank on each side; StretchCol takes what is left.
void SizeGridColumns(TStringGrid *Grid, int StretchCol);

// The editor's bottom row, "Wstaw linię" and "Usun linię", added to Into.
struct TLineButtons {
    QPushButton *Insert, *Delete;
};
TLineButtons AddLineButtons(QBoxLayout *Into, QWidget *Parent);

// A memo's lines; an empty memo has none, and a line end after the last line starts no line.
QStringList MemoLines(const QPlainTextEdit *Memo);

// The files of a kind of document: the name of a new, unsaved one, the save dialog's filter and the default
// extension.
struct TDocumentFiles {
    QString NewName;
    QString Filter;
    QString DefaultExt;
};

// The child window of a document editor: its document name (the caption shows it without its folder), the
// save dialog that names it, and the close question for a changed document.
class TDocumentEditorWindow : public QMdiSubWindow, public console::TDocumentEditor {
    Q_OBJECT
public:
    TDocumentEditorWindow(QWidget *Parent, const TDocumentFiles &Files) : QMdiSubWindow(Parent), FFiles(Files)
    {
    }

    QMdiSubWindow *Window() override { return this; }
    // ChooseDocumentFileName for this document; a chosen name becomes the document's.
    QString ChooseFileName(bool AskAlways) override;
    const QString &DocumentName() const { return FDocumentName; }
    // Edited since creation, the last load or the last save.
    virtual bool Modified() const = 0;

protected:
    void SetDocumentName(const QString &Name);
    // A changed document asks whether to save it first; a cancelled question or save dialog keeps the window.
    void closeEvent(QCloseEvent *Event) override;
    // The window grows to what its controls need whenever that grows (the area sizes a new child by its own
    // measure, and the controls take their final sizes once shown); smaller, they would overlap.
    bool event(QEvent *Event) override;

private:
    TDocumentFiles FFiles;
    QString FDocumentName;
};
