/*
 * Runs the main page of the configurator: it builds the controls, keeps the chosen link kind and
 * reads the connected printer into the models that the page displays. A refresh builds a
 * configuration string from the active link panel, takes the shared link with it and walks through
 * eight steps, showing the device details as soon as they are read. The device and parameter
 * models are reached through the main window, so MainForm must be set before the page is
 * constructed. The enabled state of the connect button doubles as the sign of a working
 * connection.
 */
#include "Frame.Main.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Common.h"
#include "Communication.Config.Utils.h"
#include "Communication.Logger.h"
#include "Communication.h"
#include "Creator.PaperWidth.h"
#include "Device.Info.Reader.h"
#include "Device.Info.h"
#include "FiscalPrinter.EReceipSettings.Reader.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.Graphic.Reader.h"
#include "FiscalPrinter.GraphicCRC.Reader.h"
#include "FiscalPrinter.NetworkInterfaces.Reader.h"
#include "FiscalPrinter.Parameters.Reader.h"
#include "FiscalPrinter.Parameters.h"
#include "FiscalPrinter.SUBStatus.Reader.h"
#include "FiscalPrinter.ServiceInspection.Writer.h"
#include "FiscalPrinter.ServiceInspection.h"
#include "FiscalPrinter.TextHeader.Reader.h"
#include "FiscalPrinter.TextHeader.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"
#include "Frame.LinkParams.h"
#include "Frame.RS232Params.h"
#include "Frame.Settings.h"
#include "Frame.TCPIPParams.h"
#include "Translation.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QMouseEvent>
#include <QUrl>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// These texts are variables rather than constants, so their values can be replaced while the
// program runs. The %s places are filled by FormatMessage, here first with the exception's class
// and then with its message.
QString rstrCanNotCreateLog =
    QStringLiteral("Nie powiodło się utworzenie pliku logu.\r\nWystąpił wyjątek %s: %s");
QString rstrTrainingMode = QStringLiteral("Szkoleniowy");
QString rstrNonFiscalMode = QStringLiteral("Niefiskalny");
QString rstrFiscalMode = QStringLiteral("Fiskalny");
QString rstrReadOnlyMode = QStringLiteral("Tylko do odczytu");
QString rstrStandardDevice = QStringLiteral("Ogólna");
QString rstrTaxiDevice = QStringLiteral("Taksówkowa");
QString rstrPharmacyDevice = QStringLiteral("Apteczna");
QString rstrTicketDevice = QStringLiteral("Biletowa");
QString rstrRestaurantDevice = QStringLiteral("Gastronomiczna");
QString rstrVendingDevice = QStringLiteral("Do automatów");
QString rstrTaxFreeDevice = QStringLiteral("Wolnocłowa");
QString rstrUnknownMode = QString();
QString rstrUnknownDevice = QString();
QString rstrNotAvailable = QStringLiteral("NIEDOSTĘPNY");
QString rstrGraphicHeaderPopupCaption = QStringLiteral("LOGO GRAFICZNE");
QString rstrGraphicFooterPopupCaption = QStringLiteral("STOPKA GRAFICZNA");
QString rstrGraphicLogoReading = QStringLiteral("Odczytywanie loga graficznego...");
QString rstrGraphicFooterReading = QStringLiteral("Odczytywanie stopki graficznej...");
QString rstrGraphicFooterNotDefined = QStringLiteral("Stopka graficzna nie jest zdefiniowana...");
// The leading space belongs to the text, because the result is appended directly to the port or
// network address.
QString rstrDeviceChannel = QStringLiteral(" (kanał %s)");
QString rstrDay = QStringLiteral("dzień");
QString rstrDays = QStringLiteral("dni");
QString rstrPrinterIsOffline = QStringLiteral("Nie mozna połączyć sie z drukarką. Status:\r\n\r\n%s");
QString rstrEReceiptsSettings = QStringLiteral("Ustawienia e-paragonów:");
// The non-breaking space ties the last two words together, so a line wrap cannot fall between
// them.
QString rstrDeviceUpdateNotAvailable = QStringLiteral("OPROGRAMOWANIE JEST\u00A0AKTUALNE");
QString rstrDeviceUpdateInstalled = QStringLiteral("OPROGRAMOWANIE JEST\u00A0AKTUALNE");
QString rstrDeviceUpdateAvailable = QStringLiteral("DOSTĘPNA AKTUALIZACJA");
QString rstrContactService = QStringLiteral("Skontaktuj się z serwisantem");
QString rstrDeviceUpdateShared = QStringLiteral("OPROGRAMOWANIE\r\nCZEKA NA POBRANIE");
QString rstrThisIsTestDevice = QStringLiteral("DRUKARKA TECHNOLOGICZNA");
QString rstrThisIsTestDeviceOnly = QStringLiteral("DRUKARKA TECHNOLOGICZNA - WYŁĄCZNIE DO TESTÓW.");
QString rstrRefreshingDataCaption = QStringLiteral("ODCZYTYWANIE DANYCH");
QString rstrRefreshingData = QStringLiteral("Odczytywanie danych z urządzenia...");
QString rstrServicemanIDCanNotBeEmpty = QStringLiteral("Identyfikator serwisanta nie może być pusty.");

// The row index is also the index in ComboBoxDevice, so both lists must keep the same order.
// DisplayDeviceInfo takes the first row whose second word occurs in the upper-cased device name,
// so "EIDER II" has to stand before "EIDER": the name "EIDER II ONLINE" contains both. New words
// must be in upper case, and the loops and bounds that use 5 must follow the table's size.
const TMainPageDevice MainPageDevices[5] = {
    {"EIDER II Online", "EIDER II", "EIDER_II_PNG"},
    {"EIDER Online", "EIDER", "EIDER_PNG"},
    {"DUNLIN", "DUNLIN", "DUNLIN_PNG"},
    {"VIREO Online", "VIREO", "VIREO_PNG"},
    {"SKUA Online", "SKUA", "SKUA_PNG"},
};

// The photos live in a static library; without this call the linker may drop them.
static void InitMainPhotos()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the unnamed one below.
    Q_INIT_RESOURCE(MainPhotos);
}

TMainPageAddresses &MainPageAddresses()
{
    // The object is built at the first call, so callers do not depend on the order in which static
    // objects are initialised. It is returned by reference, and a change made through it is seen
    // by later reads.
    static TMainPageAddresses addresses;
    return addresses;
}

namespace {

// Must equal the highest number passed to step() in RefreshData, because it is the maximum of the
// progress display.
constexpr int RefreshSteps = 8;
constexpr TAlphaColor BadgeGreen = 0xFF3AAA35;
constexpr TAlphaColor BadgeGreyBlue = 0xFF7996B4;
constexpr TAlphaColor BadgeOrangeRed = 0xFFFF4500;
// These numbers select parameters of the device, through GetByIndex on the stored list or through
// ReadParameters when the value is read afresh.
constexpr int ParameterPaperWidth = 64;
constexpr int ParameterPC1InputCodePage = 91;
constexpr int ParameterPC1OutputCodePage = 92;
constexpr int ParameterPC2InputCodePage = 93;
constexpr int ParameterPC2OutputCodePage = 94;
constexpr int ParameterGraphicFooter = 112;
// A clock further off than this from the computer's is marked.
constexpr qint64 ClockToleranceSeconds = 120 * 60;
// A longer wait is not shown: an inspection 730 days ahead is displayed, one 731 days ahead leaves
// the row empty.
constexpr int InspectionDaysShown = 730;

// Compares with the device model's mark for a value that was not reported. Content made of blanks
// needs the stricter KnownNotEmpty.
bool Known(const QString &Value)
{
    return Value != DEVICE_INFO_DEFAULT_STRING;
}

// An unknown value is shown as the empty text it looks like (screen readers are given no blanks).
QString Shown(const QString &Value)
{
    return Known(Value) ? Value : QString();
}

bool KnownNotEmpty(const QString &Value)
{
    // Trimmed before the test, so a value made of blanks does not bring up a copy link or count as
    // a tax number.
    return Known(Value) && !Value.trimmed().isEmpty();
}

// The class of a failure as the user sees it, without the compiler's decoration.
QString ExceptionClassName(const std::exception &E)
{
    int status = 0;
    // The demangled name is allocated with malloc and has to be freed here. On failure the result
    // is null, which std::free accepts, and the raw name is used. Since typeid is applied to a
    // reference to a polymorphic type, it yields the class actually thrown.
    char *name = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && name ? name : typeid(E).name());
    std::free(name);
    return text;
}

TQLMColor TextColorOf(TQLMColorType Type)
{
    // A colour type that defines no label colour falls back on this pair.
    return QLMColorTypeColors(Type).LabelText.value_or(TQLMColor{0xFFFFFFFF, 0xFF104781});
}

// The parameter's integer value; nothing when the device did not report it.
std::optional<int> ReportedValue(const TFiscalPrinterParams &Parameters, int Number)
{
    const TFiscalPrinterParam *param = Parameters.GetByIndex(Number);
    // A parameter that is not in the list, one marked as not existing and one with a blank value
    // are treated alike.
    if (!param || !param->Exists() || param->Value().trimmed().isEmpty())
        return std::nullopt;
    // toInt returns 0 for text that is no number, and 0 is a valid code page index, so the flag is
    // what tells the two apart.
    bool ok = false;
    const int value = param->Value().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A code page by its combo index; none for an index outside the table.
QString CodePageOf(int Index)
{
    const QStringList items = linkframe::CodePageItems();
    // Index 2 gives "ISO 8859-2"; -1 or 4 gives an empty string, which SelectItem does not find,
    // so the combo box ends without a selection.
    return Index >= 0 && Index < items.size() ? items.at(Index) : QString();
}

TQLMParameter *MakeParameter(QWidget *Parent, const QString &Name, const QString &Label, int X, int Y, int W)
{
    auto *p = new TQLMParameter(Parent);
    p->setObjectName(Name);
    p->SetLabelText(Label);
    p->setGeometry(X, Y, W, 30);
    // The label gets 45 percent of the width: 171 of 380 pixels. Rows with other needs set their
    // own label width afterwards.
    p->SetLabelWidth(W * 0.45);
    return p;
}

TQLMButton *MakeButton(QWidget *Parent, const QString &Name, const QString &Text, int X, int Y, int W)
{
    auto *b = new TQLMButton(Parent);
    b->setObjectName(Name);
    b->SetText(Text);
    b->setGeometry(X, Y, W, DEFAULT_QLM_BUTTON_HEIGHT);
    return b;
}

TQLMLinkLabel *MakeCopyLabel(QWidget *Parent, const QString &Name, int X, int Y)
{
    auto *l = new TQLMLinkLabel(Parent);
    l->setObjectName(Name);
    l->SetText(QStringLiteral("KOPIUJ"));
    l->setGeometry(X, Y, 70, 30);
    // Stays hidden until DisplayDeviceInfo has a value worth copying.
    l->hide();
    return l;
}

TQLMGroup *MakeGroup(QWidget *Parent, const QString &Name, const QString &Caption, const QRect &Geometry)
{
    auto *g = new TQLMGroup(Parent);
    g->setObjectName(Name);
    g->SetCaptionText(Caption);
    g->setGeometry(Geometry);
    return g;
}

TQLMLabel *MakeLabel(QWidget *Parent, const QString &Name, const QString &Text, const QRect &Geometry)
{
    auto *l = new TQLMLabel(Parent);
    l->setObjectName(Name);
    l->SetText(Text);
    l->setGeometry(Geometry);
    return l;
}

// The edits of the header pop-up are the model's lines.
class TEditHeaderLineControls : public TPlainHeaderLineControls {
public:
    explicit TEditHeaderLineControls(QLineEdit *Edit) : FEdit(Edit) {}
    QString Text() const override { return FEdit->text(); }
    void SetText(const QString &Value) override { FEdit->setText(Value); }

private:
    // Borrowed, not owned: the edit belongs to the pop-up and must outlive this adapter.
    QLineEdit *FEdit;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Creation

TMainFrame::TMainFrame(QWidget *AOwner) : QWidget(AOwner)
{
    // The order in this constructor matters. Controls come first, then the signals that refer to
    // them, then the log, and at the end the first link change, which runs through the normal
    // handlers and resets the models of the main window.
    setObjectName(QStringLiteral("MainFrame"));
    InitMainPhotos();

    // ---- "DANE ODCZYTANE Z DRUKARKI" ----
    GroupDeviceData = MakeGroup(this, QStringLiteral("GroupDeviceData"),
                                QStringLiteral("DANE ODCZYTANE Z DRUKARKI"), QRect(16, 16, 480, 300));
    QLMParameterDeviceDateTime = MakeParameter(GroupDeviceData, QStringLiteral("QLMParameterDeviceDateTime"),
                                               QStringLiteral("Data i czas:"), 12, 40, 456);
    QLMParameterTaxPayerID = MakeParameter(GroupDeviceData, QStringLiteral("QLMParameterTaxPayerID"),
                                           QStringLiteral("NIP:"), 12, 74, 380);
    QLMLabelCopyTaxPayerID =
        MakeCopyLabel(GroupDeviceData, QStringLiteral("QLMLabelCopyTaxPayerID"), 398, 74);
    PTUs =
        MakeParameter(GroupDeviceData, QStringLiteral("PTUs"), QStringLiteral("Stawki PTU:"), 12, 108, 120);
    // This row serves as a caption for the rate cells. The usual 45 percent of 120 would leave its
    // label 54 pixels, so nearly the whole width is given to it.
    PTUs->SetLabelWidth(118);
    // Makes the cells for the rates A to G. Their x positions are placeholders, since FrameResized
    // spreads them over the group when a resize event arrives.
    for (int i = 0; i < 7; ++i) {
        const QChar letter(u'A' + i);
        PTU[i] =
            MakeParameter(GroupDeviceData, QStringLiteral("PTU%1").arg(letter), QString(letter), 0, 108, 40);
        PTU[i]->SetLabelWidth(40);
        TaxRateLabel[i] = MakeLabel(GroupDeviceData, QStringLiteral("Label%1TaxRate").arg(letter), QString(),
                                    QRect(0, 138, 40, 20));
        TaxRateLabel[i]->setAlignment(Qt::AlignCenter);
    }
    TextHeaderRow = MakeParameter(GroupDeviceData, QStringLiteral("TextHeaderRow"),
                                  QStringLiteral("Nagłówek tekstowy"), 12, 166, 330);
    GraphicLogoRow = MakeParameter(GroupDeviceData, QStringLiteral("GraphicLogoRow"),
                                   QStringLiteral("Logo graficzne"), 12, 200, 330);
    GraphicFooterRow = MakeParameter(GroupDeviceData, QStringLiteral("GraphicFooterRow"),
                                     QStringLiteral("Stopka graficzna"), 12, 234, 330);
    QLMButtonShowTextHeader = MakeButton(GroupDeviceData, QStringLiteral("QLMButtonShowTextHeader"),
                                         QStringLiteral("POKAŻ"), 350, 166, 118);
    QLMButtonShowGraphicLogo = MakeButton(GroupDeviceData, QStringLiteral("QLMButtonShowGraphicLogo"),
                                          QStringLiteral("POKAŻ"), 350, 200, 118);
    QLMButtonShowGraphicFooter = MakeButton(GroupDeviceData, QStringLiteral("QLMButtonShowGraphicFooter"),
                                            QStringLiteral("POKAŻ"), 350, 234, 118);
    QLMButtonEditProgrammedData = MakeButton(GroupDeviceData, QStringLiteral("QLMButtonEditProgrammedData"),
                                             QStringLiteral("EDYTUJ"), 350, 264, 118);

    // ---- "PODSTAWOWE PARAMETRY WYBRANEGO URZĄDZENIA:" ----
    GroupDeviceParameters =
        MakeGroup(this, QStringLiteral("GroupDeviceParameters"),
                  QStringLiteral("PODSTAWOWE PARAMETRY WYBRANEGO URZĄDZENIA:"), QRect(16, 326, 480, 430));
    RectangleDeviceUpdatesBackground = new TQLMRoundRectPanel(GroupDeviceParameters);
    RectangleDeviceUpdatesBackground->setObjectName(QStringLiteral("RectangleDeviceUpdatesBackground"));
    RectangleDeviceUpdatesBackground->setGeometry(260, 4, 208, 36);
    // The colour of this badge tells the update state, so a theme change has to leave it alone.
    RectangleDeviceUpdatesBackground->SetCanChangeTheme(false);
    QLMLabelDeviceUpdates1 =
        MakeLabel(RectangleDeviceUpdatesBackground, QStringLiteral("QLMLabelDeviceUpdates1"), QString(),
                  QRect(4, 1, 200, 17));
    QLMLabelDeviceUpdates2 =
        MakeLabel(RectangleDeviceUpdatesBackground, QStringLiteral("QLMLabelDeviceUpdates2"), QString(),
                  QRect(4, 18, 200, 17));
    // Covers the area of the two half-height labels above; Display shows either this label or that
    // pair.
    QLMLabelDeviceUpdates =
        MakeLabel(RectangleDeviceUpdatesBackground, QStringLiteral("QLMLabelDeviceUpdates"), QString(),
                  QRect(4, 0, 200, 36));
    for (TQLMLabel *l : {QLMLabelDeviceUpdates1, QLMLabelDeviceUpdates2, QLMLabelDeviceUpdates}) {
        l->setAlignment(Qt::AlignCenter);
        // The labels cover most of the badge, while its clicks are caught by an event filter on
        // the panel alone. Letting the mouse through makes a click on the text reach the panel.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    RectangleDeviceUpdatesBackground->hide();
    struct TRow {
        // Points to the member that receives the control, so one loop can create the rows and fill
        // the members.
        TQLMParameter **Field;
        const char *Name;
        QString Label;
    };
    const TRow rows[] = {
        {&QLMParameterCommunication, "QLMParameterCommunication", QStringLiteral("Komunikacja:")},
        {&QLMParameterMAC, "QLMParameterMAC", QStringLiteral("Nr MAC LAN:")},
        {&QLMParameterUniqueID, "QLMParameterUniqueID", QStringLiteral("Numer unikatowy:")},
        {&QLMParameterSerialID, "QLMParameterSerialID", QStringLiteral("Numer seryjny:")},
        {&QLMParameterDeviceMode, "QLMParameterDeviceMode", QStringLiteral("Tryb pracy:")},
        {&QLMParameterDeviceCategory, "QLMParameterDeviceCategory", QStringLiteral("Kategoria kasy:")},
        {&QLMParameterEReceiptIsActive, "QLMParameterEReceiptIsActive", QStringLiteral("Aktywny eParagon:")},
        {&QLMParameterDaysToInspection, "QLMParameterDaysToInspection", QStringLiteral("Przegląd za:")},
        {&QLMParameterCRKLastTransferDate, "QLMParameterCRKLastTransferDate",
         QStringLiteral("Eksport do CRK:")},
        {&QLMParameterPrinter, "QLMParameterPrinter", QStringLiteral("Model drukarki:")},
        {&QLMParameterFileNumber, "QLMParameterFileNumber", QStringLiteral("Numer ewidencyjny:")},
    };
    // Rows are 32 pixels apart: the first stands at 44 and the MAC row at 76. After eleven rows y
    // is 44 + 11 * 32 = 396, and the e-receipt panel and the inspection button are placed from
    // there.
    int y = 44;
    for (const TRow &row : rows) {
        *row.Field = MakeParameter(GroupDeviceParameters, QLatin1String(row.Name), row.Label, 12, y, 380);
        y += 32;
    }
    // The copy links take their height from the finished rows, so they can be made no earlier than
    // after the loop.
    QLMLabelCopyMAC =
        MakeCopyLabel(GroupDeviceParameters, QStringLiteral("QLMLabelCopyMAC"), 398, QLMParameterMAC->y());
    QLMLabelCopyUniqueID = MakeCopyLabel(GroupDeviceParameters, QStringLiteral("QLMLabelCopyUniqueID"), 398,
                                         QLMParameterUniqueID->y());
    QLMLabelCopySerialID = MakeCopyLabel(GroupDeviceParameters, QStringLiteral("QLMLabelCopySerialID"), 398,
                                         QLMParameterSerialID->y());
    QLMLabelCopyFileNumber = MakeCopyLabel(GroupDeviceParameters, QStringLiteral("QLMLabelCopyFileNumber"),
                                           398, QLMParameterFileNumber->y());
    RectangleEReceiptBackground = new TQLMRoundRectPanel(GroupDeviceParameters);
    RectangleEReceiptBackground->setObjectName(QStringLiteral("RectangleEReceiptBackground"));
    RectangleEReceiptBackground->setGeometry(12, y + 2, 456, 30);
    RectangleEReceiptBackground->SetCanChangeTheme(false);
    RectangleEReceiptBackground->SetFillColor({BadgeGreen, BadgeGreen});
    QLMLabelEReceiptActivate =
        MakeLabel(RectangleEReceiptBackground, QStringLiteral("QLMLabelEReceiptActivate"),
                  QStringLiteral("Aktywuj na stronie:"), QRect(8, 0, 150, 30));
    QLMLabelEReceiptPortal = MakeLabel(RectangleEReceiptBackground, QStringLiteral("QLMLabelEReceiptPortal"),
                                       MainPageAddresses().EReceiptPortal, QRect(160, 0, 290, 30));
    // Shares the panel with the two labels above: DisplayDeviceInfo shows this one when e-receipts
    // are active and the other two when they are not.
    QLMLabelEReceiptShowSettings =
        MakeLabel(RectangleEReceiptBackground, QStringLiteral("QLMLabelEReceiptShowSettings"),
                  QStringLiteral("POKAŻ USTAWIENIA"), QRect(8, 0, 440, 30));
    QLMLabelEReceiptShowSettings->setAlignment(Qt::AlignCenter);
    for (TQLMLabel *l : {QLMLabelEReceiptActivate, QLMLabelEReceiptPortal, QLMLabelEReceiptShowSettings}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->SetCanChangeTheme(false);
        l->SetTextColor({0xFFFFFFFF, 0xFFFFFFFF});
    }
    RectangleEReceiptBackground->hide();
    QLMButtonRegisterInspection =
        MakeButton(GroupDeviceParameters, QStringLiteral("QLMButtonRegisterInspection"),
                   QStringLiteral("ZAREJESTRUJ PRZEGLĄD"), 12, y + 40, 220);
    // The group holds the button under its rows (the page scrolls where the window is lower).
    GroupDeviceParameters->resize(GroupDeviceParameters->width(),
                                  QLMButtonRegisterInspection->geometry().bottom() + 12);

    // ---- "URZĄDZENIE:" ----
    GroupDevice = MakeGroup(this, QStringLiteral("GroupDevice"), QStringLiteral("URZĄDZENIE:"),
                            QRect(512, 16, 496, 390));
    ComboBoxDevice = new TQLMComboBox(GroupDevice);
    ComboBoxDevice->setObjectName(QStringLiteral("ComboBoxDevice"));
    ComboBoxDevice->setGeometry(12, 40, 472, 32);
    ComboBoxDevice->setAccessibleName(QStringLiteral("Urządzenie"));
    // The design's list, with the retired model among them; it goes below.
    for (int i = 0; i < 3; ++i)
        ComboBoxDevice->addItem(QLatin1String(MainPageDevices[i].Item));
    // Until its removal further down this entry holds index 3; afterwards VIREO and SKUA move to 3
    // and 4, as in MainPageDevices.
    ComboBoxDevice->addItem(QStringLiteral("CURLEW"));
    for (int i = 3; i < 5; ++i)
        ComboBoxDevice->addItem(QLatin1String(MainPageDevices[i].Item));
    ImageDevice = new QLabel(GroupDevice);
    ImageDevice->setObjectName(QStringLiteral("ImageDevice"));
    ImageDevice->setGeometry(12, 80, 472, 250);
    ImageDevice->setAlignment(Qt::AlignCenter);
    QLMButtonMoreInfo = MakeButton(GroupDevice, QStringLiteral("QLMButtonMoreInfo"),
                                   QStringLiteral("PARAMETRY PRACY"), 12, 340, 200);

    // ---- "OKREŚL SPOSÓB KOMUNIKACJI:" ----
    GroupCommunication = MakeGroup(this, QStringLiteral("GroupCommunication"),
                                   QStringLiteral("OKREŚL SPOSÓB KOMUNIKACJI:"), QRect(512, 416, 496, 200));
    QLMRadioButtonRS232 = new TQLMRadioButton(GroupCommunication);
    QLMRadioButtonRS232->setObjectName(QStringLiteral("QLMRadioButtonRS232"));
    QLMRadioButtonRS232->SetText(QStringLiteral("USB / BT / RS232"));
    QLMRadioButtonRS232->setGeometry(12, 44, 300, 30);
    // Set before the toggled signals are connected, so no link handling starts while the page is
    // half built.
    QLMRadioButtonRS232->setChecked(true);
    QLMRadioButtonTCPIP = new TQLMRadioButton(GroupCommunication);
    QLMRadioButtonTCPIP->setObjectName(QStringLiteral("QLMRadioButtonTCPIP"));
    QLMRadioButtonTCPIP->SetText(QStringLiteral("Ethernet / Wi-Fi"));
    QLMRadioButtonTCPIP->setGeometry(12, 84, 300, 30);
    QLMButtonRS232Properties = MakeButton(GroupCommunication, QStringLiteral("QLMButtonRS232Properties"),
                                          QStringLiteral("EDYTUJ"), 366, 44, 118);
    QLMButtonTCPIPProperties = MakeButton(GroupCommunication, QStringLiteral("QLMButtonTCPIPProperties"),
                                          QStringLiteral("EDYTUJ"), 366, 84, 118);
    QLMButtonConnect = MakeButton(GroupCommunication, QStringLiteral("QLMButtonConnect"),
                                  QStringLiteral("ODŚWIEŻ"), 12, 140, 230);
    // Enabled later by a status read that got an answer or by a finished refresh.
    // OnCommunicationChange reads this state to decide between refreshing and showing the page as
    // disconnected.
    QLMButtonConnect->setEnabled(false);
    QLMButtonDetectPrinter = MakeButton(GroupCommunication, QStringLiteral("QLMButtonDetectPrinter"),
                                        QStringLiteral("WYKRYJ"), 254, 140, 230);

    // ---- Pop-ups ----
    PopupsBackgroundFog = new TRectangle(this);
    PopupsBackgroundFog->setObjectName(QStringLiteral("PopupsBackgroundFog"));
    PopupsBackgroundFog->SetFill({TBrushKind::Solid, QLMNavy});
    PopupsBackgroundFog->SetStroke({TBrushKind::None, QLMNavy});
    PopupsBackgroundFog->SetOpacity(0.7);
    PopupsBackgroundFog->hide();

    TextHeaderPopup = new TQLMPanel(this);
    TextHeaderPopup->setObjectName(QStringLiteral("TextHeaderPopup"));
    TextHeaderPopup->resize(520, 470);
    MakeLabel(TextHeaderPopup, QStringLiteral("TextHeaderPopupCaption"), QStringLiteral("NAGŁÓWEK TEKSTOWY"),
              QRect(16, 12, 400, 30));
    for (int i = 0; i < 10; ++i) {
        // ReadTextHeader writes into these edits even while the pop-up is hidden. They are
        // read-only for the user, and their object names are padded to two digits, from Line01 to
        // Line10.
        Line[i] = new QLineEdit(TextHeaderPopup);
        Line[i]->setObjectName(QStringLiteral("Line%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        Line[i]->setReadOnly(true);
        Line[i]->setGeometry(16, 52 + i * 40, 488, 34);
    }
    auto *closeHeader =
        MakeButton(TextHeaderPopup, QStringLiteral("CloseTextHeaderPopup"), QStringLiteral("X"), 470, 10, 36);
    closeHeader->setAccessibleName(QStringLiteral("Zamknij"));
    TextHeaderPopup->hide();

    GraphicPopup = new TQLMPanel(this);
    GraphicPopup->setObjectName(QStringLiteral("GraphicPopup"));
    GraphicPopup->resize(520, 400);
    GraphicPopupCaption =
        MakeLabel(GraphicPopup, QStringLiteral("GraphicPopupCaption"), QString(), QRect(16, 12, 400, 30));
    QLMGraphicProgressBar = new QWidget(GraphicPopup);
    QLMGraphicProgressBar->setObjectName(QStringLiteral("QLMGraphicProgressBar"));
    QLMGraphicProgressBar->setGeometry(16, 340, 488, 8);
    QLMGraphicProgressBar->hide();
    QLMLabelProgress =
        MakeLabel(GraphicPopup, QStringLiteral("QLMLabelProgress"), QString(), QRect(16, 352, 488, 30));
    Image = new QLabel(GraphicPopup);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(16, 52, 488, 280);
    Image->setAlignment(Qt::AlignCenter);
    auto *closeGraphic =
        MakeButton(GraphicPopup, QStringLiteral("CloseGraphicPopup"), QStringLiteral("X"), 470, 10, 36);
    closeGraphic->setAccessibleName(QStringLiteral("Zamknij"));
    GraphicPopup->hide();

    // ---- Link settings frames ----
    RS232ParamsFrame = new TRS232ParamsFrame(this);
    RS232ParamsFrame->setObjectName(QStringLiteral("RS232ParamsFrame"));
    RS232ParamsFrame->hide();
    TCPIPParamsFrame = new TTCPIPParamsFrame(this);
    TCPIPParamsFrame->setObjectName(QStringLiteral("TCPIPParamsFrame"));
    TCPIPParamsFrame->hide();
    // Port names, line speeds and code page names are values, not words: the translator leaves them, as it
    // leaves the device's own data in the rows below.
    for (QComboBox *combo : findChildren<QComboBox *>())
        if (combo != ComboBoxDevice)
            SetHoldsUserData(combo);
    for (TQLMParameter *row : {QLMParameterDeviceDateTime, QLMParameterTaxPayerID, QLMParameterCommunication,
                               QLMParameterMAC, QLMParameterUniqueID, QLMParameterSerialID,
                               QLMParameterCRKLastTransferDate, QLMParameterPrinter, QLMParameterFileNumber})
        SetHoldsUserData(row);
    for (TQLMLabel *label : TaxRateLabel)
        SetHoldsUserData(label);
    SetHoldsUserData(QLMLabelEReceiptPortal);
    for (TLinkParamsFrame *frame : {static_cast<TLinkParamsFrame *>(RS232ParamsFrame),
                                    static_cast<TLinkParamsFrame *>(TCPIPParamsFrame)}) {
        // Selects the section "PC1Communication". It has to be set before the settings are loaded,
        // which can happen as early as the GetConfigString call further down in this constructor.
        frame->SetPC2(false);
        // The panel passes itself as sender, not the page's connect button, so
        // QLMButtonConnectClick keeps the remembered update state instead of clearing it.
        frame->FOnDetectionSuccess = [this](QObject *sender) { QLMButtonConnectClick(sender); };
        frame->FOnConnect = [this](QObject *sender) { QLMButtonConnectClick(sender); };
        frame->FOnDetectionFailure = [this](QObject *sender) { OnDetectionFailure(sender); };
    }

    connect(QLMButtonConnect, &QAbstractButton::clicked, this,
            [this] { QLMButtonConnectClick(QLMButtonConnect); });
    connect(QLMButtonDetectPrinter, &QAbstractButton::clicked, this,
            [this] { QLMButtonDetectPrinterClick(QLMButtonDetectPrinter); });
    // Switching the link kind toggles two radio buttons, one off and one on. Reacting to the one
    // turned on handles the change once.
    connect(QLMRadioButtonRS232, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            OnCommunicationChange();
    });
    connect(QLMRadioButtonTCPIP, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            OnCommunicationChange();
    });
    connect(QLMButtonRS232Properties, &QAbstractButton::clicked, this,
            [this] { QLMButtonRS232PropertiesClick(); });
    connect(QLMButtonTCPIPProperties, &QAbstractButton::clicked, this,
            [this] { QLMButtonTCPIPPropertiesClick(); });
    connect(ComboBoxDevice, &QComboBox::currentIndexChanged, this, [this] { ComboBoxDeviceChange(); });
    connect(QLMButtonShowTextHeader, &QAbstractButton::clicked, this,
            [this] { QLMButtonShowTextHeaderClick(QLMButtonShowTextHeader); });
    connect(QLMButtonShowGraphicLogo, &QAbstractButton::clicked, this,
            [this] { QLMButtonShowGraphicClick(QLMButtonShowGraphicLogo); });
    connect(QLMButtonShowGraphicFooter, &QAbstractButton::clicked, this,
            [this] { QLMButtonShowGraphicClick(QLMButtonShowGraphicFooter); });
    connect(closeHeader, &QAbstractButton::clicked, this,
            [this, closeHeader] { ClosePopupClick(closeHeader); });
    connect(closeGraphic, &QAbstractButton::clicked, this,
            [this, closeGraphic] { ClosePopupClick(closeGraphic); });
    connect(QLMButtonMoreInfo, &QAbstractButton::clicked, this, [this] { QLMButtonMoreInfoClick(); });
    connect(QLMButtonEditProgrammedData, &QAbstractButton::clicked, this,
            [this] { QLMButtonEditProgrammedDataClick(); });
    connect(QLMButtonRegisterInspection, &QAbstractButton::clicked, this,
            [this] { QLMButtonRegisterInspectionClick(); });
    // These two panels are used as buttons: eventFilter turns the release of the left mouse button
    // over them into a click.
    RectangleDeviceUpdatesBackground->installEventFilter(this);
    RectangleEReceiptBackground->installEventFilter(this);
    for (TQLMLinkLabel *l : {QLMLabelCopyTaxPayerID, QLMLabelCopyMAC, QLMLabelCopyUniqueID,
                             QLMLabelCopySerialID, QLMLabelCopyFileNumber})
        l->SetOnClick([this](QObject *sender) { QLMLabelCopyParameterTextClick(sender); });

    // The program-wide link log, named after the configured log folder.
    const QString config = GetConfigString();
    if (ExtractedCreateLog(config)) {
        try {
            Logger = new TLogger(GetLogFileName(ExtractedLogFolderName(config), QString()));
        } catch (const Exception &e) {
            // The page goes on without a log, and the user is told the class and the message of
            // the failure.
            Logger = nullptr;
            ShowError(FormatMessage(rstrCanNotCreateLog, {ExceptionClassName(e), e.Message()}));
        }
    }

    // The retired model leaves the list, so the indexes are those of the device table.
    ComboBoxDevice->removeItem(ComboBoxDevice->findText(QStringLiteral("CURLEW")));
    // Index -1 stands for no device. The direct call after it makes the handler clear and hide the
    // photo whether or not the index change sent a signal.
    ComboBoxDevice->setCurrentIndex(-1);
    ComboBoxDeviceChange();

    {
        // Blocked so that the first link change is made once, by the direct call below.
        const QSignalBlocker block(QLMRadioButtonRS232);
        QLMRadioButtonRS232->setChecked(true);
    }
    // Unknown differs from both real link kinds, so the first SetCommunicationMedia does not
    // return early.
    FCommunicationMedia = TCommunicationMedia::Unknown;
    // With the connect button disabled this ends in ShowDisconnected, which resets the models and
    // fills the page from them for the first time.
    OnCommunicationChange();
}

TMainFrame::~TMainFrame()
{
    // The global pointer is cleared before the object is deleted, so code that looks at it during
    // the deletion finds null instead of a logger being destroyed.
    TLogger *log = Logger;
    Logger = nullptr;
    delete log;
}

TDeviceInfo *TMainFrame::DeviceInfo() const
{
    // The page holds no copy: the model is fetched from the main window on each call, so MainForm
    // must be set whenever a method here asks for it.
    return MainForm->GetDeviceInfo();
}

TFiscalPrinterParams *TMainFrame::Parameters() const
{
    return MainForm->GetParameters();
}

// ---------------------------------------------------------------------------------------------------------
// Link

QString TMainFrame::GetConfigString() const
{
    const QString logs = GetLogsFolder(true);
    const QString storage = GetStorageFolder(true);
    if (QLMRadioButtonRS232->isChecked()) {
        // While the serial panel has no port, the port list is refreshed and then the saved
        // settings are loaded. Once a port is chosen both are skipped, and the values in the panel
        // count as they stand.
        if (RS232ParamsFrame->GetPort().isEmpty()) {
            RS232ParamsFrame->RefreshPorts();
            RS232ParamsFrame->Load();
        }
        return BuildRS232ConfigString(RS232ParamsFrame->GetPort(), 8, RS232ParamsFrame->GetSpeed(),
                                      QStringLiteral("N"), 1, QStringLiteral("N"), 10000, 500, 500, 1, logs,
                                      1, 1, storage, 1, RS232ParamsFrame->GetInputCodePage(),
                                      RS232ParamsFrame->GetOutputCodePage());
    }
    // Loaded on each call, unlike the serial panel, so what reaches the string are the saved
    // values. Code that changes this panel has to save it before asking for the string.
    TCPIPParamsFrame->Load();
    return BuildTCPIPConfigString(QStringLiteral("TCP/IP"), TCPIPParamsFrame->GetAddress(),
                                  TCPIPParamsFrame->GetPort(), 5000, 5000, 500, 1, logs, 1, 1, storage, 1,
                                  TCPIPParamsFrame->GetInputCodePage(),
                                  TCPIPParamsFrame->GetOutputCodePage());
}

// Takes the shared link with the settings of the page. Each successful call needs a matching
// leave, which the callers here put into a destructor so that exceptions release it too.
void TMainFrame::EnterCommunication(TCommunication *&ACommunication)
{
    ::EnterCommunication(GetConfigString(), ACommunication);
}

// Takes the link without passing on settings of the page, for callers that want it as it is. It
// needs a matching leave just like EnterCommunication.
void TMainFrame::GetCommunication(TCommunication *&ACommunication)
{
    ::EnterCommunication(QString(), ACommunication);
}

void TMainFrame::LeaveCommunication()
{
    ::LeaveCommunication();
}

// ---------------------------------------------------------------------------------------------------------
// Link kind and connection states

void TMainFrame::SetCommunicationMedia(TCommunicationMedia Value)
{
    // Setting the same kind again must not disable the connect button, because
    // OnCommunicationChange would then take a working connection for a lost one.
    if (Value == FCommunicationMedia)
        return;
    FCommunicationMedia = Value;
    QLMButtonConnect->setEnabled(false);
}

void TMainFrame::OnCommunicationChange()
{
    if (QLMRadioButtonRS232->isChecked()) {
        QLMButtonRS232Properties->setEnabled(true);
        QLMButtonTCPIPProperties->setEnabled(false);
        // The panel of the other link kind may still be open; it is hidden and its edits are not
        // saved.
        TCPIPParamsFrame->Cancel();
        SetCommunicationMedia(TCommunicationMedia::RS232);
    } else {
        QLMButtonRS232Properties->setEnabled(false);
        QLMButtonTCPIPProperties->setEnabled(true);
        RS232ParamsFrame->Cancel();
        SetCommunicationMedia(TCommunicationMedia::TCPIP);
    }
    // A real change of the kind has just disabled the button in SetCommunicationMedia, so the
    // refresh happens when the kind stayed the same and a connection was there.
    if (QLMButtonConnect->isEnabled()) {
        RefreshData();
        return;
    }
    ShowDisconnected();
}

void TMainFrame::ShowDisconnected()
{
    ComboBoxDevice->setCurrentIndex(-1);
    // The models are reset before DisplayDeviceInfo, which copies whatever they hold; in the
    // reverse order the page would go on showing the last device.
    DeviceInfo()->Reset();
    Parameters()->Reset();
    FEDocuments.Reset();
    DisplayDeviceInfo();
    MainForm->UpdateTopStatus(rstrNotConnected);
}

void TMainFrame::QLMButtonConnectClick(QObject *Sender)
{
    TBusyGuard guard;
    // Reads let waiting events run, so a second click can arrive in the middle of one; without the
    // guard it would start another operation on the same link.
    if (!guard)
        return;
    // Forgetting the number makes CheckDeviceUpdates ask the web service again. A call from a link
    // panel keeps the last answer as long as the same device is found.
    if (Sender == QLMButtonConnect)
        FUpdateInfo.FUID.clear();
    // A device found anew may be another one than before; the window forgets what it knew of the last.
    MainForm->SetConfigString(GetConfigString());
    RefreshData();
    // Reached when the refresh did not throw. After a failure the button keeps the state it was
    // given on the way.
    QLMButtonConnect->setEnabled(true);
}

void TMainFrame::QLMButtonDetectPrinterClick(QObject *Sender)
{
    TBusyGuard guard;
    if (!guard)
        return;
    if (Sender == QLMButtonDetectPrinter)
        FUpdateInfo.FUID.clear();
    // The outcome comes back through the detection handlers that the constructor assigned to both
    // panels.
    if (QLMRadioButtonRS232->isChecked())
        RS232ParamsFrame->Detect();
    else
        TCPIPParamsFrame->Detect();
}

void TMainFrame::OnDetectionFailure(QObject *)
{
    // Disabled first, so that OnCommunicationChange takes its disconnected branch although the
    // link kind has not changed.
    QLMButtonConnect->setEnabled(false);
    OnCommunicationChange();
}

void TMainFrame::QLMButtonRS232PropertiesClick()
{
    RS232ParamsFrame->Open();
}

void TMainFrame::QLMButtonTCPIPPropertiesClick()
{
    TCPIPParamsFrame->Open();
}

// ---------------------------------------------------------------------------------------------------------
// Status read

void TMainFrame::ReadSUBStatus(TCommunication *ACommunication, bool ReportOffline, bool SilentMode)
{
    // A null link asks this method to take and release the link itself; a link passed in stays
    // open for the caller.
    const bool own = ACommunication == nullptr;
    try {
        if (own)
            EnterCommunication(ACommunication);
        // The take above configured and opened the link; it is closed and given back below.
        struct TGiveBack {
            // The object is made after the take, so a take that throws is not followed by a
            // release. With the caller's link the flag is false and the destructor does nothing.
            bool Own;
            ~TGiveBack()
            {
                if (Own)
                    ::LeaveCommunication();
            }
        } giveBack{own};
        TFiscalPrinterSUBStatusReader reader(ACommunication);
        if (reader.Execute()) {
            MainForm->UpdateTopStatus(reader.SUBStatus().ToString(QStringLiteral(", ")));
            // An answer proves that the link works, so the button is enabled even if the printer
            // then reports itself offline and the method throws.
            QLMButtonConnect->setEnabled(true);
            // The exception is caught again at the end of this method, so ReportOffline reaches
            // the caller only with SilentMode off.
            if (ReportOffline && reader.SUBStatus().IsOffline)
                throw EPrinterIsOffline(FormatMessage(rstrPrinterIsOffline,
                                                      {reader.SUBStatus().ToString(QStringLiteral("\r\n"))}));
            TBusyGuard::ProcessEvents();
        } else {
            // Set before the throw, so the button tells of the failed read in silent mode as well.
            QLMButtonConnect->setEnabled(false);
            if (!SilentMode)
                throw ESUBStatusReaderExecuteFailed(rstrSUBStatusReaderExecuteFailed);
        }
    } catch (...) {
        // Silent mode also covers a failed take of the link. The refresh relies on this in its
        // first step: a failed status read does not end it, and the next read decides.
        if (!SilentMode)
            throw;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Refresh

// The creators (and later the advanced options' logo step) follow the paper width a refresh finds out.
void TMainFrame::PaperWidthFound(int Width)
{
    SetCreatorsPaperWidth(Width);
}

bool TMainFrame::ApplyCodePages()
{
    TLinkParamsFrame *frame = QLMRadioButtonRS232->isChecked()
                                  ? static_cast<TLinkParamsFrame *>(RS232ParamsFrame)
                                  : static_cast<TLinkParamsFrame *>(TCPIPParamsFrame);
    // Upper case makes the comparison independent of how the device writes its channel name.
    const QString channel = DeviceInfo()->PortKomunikacyjny().toUpper();
    int input = 0, output = 0;
    if (channel == QStringLiteral("PC1")) {
        input = ParameterPC1OutputCodePage;
        output = ParameterPC1InputCodePage;
    } else if (channel == QStringLiteral("PC2")) {
        input = ParameterPC2InputCodePage;
        output = ParameterPC2OutputCodePage;
    } else {
        // Without a recognised channel it is unknown which parameters apply, so the panel stays
        // untouched and the caller keeps its string.
        return false;
    }
    // Remembered before the change, so the result can tell the caller whether its configuration
    // string is out of date.
    const QString before[] = {frame->GetInputCodePage(), frame->GetOutputCodePage()};
    // A code page the device did not report stays as it is.
    if (const auto value = ReportedValue(*Parameters(), input))
        frame->SetInputCodePage(CodePageOf(*value));
    if (const auto value = ReportedValue(*Parameters(), output))
        frame->SetOutputCodePage(CodePageOf(*value));
    // Must come before the caller rebuilds the string: GetConfigString loads the TCP/IP panel from
    // the INI file and would otherwise bring back the old code pages.
    frame->Save();
    return frame->GetInputCodePage() != before[0] || frame->GetOutputCodePage() != before[1];
}

// Failures are treated by step. A failed status read is ignored, e-receipt settings are optional,
// and an unavailable update server is reported at the end; other exceptions stop the refresh. What
// was shown before such a stop remains on the page, and the link and the progress display are
// released in either case.
void TMainFrame::RefreshData()
{
    // The settings are read many times on the way (the link's string, the code pages, the folders): each
    // INI file is looked at on disk once per refresh, and what this program saves meanwhile is seen at once.
    const TIniFile::TCurrentScope settingsCurrent;
    // The string the link is taken with; when step 3 gives the settings frame other code pages it is built
    // once more, and the steps that take the link again share it instead of reloading the frame's settings
    // from the INI file for every take.
    QString config = GetConfigString();
    TCommunication *link = nullptr;
    ::EnterCommunication(config, link);
    struct TEnd {
        // Made after the take, so a failed take is not released. It is declared outside the try
        // block, so the link is still held while the catch block asks whether it was lost.
        ~TEnd()
        {
            HideProgressInfo();
            ::LeaveCommunication();
        }
    } end;
    // A serial device gone on the way fails the step that was reading as a read error; the technician is
    // told instead that it has to be detected again.
    try {
        ShowProgressInfo(rstrRefreshingDataCaption, rstrRefreshingData, 0, RefreshSteps, 0);
        // The interrupt flag is not looked at: the refresh runs to its end or to its first failure.
        auto step = [](int n) {
            bool interrupted = false;
            UpdateProgressInfo(rstrRefreshingData, 0, RefreshSteps, n, interrupted);
        };
        // A step that takes the link again, opening it anew when it was lost on the way.
        auto takenAgain = [&config](const std::function<void(TCommunication *)> &work) {
            // Nested in the take at the top of the refresh; the guard releases this inner one when
            // the work returns or throws. The string is captured by reference, so steps after the
            // third use the rebuilt one.
            const TCommunicationGuard taken(config);
            TCommunication *again = taken.Communication();
            work(again);
        };

        step(1);
        // Called silently with the link already held: the outcome changes the top status and the
        // connect button and does not end the refresh.
        ReadSUBStatus(link, false, true);

        step(2);
        {
            TDeviceInfoReader reader(link, DeviceInfo());
            if (!reader.Execute())
                throw EDeviceinfoReaderExecuteFailed(rstrDeviceinfoReaderExecuteFailed);
        }
        // Done at once, so the device's identity is visible even if a later step fails. It also
        // enables the header and graphic buttons as a group, so it has to run before the later
        // steps set them one by one.
        DisplayDeviceInfo();

        step(3);
        {
            TFiscalPrinterParamsReader reader(link, Parameters());
            if (!reader.Execute())
                throw EParametersReaderExecuteFailed(rstrParametersReaderExecuteFailed);
        }
        const TFiscalPrinterParam *width = Parameters()->GetByIndex(ParameterPaperWidth);
        // The value "1" selects 80; another value or a missing parameter selects 57.
        PaperWidthFound(width && width->Value().trimmed() == QStringLiteral("1") ? 80 : 57);
        if (ApplyCodePages())
            config = GetConfigString();
        const QString backup = GetParametersFolder(true) + MainForm->GetParametersBackupFileName();
        // An existing backup is not overwritten, so the file keeps the parameters from the first
        // refresh that wrote it, even after they are changed in the device.
        if (!QFile::exists(backup)) {
            TIniFile ini(backup);
            ini.BeginUpdate();
            Parameters()->SaveToIniFile(ini);
            ini.EndUpdate();
        }

        step(4);
        try {
            takenAgain([this](TCommunication *l) {
                TFiscalPrinterEReceiptSettingsReader reader(l, &FEDocuments);
                reader.Execute();
            });
        } catch (...) {
            // The e-receipt settings are optional: a device without them is refreshed all the same.
        }

        step(5);
        takenAgain([this](TCommunication *l) {
            TFiscalPrinterNetworkInterfacesReader reader(l, &FNetworkInterfaces);
            // The result is not looked at, so a plain failure lets the refresh go on. An
            // exception, unlike in the step before, ends it.
            reader.Execute();
        });

        step(6);
        takenAgain([this](TCommunication *l) {
            TFiscalPrinterGraphicCRCReader reader(l);
            reader.SetGraphicIndex(0);
            // Both the read and the answer must be positive; a failed read disables the button
            // like an empty graphic. The same reader then serves the footer with another index.
            QLMButtonShowGraphicLogo->setEnabled(reader.Execute() && reader.GraphicIsProgrammed());
            const auto footer = ReportedValue(*Parameters(), ParameterGraphicFooter);
            // Without a reported footer number -1 is passed, because 0 would ask for the logo
            // again.
            reader.SetGraphicIndex(footer.value_or(-1));
            QLMButtonShowGraphicFooter->setEnabled(reader.Execute() && reader.GraphicIsProgrammed());
        });

        // A web service that does not answer must not cut the refresh before the header: its failure is
        // reported after the last step.
        step(7);
        std::exception_ptr serverFailure;
        try {
            CheckDeviceUpdates(DeviceInfo()->NumerUnikatowy());
        } catch (const EServerNotAvailable &) {
            // The stored pointer keeps the exception alive beyond this handler. Other exception
            // types are not held back and end the refresh here.
            serverFailure = std::current_exception();
        }

        step(8);
        ReadTextHeader(config);

        if (serverFailure) {
            // The device itself has been read completely, so the button is enabled here; the
            // rethrow skips the line in QLMButtonConnectClick that would do it.
            QLMButtonConnect->setEnabled(true);
            std::rethrow_exception(serverFailure);
        }
    } catch (const ECanNotReadFromDevice &) {
        // The replacement message applies to a serial link that reports itself lost. For TCP/IP,
        // or a serial link that is still there, the read error goes on with its own type and text.
        if (CommunicationMedia() == TCommunicationMedia::RS232 && link && link->IsLost())
            throw ELinkLost(rstrLinkLost);
        throw;
    }
}

void TMainFrame::ReadTextHeader(const QString &Config)
{
    const TCommunicationGuard taken(Config);
    TCommunication *link = taken.Communication();
    // The first edit stands for all ten, since the constructor gives them the same size.
    THeaderLines lines(GetLineLength(), Line[0]->width(), Line[0]->height());
    // The model receives plain pointers, and this vector keeps the adapters alive until the read
    // is over. Holding them by unique_ptr keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<TEditHeaderLineControls>> controls;
    for (QLineEdit *edit : Line) {
        controls.push_back(std::make_unique<TEditHeaderLineControls>(edit));
        lines.AddLine(controls.back().get());
    }
    TFiscalPrinterHeaderReader reader(link, &lines);
    if (!reader.Execute())
        throw ECanNotReadHeaderLinesFromDevice(rstrCanNotReadHeaderLinesFromDevice);
    // A successful read of a printer without a header still disables the button, as there is
    // nothing to show.
    QLMButtonShowTextHeader->setEnabled(reader.HeaderIsProgrammed());
}

// ---------------------------------------------------------------------------------------------------------
// Update check

void TMainFrame::CheckDeviceUpdates(const QString &UID)
{
    if (UID.startsWith(u'Z')) {
        // Numbers with this prefix are not looked up in the web service. UpdateDisplay chooses
        // their badge by the prefix, so the former update status does not matter.
        FUpdateInfo.FUID = UID;
    } else if (FUpdateInfo.FUID.toUpper() != UID.toUpper()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TCursor {
            // Restores the cursor also when the import throws, as it can when the server is not
            // available.
            ~TCursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        FUpdateInfo.ImportData(UID, true);
        // Stored after the import has succeeded. If it throws, the old number stays, the
        // comparison above fails again at the next refresh and the service is asked once more.
        FUpdateInfo.FUID = UID;
    }
    UpdateDisplay();
}

void TMainFrame::Display(TAlphaColor Color, const QStringList &Lines)
{
    // Hidden while colours and texts change, so the new colour is not seen with the old text.
    // Callers pass no line, one or two; an empty list leaves the badge hidden.
    RectangleDeviceUpdatesBackground->hide();
    RectangleDeviceUpdatesBackground->SetFillColor({Color, Color});
    RectangleDeviceUpdatesBackground->SetStrokeColor({Color, Color});
    const bool two = Lines.size() == 2;
    QLMLabelDeviceUpdates1->setVisible(two);
    QLMLabelDeviceUpdates2->setVisible(two);
    QLMLabelDeviceUpdates->setVisible(Lines.size() == 1);
    if (two) {
        QLMLabelDeviceUpdates1->SetText(Lines.at(0));
        QLMLabelDeviceUpdates2->SetText(Lines.at(1));
    } else if (Lines.size() == 1) {
        QLMLabelDeviceUpdates->SetText(Lines.at(0));
    }
    RectangleDeviceUpdatesBackground->setVisible(!Lines.isEmpty());
}

void TMainFrame::UpdateDisplay()
{
    const QString uid = DeviceInfo()->NumerUnikatowy();
    // The prefix is tested before the update status, so these printers get the test badge whatever
    // the status holds.
    if (uid.startsWith(u'W') || uid.startsWith(u'Z'))
        return Display(BadgeGreyBlue, {rstrThisIsTestDevice});
    switch (FUpdateInfo.FUpdateStatus) {
    case 1:
        return Display(BadgeGreen, {rstrDeviceUpdateNotAvailable});
    case 2:
    case 5:
        return Display(BadgeOrangeRed, {rstrDeviceUpdateAvailable, rstrContactService});
    case 3:
        return Display(BadgeGreen, {rstrDeviceUpdateShared});
    case 4:
        return Display(BadgeGreen, {rstrDeviceUpdateInstalled});
    default:
        // A status outside 1 to 5 gives no lines, and the badge disappears.
        return Display(0, {});
    }
}

void TMainFrame::RectangleDeviceUpdatesBackgroundClick()
{
    if (DeviceInfo()->NumerUnikatowy().startsWith(u'Z'))
        ShowInfo(rstrThisIsTestDeviceOnly);
    else if (FOpenUrl)
        FOpenUrl(MainPageAddresses().CertificationPage);
    else
        QDesktopServices::openUrl(QUrl(MainPageAddresses().CertificationPage));
}

void TMainFrame::RectangleEReceiptBackgroundClick()
{
    // The displayed text serves as the state. It matches because DisplayDeviceInfo writes this
    // same variable into the row, so the two places have to go on using one variable.
    if (QLMParameterEReceiptIsActive->GetValueText() == rstrEReceiptInternetCheckingYes) {
        try {
            const TCommunicationGuard taken(GetConfigString());
            TCommunication *link = taken.Communication();
            TFiscalPrinterEReceiptSettingsReader reader(link, &FEDocuments);
            if (reader.Execute()) {
                // Shows the settings just read from the device, not those left over from the last
                // refresh.
                ShowInfo(rstrEReceiptsSettings, FEDocuments.ToString());
                return;
            }
        } catch (...) {
        }
        // Reached both when the read returned false and when it threw; the user gets one message
        // for the two cases instead of an error.
        ShowInfo(rstrManuallyCheckEReceiptsSettings);
        return;
    }
    const QString address = QStringLiteral("https://") + MainPageAddresses().EReceiptPortal;
    if (FOpenUrl)
        FOpenUrl(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

// ---------------------------------------------------------------------------------------------------------
// Display

QString TMainFrame::GetDeviceName() const
{
    return ComboBoxDevice->currentIndex() < 0 ? QString() : ComboBoxDevice->currentText();
}

void TMainFrame::SetOnUpdateStatus(TUpdateStatusEvent Value)
{
    FOnUpdateStatus = std::move(Value);
    // A newly assigned listener gets the present device name at once, without waiting for the next
    // change.
    UpdateStatus();
}

void TMainFrame::UpdateStatus()
{
    if (!FOnUpdateStatus)
        return;
    // Without a main window the page counts as not being in front, so Create receives true.
    const bool onMain = MainForm && MainForm->MainTabControl->currentWidget() == MainForm->TabItemMain;
    TBottomBarData data = TBottomBarData::Create(!onMain);
    data.DeviceNameChanged = true;
    data.DeviceName = GetDeviceName();
    FOnUpdateStatus(this, data);
}

void TMainFrame::ComboBoxDeviceChange()
{
    const int index = ComboBoxDevice->currentIndex();
    if (index < 0 || index >= 5) {
        // Forgetting the index makes the next selected device load its photo again, since the
        // label has been cleared. The upper bound in the test protects the table access below.
        FPhotoIndex = -1;
        ImageDevice->clear();
        ImageDevice->hide();
        return;
    }
    // Every refresh selects the device again; its photo is decoded and scaled only when it changes.
    if (index != FPhotoIndex || ImageDevice->size() != FPhotoSize) {
        FPhotoIndex = index;
        // The size is part of the test because the stored pixmap is already scaled to the label,
        // 472 by 250 as created.
        FPhotoSize = ImageDevice->size();
        ImageDevice->setPixmap(
            QPixmap(QStringLiteral(":/photos/%1").arg(QLatin1String(MainPageDevices[index].Photo)))
                .scaled(FPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    ImageDevice->setAccessibleName(ComboBoxDevice->currentText());
    ImageDevice->show();
    UpdateStatus();
}

void TMainFrame::SetEditEnabled(bool Value)
{
    for (TQLMButton *b : {QLMButtonShowTextHeader, QLMButtonShowGraphicLogo, QLMButtonShowGraphicFooter,
                          QLMButtonEditProgrammedData})
        b->setEnabled(Value);
    // The listener is called even when the value is the same as before, so it must bear repeated
    // calls.
    if (FOnEditEnabledChange)
        FOnEditEnabledChange(Value);
}

void TMainFrame::DisplayDeviceInfo()
{
    // Copies the models into the controls without talking to the printer, so the same method
    // serves a refresh and a reset.
    const TDeviceInfo &info = *DeviceInfo();

    const QString name = info.NazwaUrzadzenia().toUpper();
    for (int i = 0; i < 5; ++i)
        if (name.contains(QLatin1String(MainPageDevices[i].ModelWord))) {
            // Selecting the index that is already current sends no signal, so the handler is
            // called directly; otherwise the photo and the status bar would not be brought up to
            // date.
            if (ComboBoxDevice->currentIndex() == i)
                ComboBoxDeviceChange();
            else
                ComboBoxDevice->setCurrentIndex(i);
            break;
        }

    // The badge belongs to the device checked last. It stays hidden until the update check of this
    // refresh has chosen a new one.
    RectangleDeviceUpdatesBackground->hide();

    // Either the name or the program version is enough to treat the device as known and to enable
    // editing.
    if (Known(info.NazwaUrzadzenia()) || Known(info.WersjaProgramu())) {
        QLMParameterPrinter->SetValueText(info.NazwaUrzadzenia() + QStringLiteral(" v. ") +
                                          info.WersjaProgramu());
        SetEditEnabled(true);
    } else {
        QLMParameterPrinter->SetValueText(QString());
        SetEditEnabled(false);
    }

    // "PC1" is displayed as " (kanał PC)", while "PC2" keeps its name and gives " (kanał PC2)". A
    // channel that is unreported or empty adds nothing.
    const QString channel =
        Known(info.PortKomunikacyjny()) && !info.PortKomunikacyjny().isEmpty()
            ? FormatMessage(rstrDeviceChannel, {info.PortKomunikacyjny().toUpper() == QStringLiteral("PC1")
                                                    ? QStringLiteral("PC")
                                                    : info.PortKomunikacyjny()})
            : QString();
    // The console link rows take the link text without the device's channel.
    if (QLMRadioButtonRS232->isChecked()) {
        const QString port = RS232ParamsFrame->GetPort();
        // Without a port the row is emptied, so a channel never stands there alone.
        QLMParameterCommunication->SetValueText(port.isEmpty() ? port : port + channel);
        if (FOnPCRowsChange)
            FOnPCRowsChange(port, !port.isEmpty());
    } else if (!TCPIPParamsFrame->GetAddress().isEmpty()) {
        const QString link = TCPIPParamsFrame->GetAddress() + QStringLiteral(" port ") +
                             QString::number(TCPIPParamsFrame->GetPort());
        QLMParameterCommunication->SetValueText(link + channel);
        if (FOnPCRowsChange)
            FOnPCRowsChange(link, true);
    } else if (FOnPCRowsChange) {
        FOnPCRowsChange(std::nullopt, false);
    }

    const std::pair<TQLMParameter *, TQLMLinkLabel *> identity[] = {
        {QLMParameterMAC, QLMLabelCopyMAC},
        {QLMParameterUniqueID, QLMLabelCopyUniqueID},
        {QLMParameterSerialID, QLMLabelCopySerialID},
        {QLMParameterFileNumber, QLMLabelCopyFileNumber},
    };
    // Runs parallel to the table above: entry i here belongs to row i there, so an entry added or
    // moved in one must be changed in the other.
    const QString values[] = {info.AdresMAC(), info.NumerUnikatowy(), info.NumerSeryjny(),
                              info.NumerEwidencyjny()};
    for (int i = 0; i < 4; ++i) {
        identity[i].first->SetValueText(Shown(values[i]));
        identity[i].second->setVisible(KnownNotEmpty(values[i]));
    }

    const bool hasNIP = KnownNotEmpty(info.NumerNIP());
    switch (info.TrybDzialania()) {
    case TTrybDzialania::TrybNiefiskalny:
        // In non-fiscal mode the tax number decides: with one the printer is shown in training
        // mode, without one as non-fiscal, each in its own colour.
        QLMParameterDeviceMode->SetValueText(hasNIP ? rstrTrainingMode : rstrNonFiscalMode);
        QLMParameterDeviceMode->SetValueColor(TextColorOf(hasNIP ? QLMOrangeOrOrange : QLMRedOrRed));
        break;
    case TTrybDzialania::TrybFiskalny:
        QLMParameterDeviceMode->SetValueText(rstrFiscalMode);
        QLMParameterDeviceMode->SetValueColor(TextColorOf(QLMGreenOrGreen));
        break;
    case TTrybDzialania::TrybFiskalnyZamkniety:
        QLMParameterDeviceMode->SetValueText(rstrReadOnlyMode);
        QLMParameterDeviceMode->SetValueColor(TextColorOf(QLMWhiteOrWhite));
        break;
    default:
        QLMParameterDeviceMode->SetValueText(rstrUnknownMode);
        break;
    }

    const std::pair<TPrzeznaczenie, const QString *> categories[] = {
        {TPrzeznaczenie::Ogolne, &rstrStandardDevice},
        {TPrzeznaczenie::Taksowkowe, &rstrTaxiDevice},
        {TPrzeznaczenie::Apteczne, &rstrPharmacyDevice},
        {TPrzeznaczenie::Biletowe, &rstrTicketDevice},
        {TPrzeznaczenie::Gastronomiczne, &rstrRestaurantDevice},
        {TPrzeznaczenie::DoAutomatow, &rstrVendingDevice},
        {TPrzeznaczenie::Wolnoclowe, &rstrTaxFreeDevice},
    };
    QString category = rstrUnknownDevice;
    for (const auto &[kind, text] : categories)
        if (hasNIP && info.Przeznaczenie() == kind)
            category = *text;
    QLMParameterDeviceCategory->SetValueText(category);

    const int create = info.ZezwalajNaTworzenieEDokumentow(), send = info.ZezwalajNaWysylanieEDokumentow();
    // Both values must be -1 to empty the row, and both -2 to show it as not available. A mixture
    // such as -1 and 1 falls through to the last branch and counts as not active, because that
    // needs 1 twice.
    if (create == -1 && send == -1) {
        QLMParameterEReceiptIsActive->SetValueText(QString());
        RectangleEReceiptBackground->hide();
    } else if (create == -2 && send == -2) {
        QLMParameterEReceiptIsActive->SetValueText(rstrNotAvailable);
        RectangleEReceiptBackground->hide();
    } else {
        const bool active = create == 1 && send == 1;
        QLMParameterEReceiptIsActive->SetValueText(active ? rstrEReceiptInternetCheckingYes
                                                          : rstrEReceiptInternetCheckingNo);
        QLMLabelEReceiptShowSettings->setVisible(active);
        QLMLabelEReceiptActivate->setVisible(!active);
        QLMLabelEReceiptPortal->setVisible(!active);
        // Read again here, because the address can be changed after the label was created.
        QLMLabelEReceiptPortal->SetText(MainPageAddresses().EReceiptPortal);
        RectangleEReceiptBackground->show();
    }

    const QDateTime inspection = info.DataPrzegladu();
    // Emptied first, so a missing date or one too far ahead does not leave the value of the last
    // device.
    QLMParameterDaysToInspection->SetValueText(QString());
    if (!inspection.isNull()) {
        // Counts whole calendar days. Tomorrow gives 1 and the singular word; today gives 0, the
        // plural and already the warning colour; a past date gives a negative number, which is
        // shown too.
        const qint64 d = QDate::currentDate().daysTo(inspection.date());
        QLMParameterDaysToInspection->SetValueColor(TextColorOf(d > 0 ? QLMWhiteOrBlue : QLMOrangeOrRed));
        if (d <= InspectionDaysShown)
            QLMParameterDaysToInspection->SetValueText(
                TConverter::IntToStrSep(int(d), u' ') + u' ' + (d == 1 ? rstrDay : rstrDays) +
                inspection.date().toString(QStringLiteral(" (yyyy-MM-dd)")));
    }

    QLMParameterCRKLastTransferDate->SetValueText(
        TConverter::DateTimeToStr(info.DataPoprawnejWysylkiDoCRK(), false, true));
    QLMParameterDeviceDateTime->SetValueText(TConverter::DateTimeToStr(info.DataICzas(), false, true));
    const QDateTime now = TConverter::DateTimeOf(QDate::currentDate(), QTime::currentTime());
    // The absolute difference catches clocks that are fast as well as slow. The limit is 7200
    // seconds: exactly two hours off is not marked, one second more is. A missing device time is
    // not marked either.
    QLMParameterDeviceDateTime->SetAlerted(!info.DataICzas().isNull() &&
                                           qAbs(info.DataICzas().secsTo(now)) > ClockToleranceSeconds);

    QLMParameterTaxPayerID->SetValueText(Shown(info.NumerNIP()));
    QLMLabelCopyTaxPayerID->setVisible(hasNIP);

    // Index and letter go together as in the constructor: 0 is rate A and 6 is rate G.
    for (int i = 0; i < 7; ++i)
        TaxRateLabel[i]->SetText(info.GetStawkaPTUToString(QChar(u'A' + i)));
}

// ---------------------------------------------------------------------------------------------------------
// Header and graphics

void TMainFrame::QLMButtonShowTextHeaderClick(QObject *Sender)
{
    TBusyGuard guard;
    if (!guard)
        return;
    // Reads from the printer at each press, so the pop-up shows the present header. A failed read
    // throws before the fog is shown, which leaves nothing to close.
    ReadTextHeader(GetConfigString());
    // Another sender gets the edits filled without the pop-up being opened.
    if (Sender == QLMButtonShowTextHeader) {
        PopupsBackgroundFog->setGeometry(rect());
        PopupsBackgroundFog->show();
        // The fog is raised before the pop-up, so it covers the page while the pop-up ends up on
        // top of both.
        PopupsBackgroundFog->raise();
        TextHeaderPopup->move((width() - TextHeaderPopup->width()) / 2,
                              (height() - TextHeaderPopup->height()) / 2);
        TextHeaderPopup->show();
        TextHeaderPopup->raise();
    }
}

void TMainFrame::HidePopups()
{
    GraphicPopup->hide();
    TextHeaderPopup->hide();
    PopupsBackgroundFog->hide();
}

void TMainFrame::QLMButtonShowGraphicClick(QObject *Sender)
{
    TBusyGuard guard;
    if (!guard)
        return;
    // A sender other than the logo button is taken for the footer button.
    const bool logo = Sender == QLMButtonShowGraphicLogo;
    GraphicPopupCaption->SetText(logo ? rstrGraphicHeaderPopupCaption : rstrGraphicFooterPopupCaption);
    // A white field replaces the picture of the last call, so an old graphic is not taken for the
    // new one while the read is going on.
    QPixmap white(Image->size());
    white.fill(Qt::white);
    Image->setPixmap(white);
    PopupsBackgroundFog->setGeometry(rect());
    PopupsBackgroundFog->show();
    PopupsBackgroundFog->raise();
    GraphicPopup->move((width() - GraphicPopup->width()) / 2, (height() - GraphicPopup->height()) / 2);
    // Opened before the read, because the progress text is inside the pop-up. The failure paths
    // below therefore have to close it again.
    GraphicPopup->show();
    GraphicPopup->raise();
    // The logo has the fixed number 0. The footer's number is a device parameter and is read each
    // time.
    int number = 0;
    if (!logo) {
        QStringList values;
        bool ok = false;
        try {
            ok = ReadParameters({ParameterGraphicFooter}, values) && !values.isEmpty();
        } catch (...) {
            // A failed read is treated like a missing footer, so the user gets a message and no
            // exception leaves here.
            ok = false;
        }
        bool isNumber = false;
        // The list's first entry is touched when ok holds, which includes the test for an empty
        // list. A value of " 3 " is trimmed and read as 3, while blank text, letters or a negative
        // number end in the message below.
        number = ok ? values.first().trimmed().toInt(&isNumber) : -1;
        if (!ok || !isNumber || number < 0) {
            HidePopups();
            ShowInfo(rstrGraphicFooterNotDefined);
            return;
        }
    }
    ReadGraphic(number);
}

void TMainFrame::TransferDataProgress(int Min, int Max, int Position)
{
    (void)Min;
    (void)Max;
    (void)Position;
    // The position is not displayed; the call lets waiting events run, so the window goes on
    // painting during a long transfer.
    TBusyGuard::ProcessEvents();
}

void TMainFrame::ReadGraphic(int Number)
{
    TCommunication *link = nullptr;
    EnterCommunication(link);
    struct TEnd {
        // A local struct has no access to the enclosing method's this, so the page is passed in.
        // On leaving, normally or by an exception, the progress display is cleared and the link
        // released.
        TMainFrame *Page;
        ~TEnd()
        {
            Page->QLMLabelProgress->SetText(QString());
            Page->QLMGraphicProgressBar->hide();
            ::LeaveCommunication();
        }
    } end{this};
    QLMGraphicProgressBar->show();
    QLMLabelProgress->SetText(Number == 0 ? rstrGraphicLogoReading : rstrGraphicFooterReading);
    try {
        TFiscalPrinterGraphicReader reader(link, Number);
        // A result of false is turned into an exception, so both kinds of failure reach the catch
        // block, which closes the pop-up and passes the exception on.
        if (!reader.Execute(
                [this](int Min, int Max, int Position) { TransferDataProgress(Min, Max, Position); }))
            throw ECanNotReadGraphicFromDevice(rstrCanNotReadGraphicFromDevice);
        Image->setPixmap(QPixmap::fromImage(reader.LoadedBitmap())
                             .scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } catch (...) {
        HidePopups();
        throw;
    }
}

void TMainFrame::ClosePopupClick(QObject *Sender)
{
    // Climbs from the button to the nearest panel, so one handler serves both pop-ups and needs no
    // knowledge of which button belongs to which.
    for (QObject *o = Sender; o; o = o->parent())
        if (auto *panel = qobject_cast<TQLMPanel *>(o)) {
            panel->hide();
            break;
        }
    PopupsBackgroundFog->hide();
}

// ---------------------------------------------------------------------------------------------------------
// Other buttons

void TMainFrame::QLMButtonMoreInfoClick()
{
    // The page passes the request on and opens nothing itself; without a handler the button has no
    // effect.
    if (FOnMoreInfo)
        FOnMoreInfo();
}

void TMainFrame::QLMButtonEditProgrammedDataClick()
{
    if (FOnEditProgrammedData)
        FOnEditProgrammedData();
}

void TMainFrame::QLMLabelCopyParameterTextClick(QObject *Sender)
{
    // Pairs each copy link with its row. The displayed text is what gets copied, so a new link
    // needs an entry here besides its click handler.
    const std::pair<QObject *, TQLMParameter *> rows[] = {
        {QLMLabelCopyMAC, QLMParameterMAC},
        {QLMLabelCopySerialID, QLMParameterSerialID},
        {QLMLabelCopyUniqueID, QLMParameterUniqueID},
        {QLMLabelCopyFileNumber, QLMParameterFileNumber},
        {QLMLabelCopyTaxPayerID, QLMParameterTaxPayerID},
    };
    for (const auto &[label, row] : rows)
        if (label == Sender) {
            if (QClipboard *clipboard = QGuiApplication::clipboard())
                clipboard->setText(row->GetValueText());
            return;
        }
}

void TMainFrame::QLMButtonRegisterInspectionClick()
{
    // Without a source of known identifiers the list is empty. The registration itself starts in
    // the callback, once an identifier has been given.
    const QStringList ids = FServicemanIDs ? FServicemanIDs() : QStringList();
    SelectOrReadString(QStringLiteral("Identyfikator serwisanta"),
                       QStringLiteral("Wybierz albo wpisz identyfikator serwisanta"), ids, QString(), 16,
                       [this](const QString &value) { OnSelectServicemanID(value); });
}

void TMainFrame::OnSelectServicemanID(const QString &Value)
{
    // Tested before the guard and the link are taken, so a refused entry touches neither.
    if (Value.isEmpty()) {
        ShowInfo(rstrServicemanIDCanNotBeEmpty);
        return;
    }
    TBusyGuard guard;
    if (!guard)
        return;
    TServiceInspection inspection;
    inspection.SetServicemanID(Value);
    // A legal record never fails without a word: a lost link is reported like a refused registration.
    try {
        const TCommunicationGuard taken(GetConfigString());
        TCommunication *link = taken.Communication();
        TFiscalPrinterServiceInspectionWriter writer(link, &inspection, true);
        // A refusal by the device shows the general text alone, while an exception adds its own
        // message on a new line.
        if (writer.Execute())
            ShowInfo(rstrServiceInspectionDataSent);
        else
            ShowError(QString(), rstrCanNotRegisterServiceInspection);
    } catch (const Exception &e) {
        ShowError(QString(), rstrCanNotRegisterServiceInspection + QStringLiteral("\r\n") + e.Message());
    }
}

// ---------------------------------------------------------------------------------------------------------
// Layout and theme

bool TMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The release of the left button counts as the click. Returning true ends the handling of that
    // event; other events go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == RectangleDeviceUpdatesBackground) {
            RectangleDeviceUpdatesBackgroundClick();
            return true;
        }
        if (watched == RectangleEReceiptBackground) {
            RectangleEReceiptBackgroundClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMainFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FrameResized();
}

void TMainFrame::FrameResized()
{
    const int left = PTUs->x() + PTUs->width();
    // With the sizes from the constructor left is 12 + 120 = 132 and a cell is (12 + 480 - 24 -
    // 120) / 7 = 49 after integer division. The seven cells end at 132 + 343 = 475, inside the
    // group's 480.
    const int cell = (TextHeaderRow->x() + GroupDeviceData->width() - 24 - PTUs->width()) / 7;
    for (int i = 0; i < 7; ++i) {
        PTU[i]->setGeometry(left + i * cell, PTUs->y(), cell, PTUs->height());
        // The rate stands directly under its letter: the row at 108 with a height of 30 puts it at
        // 138.
        TaxRateLabel[i]->setGeometry(left + i * cell, PTUs->y() + PTUs->height(), cell, 20);
    }
    // Kept at the size of the page, so an open pop-up still has the whole page covered after a
    // resize.
    PopupsBackgroundFog->setGeometry(rect());
}

void TMainFrame::BackgroundThemeChange(QObject *)
{
    // Without settings the theme counts as not dark. The first colour passed on is the one the
    // images have in the opposite theme and the second is its replacement, so the two must stay
    // mirrored between the cases.
    const bool dark = ApplicationSettings && ApplicationSettings->Theme() == QLMDark;
    RecolorQLMImages(this, dark ? 0xFF104781 : 0xFFFFFFFF, dark ? 0xFFFFFFFF : 0xFF104781);
}
