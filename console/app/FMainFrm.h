#pragma once

// The console's main window: a multiple-document frame in which the document editors open as child windows,
// with the menu, the tool bar and the bottom panel (progress bar, status panel, status bar of hints). It is
// the link's host: the link shows its port state, device variant and status texts here. From it the
// technician opens the operations window, the settings and the documents, picks the serial port and sends a
// few whole commands directly (daily reports, cash reset, drawer, transaction cancel, protocol switch).

#include "DQX210.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFileDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TIniFile;

namespace console {
class TDocTypesDlg;
class TDocumentEditor;
class TOperationsDlg;
class TOptionsDlg;
} // namespace console

// The caption before the version text.
extern QString rstrMainFormCaption;
// The prefix of the settings action's hint.
extern QString rstrSettingsHintPrefix;
// The open dialog's filter: receipts, then every file.
extern QString rstrOpenDialogFilter;

// The date fields of the daily report from the device clock's text "YYYY-MM-DD HH:NN": the two-digit year,
// the month and the day (characters 3-4, 6-7 and 9-10).
struct TDailyReportDate {
    QByteArray Year, Month, Day;
};
TDailyReportDate DailyReportDate(const QString &ClockText);

// The document type a file opens as: a receipt file under the first filter entry; under any other entry the
// extension decides (".par" 1, ".apt" 2, ".fv" 3), else 0 (ask).
int DocumentTypeForFile(int FilterIndex, const QString &FileName);
// The warning shown when the receipt filter opens a file whose extension names another document type
// (".apt", ".fv"): it opens as a receipt, and a save would write it in receipt form. Empty otherwise.
QString DocumentTypeMismatchWarning(int FilterIndex, const QString &FileName);
extern QString rstrOtherDocumentTypeOpened;
extern QString rstrDocumentSent;
extern QString rstrDocumentNotSent;

// The tool bar's beep gesture: a first Shift+Ctrl press arms it, a second one starts the timer; presses while
// it runs are ignored until the three beeps are done.
class TBeepGesture {
public:
    enum TState { Idle, FirstPress, Running };
    // A qualifying press; true when it starts the timer.
    bool Press()
    {
        if (FState == Idle) {
            FState = FirstPress;
            return false;
        }
        if (FState == FirstPress) {
            FState = Running;
            return true;
        }
        return false;
    }
    void Finished() { FState = Idle; }
    TState State() const { return FState; }

private:
    TState FState = Idle;
};

class TMainForm : public QMainWindow, public IQX210Host {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *Parent = nullptr);
    ~TMainForm() override;

    // The windows made after this one, handed in by the start-up (borrowed).
    void SetLink(TQX210 *Link);
    void SetDocTypesDialog(console::TDocTypesDlg *Dialog);
    void SetOperationsWindow(console::TOperationsDlg *Dialog);
    void SetOptionsDialog(console::TOptionsDlg *Dialog);
    // The advertisement editor that "Edytor reklam" shows (not owned).
    void SetCommercialEditor(QWidget *Editor);
    TQX210 *Link() const { return FLink; }
    // The settings file opened at creation, kept until destruction.
    TIniFile *Settings() const { return FSettings.get(); }

    // 1 to 3 as they are; any other value asks with the document-type dialog (0 when cancelled).
    int ChooseDocumentType(int Requested);
    // A new editor of the type as a child window, shown; nullptr for a type without an editor.
    console::TDocumentEditor *NewDocument(int Type);
    // The editor of the active child window, or nullptr.
    console::TDocumentEditor *ActiveEditor() const;
    void PlaceInsideArea(QMdiSubWindow *Window);

    // COMMenu: the item whose caption matches PortName is checked (nothing when none does); every item
    // unchecked.
    void CheckCOMMenuItem(const QString &PortName);
    void UncheckCOMMenuItems();
    // Rebuilds COMMenu from the machine's serial-port names, the printer port's one checked.
    void RebuildCOMMenu();

    // IQX210Host
    void ShowPortButtons(const TPortButtons &Buttons) override;
    void SelectPrinterVersionAction(int Version) override;
    void ResetStatusDisplays() override;
    bool ShowHubProperties(QString &Standard, QString &Test) override;
    void ShowOperationsWindow() override;

    // The action handlers (what the actions run, callable without a click).
    void ActionFileNewExecute();
    void ActionFileOpenExecute();
    void ActionFileSaveExecute(bool AskAlways);
    void ActionFileSendExecute();
    void ActionDatabaseTestExecute();
    void ActionCancelExecute();
    void ActionCOMSelectExecute();
    void ActionDailyReportWithoutConfirmationExecute();
    void ActionDailyReportWithConfirmationExecute();
    void ActionResetCashExecute();
    void ActionOpenDrawerExecute();
    // 0 QUELMAR ZGODNY, 1 QUELMAR, 2 XML.
    void SetProtocolInPrinter(int Value);
    void FormDblClick();
    // A press on the tool bar at Position (tool-bar coordinates) with the keyboard modifiers held.
    void ToolBarMouseDown(const QPoint &Position, Qt::KeyboardModifiers Modifiers);

    QMdiArea *MdiArea;
    QToolBar *ToolBar1;
    QProgressBar *ProgressBar;
    QLabel *StatusPanel;
    QStatusBar *StatusBar;
    QMenu *COMMenu, *Window1;
    QFileDialog *OpenDialog;
    QTimer *BeepTimer;
    QToolButton *OpenPortTB, *SelectPortTB, *ClosePortTB, *ResetPortTB, *SettingsTB, *HelpOnTB, *SeqBT;

    QAction *ActionFileNew, *ActionFileNewReceipt, *ActionFileNewPharmReceipt, *ActionFileNewInvoice,
        *ActionFileNewReceiptGenerator, *ActionFileOpen, *ActionFileSave, *ActionFileSaveAs, *ActionFileSend,
        *ActionDatabaseTest, *ActionCancel, *ActionCOMOpen, *ActionCOMSelect, *ActionCOMClose,
        *ActionCOMReset, *ActionSettings, *ActionPrinetrOperations, *ActionDailyReportWithoutConfirmation,
        *ActionDailyReportWithConfirmation, *ActionResetCash, *ActionOpenDrawer,
        *SetQuelmarZgodnyProtocolInPrinter, *SetQuelmarProtocolInPrinter, *SetXMLProtocolInPrinter,
        *ActionCheckUpdates, *SelectPLK, *SelectMKI, *Seqac, *AdvEditor, *ActionHelpContents, *ActionHelpOn,
        *ActionHelpAbout, *ActionFileExit, *ActionWindowTileHorizontal, *ActionWindowTileVertical,
        *ActionWindowCascade, *ActionWindowArrange, *ActionWindowClose, *ActionWindowNext,
        *ActionWindowPrevious;

    // The current document type and the beep gesture.
    int DocumentType = 0;
    TBeepGesture BeepGesture;
    // The interval between the three beeps.
    int BeepIntervalMs = 750;

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildBottomPanel();
    QAction *MakeAction(const char *Name, const QString &Caption, const QString &Hint,
                        std::function<void()> Handler, const QKeySequence &Shortcut = QKeySequence());
    QToolButton *ToolButtonOf(QAction *Action) const;
    // Runs a device action under the busy guard; failures go to the exception display.
    void DeviceAction(const std::function<void()> &Action);
    void BeepTimerTimer();
    void BeepTick(int Left);
    void ApplicationStateChanged(Qt::ApplicationState State);
    void TileWindows(bool Horizontal);
    void ArrangeIcons();

    std::unique_ptr<TIniFile> FSettings;
    TQX210 *FLink = nullptr;
    QPointer<console::TDocTypesDlg> FDocTypes;
    QPointer<console::TOperationsDlg> FOperations;
    QPointer<console::TOptionsDlg> FOptions;
    QPointer<QWidget> FCommercialEditor;
    // Children made before the area had its size: placed when it first has it.
    QList<QPointer<QMdiSubWindow>> FUnplaced;
    QActionGroup *FVersionGroup = nullptr;
    QString FLastOpenedFile;
    // What the link last showed on the port buttons (a click on a check-style button toggles it first).
    TPortButtons FPortButtons;
};

// The exception display of the console: a message box with the exception's message.
void ShowException(const std::exception &E);
