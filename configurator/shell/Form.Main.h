#pragma once

// The one window of Halvor2: a borderless window with its own caption bar, the pages on a tab control whose
// tabs are hidden, a bottom bar with the device status rows, the fog that dims the window behind pop-ups,
// the about box and the dialog panel. It is also the program's switchboard: it owns the exception handler,
// lends the device link, builds the default file names and carries the bottom bar's status texts.

#include "Communication.h"
#include "Device.Info.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.h"
#include "Form.Main.Creator.h"
#include "Form.Main.Dialog.h"
#include "Form.Main.FileNames.h"
#include "QLM.Controls.CaptionBar.h"
#include "QLM.Controls.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

extern QString rstrAlreadyRunning;
extern QString rstrCurrentFiscalPrinterState;
extern QString rstrNotConnected;
extern QString rstrReconnectDevice;
extern QString rstrReallyQuit;
extern QString rstrParametersNotSavedYet;
extern QString rstrCreatorDataNotSavedYet;
extern QString rstrVersionLabelText;
extern QString rstrReleaseDateLabelText;
extern QString rstrCRC32LabelText;
extern QString rstrActive;
extern QString rstrInactive;
// The status text of a device that answers; the status reader shows the same text.
extern QString rstrPrinterIsReady;
// Shown as the details of an exception that carries no message of ours.
extern QString rstrUnknownException;
// Accessible names of the window's parts that show no text of their own.
extern QString rstrPagesName;
extern QString rstrBottomBarName;
extern QString rstrPageNames[9];

class TMainFrame;
class TMoreDeviceInfoFrame;

// The main window is the detector's dialog panel and lends its link to ReadParameters and GetLineLength.
class TSettingsFrame;

class TMainForm : public QWidget, public TDetectorDialogs, public TLinkProvider {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- Services to the pages (main thread only) ----
    // Takes the link configured with the main page's configuration string and opened; give it back with
    // LeaveCommunication, also when the operation fails.
    void EnterCommunication(TCommunication *&Communication);
    // The same for the parameter reader: returns the taken link.
    TCommunication *EnterCommunication() override;
    // Takes the link lock only: the link is neither configured nor opened.
    void GetCommunication(TCommunication *&Communication);
    void LeaveCommunication() override;
    // The main page's link configuration string (the one last set while the page is being built).
    QString GetConfigString() const override;
    // The page sets its string on every connection and after every successful detection. Another printer
    // may stand behind it, so what was known of the previous one (its line length) is forgotten.
    void SetConfigString(const QString &Value);

    // The process-long records of the connected device; callers read and fill them and never free them.
    TDeviceInfo *GetDeviceInfo() { return &FDeviceInfo; }
    const TDeviceInfo *GetDeviceInfo() const { return &FDeviceInfo; }
    TFiscalPrinterParams *GetParameters() { return &FParameters; }
    const TFiscalPrinterParams *GetParameters() const { return &FParameters; }
    // The company-name lookup by NIP; without one the name is empty.
    void SetCustomerNameLookup(TCustomerNameLookup Lookup) { FCustomerNameLookup = std::move(Lookup); }
    QString GetParametersFileName() const;
    QString GetParametersBackupFileName() const;
    QString GetFiscalizationDataFileName(const QString &NIP) const;
    QString GetOfflineFiscalizationDataFileName(const QString &NIP, const QString &DeviceName,
                                                int PaperWidth) const;
    // The creator's tax payer names and category texts (empty for the unknown category) that the creator
    // data file names start with; the creator pages provide them.
    void SetCreatorNameSource(std::function<QString()> TaxPayerName, std::function<QString()> CategoryText);
    void SetOfflineCreatorNameSource(std::function<QString()> TaxPayerName,
                                     std::function<QString()> CategoryText);
    // The company name for a NIP, looked up online; an empty text when the lookup fails.
    QString GetCustomerName(const QString &NIP) const;

    void UpdateTopStatus(const QString &Text);
    void UpdateStatus(QObject *Sender, const TBottomBarData &Data);
    void AfterTranslation();
    void ReturnToMainTab(QObject *Sender = nullptr);
    // The program's icons, each recoloured for the current theme: the close crosses of the main page's
    // link settings frames and the section images of the device details page.
    void SetSVGImages();
    // "PARAMETRY PRACY": shows the device details page with the main page's four records.
    void ShowMoreDeviceInfo();

    // ---- What the pages plug in until they are built ----
    // Whether a device is connected (the main page's refresh button is enabled).
    void SetIsConnected(std::function<bool()> IsConnected) { FIsConnected = std::move(IsConnected); }
    // The main page's whole refresh, and its silent status read on other pages.
    void SetOnRefreshData(std::function<void()> Handler) { FOnRefreshData = std::move(Handler); }
    void SetOnReadStatus(std::function<void()> Handler) { FOnReadStatus = std::move(Handler); }
    // Whether the parameters page and the creators hold unsaved data.
    void SetParametersNotSavedYet(std::function<bool()> Test) { FParametersNotSavedYet = std::move(Test); }
    void SetCreatorDataNotSavedYet(std::function<bool()> Test) { FCreatorDataNotSavedYet = std::move(Test); }
    // The update check that the one-shot timer starts.
    void SetOnCheckUpdates(std::function<void()> Handler) { FOnCheckUpdates = std::move(Handler); }
    // The advanced-options page comes from the creator library: the builder fills TabItemAdvancedSettings
    // while the window is made (set it before), and the page's own reset runs when its button opens it.
    using TPageBuilder = std::function<void(TMainForm &Form, QWidget *Page)>;
    static void SetAdvancedSettingsPageBuilder(TPageBuilder Builder);
    void SetOnAdvancedSettingsShow(std::function<void()> Handler)
    {
        FOnAdvancedSettingsShow = std::move(Handler);
    }

    // ---- Start and shut-down ----
    void TryToClose(QObject *Sender = nullptr);
    void CloseApplication();
    // Shows an exception that left an event handler as an error without a main text.
    void OnApplicationException(QObject *Sender, const std::exception_ptr &E);

    // ---- Dialog panel ----
    void ShowInfo(const QString &Info, const QString &Details, bool HideButtons);
    void ShowWarning(const QString &Warning, const QString &Details, bool HideButtons);
    void ShowError(const QString &Error, const QString &Details, bool HideButtons) override;
    void HideInfo();
    void ShowQuestion(const QString &Question, const QString &Details, TDialogMethod OnYesMethod,
                      TDialogMethod OnNoMethod);
    void ReadString(const QString &Caption, const QString &Prompt, const QString &Default,
                    TOnDialogReadStr OnReadMethod, bool Secret = false);
    void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items,
                     int DefaultIndex, int VisibleItemsCount, TOnDialogGetInt OnSelectMethod);
    void SelectOrReadString(const QString &Caption, const QString &Prompt, const QStringList &Items,
                            const QString &DefaultString, int VisibleItemsCount,
                            TOnDialogGetStr OnSelectMethod);
    void GetCheckedIndexes(const QString &Caption, const QString &Prompt, const QStringList &Items,
                           const QList<int> &CheckedIndexes, int VisibleItemsCount,
                           TDialogGetIndexesMethod OnGetIndexesMethod);
    void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos) override;
    void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted) override;
    void HideProgressInfo() override;
    [[noreturn]] void InterruptProgress() override;
    bool ProgressInterrupted() const { return QLMPanelDialog->ProgressInterrupted(); }
    void CloseDialog() { QLMPanelDialog->CloseDialog(); }

    // ---- Handlers of the window's own controls ----
    void MainTabControlChange();
    void QLMButtonAboutClick();
    void QLMButtonCloseAboutClick();
    void ShowLicenseLabelClick();
    void HideLicenseLabelClick();
    void QLMButtonApplicationSettingsClick();
    void QLMButtonAdvancedSettingsClick();
    void QLMButtonOpenFiscalizationCreatorClick();
    void OnCheckUpdates();
    // Esc and Enter as the window handles them. Enter on a focused button of the dialog panel clicks that
    // button; elsewhere it means the panel's default answer.
    bool HandleKey(int Key);
    // The controls that Tab cycles through now, in reading order: those of the pop-up on top when one is
    // shown (the focus never leaves it), else the caption bar's from left to right, the page's, then the
    // bottom bar's.
    QList<QWidget *> TabCycle() const;
    // The pop-up on top (dialog panel, licence sheet, about box, a creator pop-up), or none.
    QWidget *TopPopup() const;

    // ---- Controls ----
    QWidget *Layout;
    TQLMCaptionBar *CaptionBar;
    TQLMButton *QLMButtonAbout;
    TQLMButton *QLMButtonApplicationSettings;
    QStackedWidget *MainTabControl;
    QWidget *TabItemMain;
    QWidget *TabItemSettings;
    QWidget *TabItemAdvancedSettings;
    QWidget *TabItemCreatorMode;
    QWidget *TabItemDeviceCategory;
    QWidget *TabItemOfflineDeviceCategory;
    QWidget *TabItemCreator;
    QWidget *TabItemOfflineCreator;
    QWidget *TabItemMoreInfo;
    TQLMBottomBar *BottomBar;
    TQLMPanel *BottomBarAdvancedSettingsPanel;
    TQLMButton *QLMButtonAdvancedSettings;
    TQLMPanel *BottomBarDevicePanel;
    TQLMLabel *LabelDeviceName;
    TQLMPanel *BottomBarCreatorPanel;
    TQLMButton *QLMButtonOpenFiscalizationCreator;
    TQLMPanel *BottomBarStatusPanelBackground;
    QWidget *BottomBarTopStatusPanel;
    TQLMLabel *LabelTopStatus;
    TQLMRoundRectPanel *RoundRectStatus;
    TQLMLabel *TopStatus;
    QWidget *BottomBarBottomStatusPanel;
    TQLMLabel *LabelBottomStatus;
    TQLMRoundRectPanel *RoundRectBottomStatus;
    TQLMLabel *BottomStatus;
    TRectangle *PopupsBackgroundFog;
    TQLMPanel *QLMPanelAbout;
    TQLMButton *QLMButtonCloseAbout;
    TQLMLabel *VersionLabel;
    TQLMLabel *ReleaseDateLabel;
    TQLMLabel *CRC32Label;
    TQLMLabel *OS;
    TQLMLinkLabel *ShowLicenseLabel;
    TQLMPanel *QLMPanelLicense;
    TQLMLinkLabel *HideLicenseLabel;
    TDialogPanel *QLMPanelDialog;
    QTimer *CheckUpdatesTimer;
    TSettingsFrame *SettingsFrame;
    // The main page in TabItemMain.
    TMainFrame *MainFrame = nullptr;
    // The device details page in TabItemMoreInfo.
    TMoreDeviceInfoFrame *MoreDeviceInfoFrame = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // A close from the window manager (Alt+F4, a desktop's close button) takes the caption's closing path.
    void closeEvent(QCloseEvent *event) override;

private:
    static TPageBuilder &AdvancedSettingsPageBuilder();
    void BuildBottomBar();
    void BuildAbout();
    void FormCreate();
    void LayoutBottomStatusRows();
    // The width of a status row's text (0 the top row, 1 the bottom one). The rows are laid out again at
    // every status change of a refresh, mostly with the texts they show already, and measuring a text
    // shapes it anew: the last width is kept with the text and the font metrics it was measured with.
    qreal StatusTextWidth(int Row, const QFontMetricsF &Metrics, const QString &Text);
    void PlaceCaptionButtons();
    void ShowFog();
    // Where the focus was when each shown pop-up opened, so it returns there when the pop-up closes.
    void PopupShown(QWidget *Popup);
    void PopupHidden(QWidget *Popup);
    // Gives the focus to the pop-up's first control (the about box's OK, the licence's way back).
    void FocusIntoPopup(QWidget *Popup);

    struct TMeasuredText {
        std::optional<QFontMetricsF> Metrics;
        QString Text;
        qreal Width = 0;
    };
    TMeasuredText FStatusTextWidths[2];
    QHash<QWidget *, QPointer<QWidget>> FFocusBeforePopup;
    bool FCloseApproved = false;

    QString FConfigString;
    TDeviceInfo FDeviceInfo;
    TFiscalPrinterParams FParameters;
    TCustomerNameLookup FCustomerNameLookup;
    std::function<QString()> FCreatorTaxPayerName;
    std::function<QString()> FCreatorCategoryText;
    std::function<QString()> FOfflineCreatorTaxPayerName;
    std::function<QString()> FOfflineCreatorCategoryText;
    std::function<bool()> FIsConnected;
    std::function<void()> FOnRefreshData;
    std::function<void()> FOnReadStatus;
    std::function<bool()> FParametersNotSavedYet;
    std::function<bool()> FCreatorDataNotSavedYet;
    std::function<void()> FOnCheckUpdates;
    // The creator pages, made by the installed factory (none without one).
    std::unique_ptr<TCreatorHook> FCreatorHook;
    std::function<void()> FOnAdvancedSettingsShow;
};

// The main window; set before its pages are built, null before and after.
extern TMainForm *MainForm;

// Fits a window to the screen's work area: a window wider or taller than the work area shrinks by the
// smaller of the two ratios; one that fits keeps its size. Returns the factor applied (1 when none).
double AdjustToScreenScale(QWidget *Form, const QRect &WorkArea);
// The factor alone.
double ScreenScale(const QSize &FormSize, const QSize &WorkArea);

// The dialog routines of the program. Each does nothing without a main window.
void ShowInfo(const QString &Info, const QString &Details = QString(), bool HideButtons = false);
void ShowWarning(const QString &Warning, const QString &Details = QString(), bool HideButtons = false);
void ShowError(const QString &Error, const QString &Details = QString(), bool HideButtons = false);
void HideInfo();
void ShowQuestion(const QString &Question, const QString &Details, TDialogMethod OnYesMethod,
                  TDialogMethod OnNoMethod);
void ReadString(const QString &Caption, const QString &Prompt, const QString &Default,
                TOnDialogReadStr OnReadMethod);
void SelectIndex(const QString &Caption, const QString &Prompt, const QStringList &Items, int DefaultIndex,
                 int VisibleItemsCount, TOnDialogGetInt OnSelectMethod);
void SelectOrReadString(const QString &Caption, const QString &Prompt, const QStringList &Items,
                        const QString &DefaultString, int VisibleItemsCount, TOnDialogGetStr OnSelectMethod);
void GetCheckedIndexes(const QString &Caption, const QString &Prompt, const QStringList &Items,
                       const QList<int> &CheckedIndexes, int VisibleItemsCount,
                       TDialogGetIndexesMethod OnGetIndexesMethod);
void ShowProgressInfo(const QString &Caption, const QString &Info, int Min, int Max, int Pos);
void UpdateProgressInfo(const QString &Info, int Min, int Max, int Pos, bool &Interrupted);
void HideProgressInfo();
// Closes the progress display and raises EInterruptedByUser; without a main window it does nothing.
void InterruptProgress();

// Writes the demo creator files into the training data folder, each only when it does not exist yet.
void PrepareTrainingModeFiles();
