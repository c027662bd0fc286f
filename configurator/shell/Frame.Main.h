#pragma once

// The main page: the choice of the link, its configuration string, the detection and the refresh of every
// device record, and the device's identity, state, tax rates, update and e-receipt status.

#include "Common.Exception.h"
#include "Data.Utils.h"
#include "FiscalPrinter.EReceipSettings.h"
#include "FiscalPrinter.NetworkInterfaces.h"
#include "QLM.Controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class TCommunication;
class TDeviceInfo;
class TFiscalPrinterParams;
class TRS232ParamsFrame;
class TTCPIPParamsFrame;

extern QString rstrCanNotCreateLog;
extern QString rstrTrainingMode;
extern QString rstrNonFiscalMode;
extern QString rstrFiscalMode;
extern QString rstrReadOnlyMode;
extern QString rstrStandardDevice;
extern QString rstrTaxiDevice;
extern QString rstrPharmacyDevice;
extern QString rstrTicketDevice;
extern QString rstrRestaurantDevice;
extern QString rstrVendingDevice;
extern QString rstrTaxFreeDevice;
extern QString rstrUnknownMode;
extern QString rstrUnknownDevice;
extern QString rstrNotAvailable;
extern QString rstrGraphicHeaderPopupCaption;
extern QString rstrGraphicFooterPopupCaption;
extern QString rstrGraphicLogoReading;
extern QString rstrGraphicFooterReading;
extern QString rstrGraphicFooterNotDefined;
extern QString rstrDeviceChannel;
extern QString rstrDay;
extern QString rstrDays;
extern QString rstrPrinterIsOffline;
extern QString rstrEReceiptsSettings;
extern QString rstrDeviceUpdateNotAvailable;
extern QString rstrDeviceUpdateInstalled;
extern QString rstrDeviceUpdateAvailable;
extern QString rstrContactService;
extern QString rstrDeviceUpdateShared;
extern QString rstrThisIsTestDevice;
extern QString rstrThisIsTestDeviceOnly;
extern QString rstrRefreshingDataCaption;
extern QString rstrRefreshingData;
extern QString rstrServicemanIDCanNotBeEmpty;

HALVOR_DECLARE_EXCEPTION(EPrinterIsOffline, Exception);

// The size the page's groups are placed for; a smaller page scrolls.
constexpr int MAIN_PAGE_DESIGN_WIDTH = 1024;
constexpr int MAIN_PAGE_DESIGN_HEIGHT = 820;

enum class TCommunicationMedia { Unknown, RS232, TCPIP };

// Where the page's web addresses lead; settings of the program (without a scheme for the portal, as it is
// also shown on the page).
struct TMainPageAddresses {
    QString EReceiptPortal = QStringLiteral("eparagony.quelmar.example");
    QString CertificationPage = QStringLiteral("https://www.quelmar.example/certyfikaty");
};
TMainPageAddresses &MainPageAddresses();

class TMainFrame : public QWidget {
    Q_OBJECT
public:
    explicit TMainFrame(QWidget *AOwner);
    ~TMainFrame() override;

    TDeviceInfo *DeviceInfo() const;
    TFiscalPrinterParams *Parameters() const;
    TEReceiptSettings *EDocuments() { return &FEDocuments; }
    TNetworkInterfaces *NetworkInterfaces() { return &FNetworkInterfaces; }
    TUpdateInfo *UpdateInfo() { return &FUpdateInfo; }
    QString DeviceName() const { return GetDeviceName(); }
    QString ConfigString() const { return GetConfigString(); }

    QString GetConfigString() const;
    void EnterCommunication(TCommunication *&ACommunication);
    void GetCommunication(TCommunication *&ACommunication);
    void LeaveCommunication();
    void ReadSUBStatus(TCommunication *ACommunication, bool ReportOffline, bool SilentMode);
    void RefreshData();
    void DisplayDeviceInfo();
    void CheckDeviceUpdates(const QString &UID);
    QString GetDeviceName() const;
    void SetOnUpdateStatus(TUpdateStatusEvent Value);
    void UpdateStatus();
    void SetCommunicationMedia(TCommunicationMedia Value);
    TCommunicationMedia CommunicationMedia() const { return FCommunicationMedia; }
    void TransferDataProgress(int Min, int Max, int Position);

    // The receivers of the paper width; not owned.
    // The service company's servicemen identifiers, in list order (the settings page provides them).
    void SetServicemanIDSource(std::function<QStringList()> Source) { FServicemanIDs = std::move(Source); }
    // The platform's "open" of a web address; tests replace it.
    void SetUrlOpener(std::function<void(const QString &)> Opener) { FOpenUrl = std::move(Opener); }
    // The device details page and the advanced options' edit tab, once they exist.
    void SetOnMoreInfo(std::function<void()> Handler) { FOnMoreInfo = std::move(Handler); }
    void SetOnEditProgrammedData(std::function<void()> Handler)
    {
        FOnEditProgrammedData = std::move(Handler);
    }
    // The enabled state of "EDYTUJ" follows to the advanced options' edit button through this.
    void SetOnEditEnabledChange(std::function<void(bool)> Handler)
    {
        FOnEditEnabledChange = std::move(Handler);
    }
    // The advanced options' console link rows follow the link text: the text (none where the page keeps
    // its own) and whether a link is set up.
    using TPCRowsChange = std::function<void(const std::optional<QString> &LinkText, bool Active)>;
    void SetOnPCRowsChange(TPCRowsChange Handler) { FOnPCRowsChange = std::move(Handler); }

    // Callbacks and handlers.
    void OnSelectServicemanID(const QString &Value);
    void OnDetectionFailure(QObject *Sender);
    void OnCommunicationChange();
    void QLMButtonConnectClick(QObject *Sender);
    void QLMButtonDetectPrinterClick(QObject *Sender);
    void QLMButtonRS232PropertiesClick();
    void QLMButtonTCPIPPropertiesClick();
    void ComboBoxDeviceChange();
    void QLMButtonShowTextHeaderClick(QObject *Sender);
    void QLMButtonShowGraphicClick(QObject *Sender);
    void ClosePopupClick(QObject *Sender);
    void QLMButtonMoreInfoClick();
    void QLMButtonEditProgrammedDataClick();
    void RectangleDeviceUpdatesBackgroundClick();
    void RectangleEReceiptBackgroundClick();
    void QLMLabelCopyParameterTextClick(QObject *Sender);
    void QLMButtonRegisterInspectionClick();
    void FrameResized();
    void BackgroundThemeChange(QObject *Sender);

    // ---- Controls ----
    TQLMGroup *GroupDeviceData;
    TQLMParameter *QLMParameterDeviceDateTime;
    TQLMParameter *QLMParameterTaxPayerID;
    TQLMLinkLabel *QLMLabelCopyTaxPayerID;
    TQLMParameter *PTUs;
    TQLMParameter *PTU[7];
    TQLMLabel *TaxRateLabel[7];
    TQLMParameter *TextHeaderRow;
    TQLMParameter *GraphicLogoRow;
    TQLMParameter *GraphicFooterRow;
    TQLMButton *QLMButtonShowTextHeader;
    TQLMButton *QLMButtonShowGraphicLogo;
    TQLMButton *QLMButtonShowGraphicFooter;
    TQLMButton *QLMButtonEditProgrammedData;

    TQLMGroup *GroupDeviceParameters;
    TQLMRoundRectPanel *RectangleDeviceUpdatesBackground;
    TQLMLabel *QLMLabelDeviceUpdates1;
    TQLMLabel *QLMLabelDeviceUpdates2;
    TQLMLabel *QLMLabelDeviceUpdates;
    TQLMParameter *QLMParameterCommunication;
    TQLMParameter *QLMParameterMAC;
    TQLMParameter *QLMParameterUniqueID;
    TQLMParameter *QLMParameterSerialID;
    TQLMParameter *QLMParameterDeviceMode;
    TQLMParameter *QLMParameterDeviceCategory;
    TQLMParameter *QLMParameterEReceiptIsActive;
    TQLMParameter *QLMParameterDaysToInspection;
    TQLMParameter *QLMParameterCRKLastTransferDate;
    TQLMParameter *QLMParameterPrinter;
    TQLMParameter *QLMParameterFileNumber;
    TQLMLinkLabel *QLMLabelCopyMAC;
    TQLMLinkLabel *QLMLabelCopyUniqueID;
    TQLMLinkLabel *QLMLabelCopySerialID;
    TQLMLinkLabel *QLMLabelCopyFileNumber;
    TQLMRoundRectPanel *RectangleEReceiptBackground;
    TQLMLabel *QLMLabelEReceiptActivate;
    TQLMLabel *QLMLabelEReceiptPortal;
    TQLMLabel *QLMLabelEReceiptShowSettings;
    TQLMButton *QLMButtonRegisterInspection;

    TQLMGroup *GroupDevice;
    QComboBox *ComboBoxDevice;
    QLabel *ImageDevice;
    TQLMButton *QLMButtonMoreInfo;

    TQLMGroup *GroupCommunication;
    TQLMRadioButton *QLMRadioButtonRS232;
    TQLMRadioButton *QLMRadioButtonTCPIP;
    TQLMButton *QLMButtonRS232Properties;
    TQLMButton *QLMButtonTCPIPProperties;
    TQLMButton *QLMButtonConnect;
    TQLMButton *QLMButtonDetectPrinter;
    TRS232ParamsFrame *RS232ParamsFrame;
    TTCPIPParamsFrame *TCPIPParamsFrame;

    TRectangle *PopupsBackgroundFog;
    TQLMPanel *TextHeaderPopup;
    QLineEdit *Line[10];
    TQLMPanel *GraphicPopup;
    TQLMLabel *GraphicPopupCaption;
    TQLMLabel *QLMLabelProgress;
    QWidget *QLMGraphicProgressBar;
    QLabel *Image;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowDisconnected();
    void ReadTextHeader(const QString &Config);
    void ReadGraphic(int Number);
    void UpdateDisplay();
    void Display(TAlphaColor Color, const QStringList &Lines);
    void SetEditEnabled(bool Value);
    void HidePopups();
    void PaperWidthFound(int Width);
    // Gives the settings frame the device's code pages and saves it; true when they changed.
    bool ApplyCodePages();

    TEReceiptSettings FEDocuments;
    TNetworkInterfaces FNetworkInterfaces;
    TUpdateInfo FUpdateInfo;
    TUpdateStatusEvent FOnUpdateStatus;
    TCommunicationMedia FCommunicationMedia = TCommunicationMedia::Unknown;
    std::function<QStringList()> FServicemanIDs;
    std::function<void(const QString &)> FOpenUrl;
    std::function<void()> FOnMoreInfo;
    std::function<void()> FOnEditProgrammedData;
    TPCRowsChange FOnPCRowsChange;
    std::function<void(bool)> FOnEditEnabledChange;
    QString FHeaderLines[10];
    // The photo ImageDevice shows: its device's index (-1: none) and the size it was scaled to.
    int FPhotoIndex = -1;
    QSize FPhotoSize;
};

// The page's model words and photo resources, in the order of the device combo's items.
struct TMainPageDevice {
    const char *Item;
    const char *ModelWord;
    const char *Photo;
};
extern const TMainPageDevice MainPageDevices[5];
