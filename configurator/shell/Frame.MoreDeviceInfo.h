#pragma once

// The device details page: three pages of labelled rows that show what the main page has read from the
// connected device (transmission, fiscal memory, printing mechanism, protected memory, e-documents, paper,
// access locks, automatic operations, diagnostics, data for outside systems, power). It shows and does not
// edit; its buttons lead to the parameters page and print the locked-articles report.

#include "QLM.Controls.ProgressBar.h"
#include "QLM.Controls.h"

#include <QList>
#include <QScrollArea>
#include <QStackedWidget>
#include <QString>
#include <QTableWidget>
#include <QWidget>
#include <array>
#include <utility>

class TDeviceInfo;
class TEReceiptSettings;
class TFiscalPrinterParams;
class TNetworkInterfaces;

// The channel row of a port set to neither PC nor PC2. (The window's own "inactive" text is another word.)
extern QString rstrChannelInactive;
extern QString rstrDevicePort;
extern QString rstrSwitchedOff;
extern QString rstrSwitchedOn;
extern QString rstrAutomaticDailyReportHour;

// The parameter holding the connection of the device's COM port n (1 to 15): 0 none, 1 PC, 2 PC2, ...
inline constexpr std::array<int, 16> PORT_INDEX = {0,   42,  43,  44,  45,  46,  47,  175,
                                                   176, 177, 178, 179, 180, 181, 182, 183};

// The kind of the device's COM port n on a model (the model's name as the main page shows it, any letter
// case), formatted with the TCP port text where the port is a TCP port: " (RS232)", " (BT)", " (USB)",
// " (TCP PORT: ...)" or empty.
QString PortKindText(const QString &Model, int Port, const QString &TCPPort);

// The channel row for a connection value (1 PC, 2 PC2): the first port set to it with its kind, or
// rstrChannelInactive. Raises EConvertError for a port connection that is not an integer.
QString ChannelText(const TFiscalPrinterParams &Parameters, int Connection, int TCPPortParameter,
                    const QString &Model);

// The characters a printed line holds, by the device's name and the values of parameters 64 (printing
// width) and 65 (font); empty where the rule knows no answer.
QString CharactersInLineText(const QString &DeviceName, const QString &Width, const QString &Font);

// The unique number the device reports to outside systems, cut by the value of parameter 10.
QString ReportedUniqueNumber(const QString &UniqueNumber, const QString &Cut);

// A percentage of Part in Whole, rounded halves to even, with "%"; empty when both are negative or the
// whole is 0.
QString UsagePercentText(qint64 Part, qint64 Whole);

class TMoreDeviceInfoFrame : public QWidget {
    Q_OBJECT
public:
    explicit TMoreDeviceInfoFrame(QWidget *AOwner = nullptr);

    TDeviceInfo *DeviceInfo() const { return FDeviceInfo; }
    TFiscalPrinterParams *Parameters() const { return FParameters; }
    TEReceiptSettings *EDocuments() const { return FEDocuments; }
    TNetworkInterfaces *NetworkInterfaces() const { return FNetworkInterfaces; }

    // Each stores the record and, when it is set, empties the rows that depend on it and fills them again;
    // a conversion error leaves the rows after it empty and passes on. With no record only the reference
    // changes. SetParameters reads the device information, so that comes first.
    void SetDeviceInfo(TDeviceInfo *ADeviceInfo);
    void SetParameters(TFiscalPrinterParams *AParameters);
    void SetEDocuments(TEReceiptSettings *AEDocuments);
    void SetNetworkInterfaces(TNetworkInterfaces *ANetworkInterfaces);

    // The shown page (0 to 2).
    int PageIndex() const { return MainTabControl->currentIndex(); }

    // Handlers.
    void QLMButtonNextClick();
    void QLMButtonBackClick();
    void QLMButtonEditParametersClick();
    void QLMButtonPrintLockedArticlesReportClick();
    void QLMButtonPrintingDevicePropertiesClick();
    void ClosePrintingDevicePropertiesPopupClick(QObject *Sender = nullptr);
    bool PrintingDevicePropertiesPopupVisible() const;
    // The eleven section images with the drawings they take (in #104781), for the main window's icons.
    QList<std::pair<TQLMImage *, QString>> SectionIcons() const;
    void BackgroundThemeChange(QObject *Sender);

    // ---- Controls ----
    TQLMBackground *Background;
    QScrollArea *PagesScroll;
    QStackedWidget *MainTabControl;
    QWidget *TabItemPage1;
    QWidget *TabItemPage2;
    QWidget *TabItemPage3;
    TQLMButton *QLMButtonEditParameters;
    TQLMButton *QLMButtonBack;
    TQLMButton *QLMButtonNext;

    // The section icons, in the order the main window gives them.
    TQLMImage *QLMImageCommunicationParameters;
    TQLMImage *QLMImageFiscalMemory;
    TQLMImage *QLMImagePowerManagement;
    TQLMImage *QLMImagePrintingDevice;
    TQLMImage *QLMImageProtectedMemory;
    TQLMImage *QLMImageEDocuments;
    TQLMImage *QLMImagePaperConsumption;
    TQLMImage *QLMImageSecurity;
    TQLMImage *QLMImageAutomatedOperations;
    TQLMImage *QLMImageExternalSystemsData;
    TQLMImage *QLMImageDiagnostics;

    // Page 1: transmission.
    TQLMParameter *QLMParameterPC;
    TQLMParameter *QLMParameterPC2;
    TQLMParameter *QLMParameterProtocol;
    TQLMParameter *QLMParameterQuelApi;
    TQLMParameter *QLMParameterWLAN;
    TQLMParameter *QLMParameterAPSSID;
    TQLMParameter *QLMParameterMAC;
    TQLMParameter *QLMParameterIP;
    TQLMParameter *QLMParameterPort;
    TQLMParameter *QLMParameterBT;
    TQLMParameter *QLMParameterBTName;
    TQLMParameter *QLMParameterInternetForCRK;
    TQLMParameter *QLMParameterCodePage;
    TQLMParameter *QLMParameterCurrentIPAddress;
    TQLMParameter *QLMParameterIPAddressMode;
    // Page 1: fiscal memory.
    TQLMParameter *QLMParameterNumbering;
    TQLMParameter *QLMParameterDailyReportsLeft;
    TQLMParameter *QLMParameterFiscalizationDate;
    TQLMParameter *QLMParameterLastDailyReport;
    TQLMParameter *QLMParameterLastReceipt;
    TQLMParameter *QLMParameterLockedArticles;
    TQLMButton *QLMButtonPrintLockedArticlesReport;
    TQLMParameter *QLMParameterReadOnlyMode;
    TQLMParameter *QLMParameterFiscalMemoryUsage;
    TQLMProgressBar *QLMProgressBarFiscalMemory;
    // Page 1: printing mechanism.
    TQLMParameter *QLMParameterPrintingWidth;
    TQLMParameter *QLMParameterCharactersInLine;
    TQLMButton *QLMButtonPrintingDeviceProperties;
    TQLMParameter *QLMParameterPrintoutFont;
    TQLMParameter *QLMParameterCutterMode;
    TQLMParameter *QLMParameterPrintContrast;
    // Page 2: protected memory.
    TQLMParameter *QLMParameterProtectedMemoryLabel;
    TQLMParameter *QLMParameterProtectedMemoryCapacity;
    TQLMParameter *QLMParameterProtectedMemoryFree;
    TQLMParameter *QLMParameterProtectedMemoryUsage;
    TQLMProgressBar *QLMProgressBarProtectedMemory;
    // Page 2: e-documents.
    TQLMParameter *QLMParameterEDocumentsProtocol;
    TQLMLabel *QLMLabelSentEDocuments;
    TQLMParameter *QLMParameterEReceipt;
    TQLMParameter *QLMParameterECancelledReceipt;
    TQLMParameter *QLMParameterEInvoice;
    TQLMParameter *QLMParameterECancelledInvoice;
    TQLMParameter *QLMParameterENonFiscalPrintout;
    // Page 2: paper and access.
    TQLMParameter *QLMParameterDailyReportPrintout;
    TQLMParameter *QLMParameterCashierLoginPrintout;
    TQLMParameter *QLMParameterPaperFeed;
    TQLMParameter *QLMParameterMenuAutoHide;
    TQLMParameter *QLMParameterMessagesAutoHide;
    TQLMParameter *QLMParameterConfigurationLock;
    TQLMParameter *QLMParameterDailyReportLock;
    // Page 3: automatic operations and diagnostics.
    TQLMParameter *QLMParameterAutomaticDailyReport;
    TQLMParameter *QLMParameterAutomaticMonthlyReport;
    TQLMParameter *QLMParameterLoggedPorts;
    TQLMParameter *QLMParameterCommunicationMonitors;
    TQLMParameter *QLMParameterWebServer;
    TQLMParameter *QLMParameterWebServerPort;
    TQLMParameter *QLMParameterDiagnosticLogs;
    // Page 3: data for outside systems.
    TQLMParameter *QLMParameterPrintoutMonitor;
    TQLMParameter *QLMParameterConfiguration;
    TQLMParameter *QLMParameterExternalCodePage;
    TQLMParameter *QLMParameterReportedName;
    TQLMParameter *QLMParameterReportedUniqueNumber;
    // Page 3: power; the two-column rows show the charger column in the row and the battery column beside.
    TQLMParameter *QLMParameterPowerSupply;
    TQLMParameter *QLMParameterAccumulatorVoltage;
    TQLMParameter *QLMParameterBatteryVoltage;
    TQLMLabel *QLMLabelWithCharger;
    TQLMLabel *QLMLabelWithBattery;
    TQLMParameter *QLMParameterAutoSleep;
    TQLMParameter *QLMParameterAutoSleepBattery;
    TQLMParameter *QLMParameterAutoPowerOff;
    TQLMParameter *QLMParameterAutoPowerOffBattery;
    TQLMParameter *QLMParameterDisplayDimming;
    TQLMParameter *QLMParameterDisplayDimmingBattery;

    // The printing-device pop-up over its fog.
    TRectangle *PrintingDevicePropertiesFog;
    TQLMPanel *PrintingDevicePropertiesPopup;
    TQLMLabel *PrintingDevicePropertiesCaption;
    QTableWidget *PrintingDevicePropertiesGrid;
    TQLMButton *ClosePrintingDevicePropertiesPopup;
    TQLMImage *QLMImageClosePrintingDevicePropertiesPopup;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowPage(int Index);
    void UpdateNavigation();
    void ShowUsage(TQLMParameter *Row, TQLMProgressBar *Bar, qint64 Used, qint64 Capacity);
    void PlacePopup();

    TDeviceInfo *FDeviceInfo = nullptr;
    TFiscalPrinterParams *FParameters = nullptr;
    TEReceiptSettings *FEDocuments = nullptr;
    TNetworkInterfaces *FNetworkInterfaces = nullptr;
};
