#pragma once

// The console's start-up: the application object, the splash window and the windows in their order of
// creation. The program's main calls RunConsole; tests create the windows with CreateConsoleWindows.

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class TCommercialEditorForm;
class TMainForm;
class TPlayListForm;
class TQX210;

namespace console {
class TDocTypesDlg;
class TDocumentEditor;
class TMsgDlg;
class TOperationsDlg;
class TOptionsDlg;
} // namespace console

// The application object: an exception that leaves an event handler is shown in the standard message box
// and never reaches Qt's event loop.
class TConsoleApplication : public QApplication {
public:
    TConsoleApplication(int &argc, char **argv);
    bool notify(QObject *Receiver, QEvent *Event) override;
};

// The splash window: borderless, centred on the screen, the size of its logo, light grey.
class TSplashForm : public QWidget {
public:
    TSplashForm();

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// The windows of one run. Destroyed in reverse order of creation; the main window goes last.
struct TConsoleWindows {
    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TQX210> Link;
    // The receipt editor the console starts with (a child of the main window), nullptr without one.
    console::TDocumentEditor *ReceiptForm = nullptr;
    std::unique_ptr<console::TMsgDlg> MsgDlg;
    std::unique_ptr<TCommercialEditorForm> CommercialEditorForm;
    std::unique_ptr<TPlayListForm> PlayListForm;
    std::unique_ptr<console::TDocTypesDlg> DocTypesDlg;
    std::unique_ptr<console::TOperationsDlg> OperationsDlg;
    std::unique_ptr<console::TOptionsDlg> OptionsDlg;
    // The device variant read from the settings, set on the link after the last window.
    int StoredPrinterVersion = 0;

    TConsoleWindows();
    ~TConsoleWindows();
};

// Creates the windows in the start-up's order and hands the stored device variant to the link. Arguments
// are the command-line parameters after the program's name (the first is a link configuration string).
std::unique_ptr<TConsoleWindows> CreateConsoleWindows(const QStringList &Arguments);

// The whole start-up: the splash shown, the windows made, the splash freed (also when a creation failed),
// then the event loop until the main window closes.
int RunConsole(const QStringList &Arguments);
// The same with the windows made by Create (tests hand in a failing one); a failure is shown and gives 1.
using TWindowsCreator = std::function<std::unique_ptr<TConsoleWindows>(const QStringList &Arguments)>;
int RunConsole(const QStringList &Arguments, const TWindowsCreator &Create);
