#pragma once

// The document editors of the console's main window (receipt 1, pharmacy receipt 2, invoice 3, receipt
// generator 4): one interface that the main window's file, send and database actions call on the active
// child, and one factory per document type. A type whose editor is not registered opens nothing.

#include <QString>

class QMdiSubWindow;
class QWidget;
class TQX210;

namespace console {

class TDocumentEditor {
public:
    virtual ~TDocumentEditor() = default;
    virtual int DocumentType() const = 0;
    // The window the editor lives in (a child of the main window's area).
    virtual QMdiSubWindow *Window() = 0;
    virtual void LoadFromFile(const QString &FileName) = 0;
    // The file name to save under: the current one, or one the save dialog asks for when there is none or
    // AskAlways; empty when the dialog was cancelled.
    virtual QString ChooseFileName(bool AskAlways) = 0;
    virtual void SaveToFile(const QString &FileName) = 0;
    virtual void SendToPrinter() = 0;
    virtual void CheckDatabase() = 0;
};

// A receipt generator (type 4) that the sequence list window runs as one of its steps: one whole run of the
// loaded document, returning when the run has ended.
class IReceiptGeneratorRun {
public:
    virtual ~IReceiptGeneratorRun() = default;
    virtual void RunOnce() = 0;
};

using TDocumentEditorFactory = TDocumentEditor *(*)(QWidget *Parent, TQX210 *Link);

// Registers the factory of a type (1 to 4); the program registers every editor at start-up.
bool RegisterDocumentEditor(int Type, TDocumentEditorFactory Factory);
// The editor of the type, created with the parent and the link; nullptr when no factory is registered.
TDocumentEditor *CreateDocumentEditor(int Type, QWidget *Parent, TQX210 *Link);
// The editor a window holds (the sub-window itself or its widget), nullptr for any other window.
TDocumentEditor *EditorOf(QMdiSubWindow *Window);

} // namespace console
