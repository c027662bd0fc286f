/*
 * Builds the panel's controls, copies their values to and from one INI section, and runs the
 * subnet search. The address and port live only in the edits: getters, saving and loading go
 * through the edit text, so a value has to be in its edit before Save can store it. Detect drives
 * the search: FindNeighbours turns the local addresses into a subnet pattern, sweeps it if there
 * is one and filters the neighbour table, then a detector probes the remaining addresses over a
 * borrowed link. A hit is put into the edits and saved, and DetectionDone is told the outcome.
 */
#include "Frame.TCPIPParams.h"

#include "Common.h"
#include "FiscalPrinter.Detector.h"
#include "FiscalPrinter.ErrorList.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"

#include <QRegularExpressionValidator>

QString rstrSearchingNetworkDevices = QStringLiteral("Wyszukiwanie urządzeń w sieci...");
// The %s receives the subnet that Detect derives from the sweep pattern.
QString rstrNoQuelmarDevicesInSubnetFound =
    QStringLiteral("Nie znaleziono żadnych urządzeń Quelmar w podsieci %s.");

namespace {

// Saving and loading share these keys, so a renamed key leaves the value in an existing INI file
// unread.
const QString AddressKey = QStringLiteral("IPAddress");
const QString PortKey = QStringLiteral("TCPIPPort");
const QString InputCodePageKey = QStringLiteral("TCPIPInputCodePage");
const QString OutputCodePageKey = QStringLiteral("TCPIPOutputCodePage");
constexpr int DefaultPort = 6001;

} // namespace

TTCPIPParamsFrame::TTCPIPParamsFrame(QWidget *Owner)
    : TLinkParamsFrame(Owner, &rstrNoQLMNetworkProtocolDetected)
{
    using namespace linkframe;
    setObjectName(QStringLiteral("TCPIPParamsFrame"));
    TCPIPParamsBackground = AddBackground(this, QStringLiteral("TCPIPParamsBackground"));
    TCPIPParamsCaption = AddCaption(TCPIPParamsBackground, QStringLiteral("TCPIPParamsCaption"),
                                    QStringLiteral("Ethernet / Wi-Fi"));
    // The last argument receives the image of the button, which the theme handler recolours later.
    QLMButtonTCPIPParamsClose =
        AddCloseButton(TCPIPParamsBackground, QStringLiteral("QLMButtonTCPIPParamsClose"),
                       QStringLiteral("QLMImageTCPIPParamsClose"), QLMImageTCPIPParamsClose);
    EditIPAddressBackground = AddEdit(TCPIPParamsBackground, QStringLiteral("EditIPAddress"),
                                      QStringLiteral("Adres IP drukarki"), 0, EditIPAddress);
    EditIPAddressBackground->SetTextPrompt(QStringLiteral("Adres IP"));
    // Limits typing to digits and dots without checking that they form an address; an empty edit
    // passes too. Text set by code through SetAddress is not held back by the validator.
    EditIPAddress->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), EditIPAddress));
    EditTCPIPPortBackground = AddEdit(TCPIPParamsBackground, QStringLiteral("EditTCPIPPort"),
                                      QStringLiteral("Port sieciowy w drukarce"), 1, EditTCPIPPort);
    EditTCPIPPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), EditTCPIPPort));
    // Unlike the validator, the length limit also applies to text set by code: SetPort(123456)
    // would show 12345.
    EditTCPIPPort->setMaxLength(5);
    // Shown until a load replaces it; LoadFromIniFile also passes it on as the default when the
    // section has no port.
    EditTCPIPPort->setText(QString::number(DefaultPort));
    ComboBoxTCPIPInputCodePageBackground = AddComboBox(
        TCPIPParamsBackground, QStringLiteral("ComboBoxTCPIPInputCodePage"),
        QStringLiteral("Odczyt z drukarki w standardzie"), 2, CodePageItems(), ComboBoxTCPIPInputCodePage);
    ComboBoxTCPIPOutputCodePageBackground = AddComboBox(
        TCPIPParamsBackground, QStringLiteral("ComboBoxTCPIPOutputCodePage"),
        QStringLiteral("Zapis do drukarki w standardzie"), 3, CodePageItems(), ComboBoxTCPIPOutputCodePage);
    QLMButtonTCPIPParamsSave = AddButton(TCPIPParamsBackground, QStringLiteral("QLMButtonTCPIPParamsSave"),
                                         QStringLiteral("ZAPISZ"), false);
    QLMButtonTCPIPParamsConnect = AddButton(
        TCPIPParamsBackground, QStringLiteral("QLMButtonTCPIPParamsConnect"), QStringLiteral("POŁĄCZ"), true);

    // These two fields are inherited, and this is where the base class gets to know the panel's
    // combo boxes.
    FInputCodePage = ComboBoxTCPIPInputCodePage;
    FOutputCodePage = ComboBoxTCPIPOutputCodePage;
    AdjustItems(ComboBoxTCPIPInputCodePageBackground);
    AdjustItems(ComboBoxTCPIPOutputCodePageBackground);

    connect(QLMButtonTCPIPParamsSave, &QAbstractButton::clicked, this,
            [this] { QLMButtonTCPIPParamsSaveClick(); });
    connect(QLMButtonTCPIPParamsConnect, &QAbstractButton::clicked, this,
            [this] { QLMButtonTCPIPParamsConnectClick(); });
    connect(QLMButtonTCPIPParamsClose, &QAbstractButton::clicked, this,
            [this] { QLMButtonTCPIPParamsCloseClick(); });
    TCPIPParamsBackground->SetOnThemeChange(
        [this](QObject *sender) { TCPIPParamsBackgroundThemeChange(sender); });
    // Called once by hand because the handler just registered runs only on a change; the close
    // image needs its colours for the current theme now.
    TCPIPParamsBackgroundThemeChange(TCPIPParamsBackground);
}

QString TTCPIPParamsFrame::GetAddress() const
{
    return EditIPAddress->text();
}

void TTCPIPParamsFrame::SetAddress(const QString &Value)
{
    EditIPAddress->setText(Value);
}

int TTCPIPParamsFrame::GetPort() const
{
    bool ok = false;
    const int port = EditTCPIPPort->text().toInt(&ok, 10);
    return ok ? port : 0;
}

void TTCPIPParamsFrame::SetPort(int Value)
{
    EditTCPIPPort->setText(QString::number(Value));
}

// The values come from the controls as they stand. An empty port edit gives 0 in GetPort, so 0 is
// what gets written.
void TTCPIPParamsFrame::SaveToIniFile(TIniFile &IniFile)
{
    const QString section = SectionName();
    IniFile.WriteString(section, AddressKey, GetAddress());
    IniFile.WriteInteger(section, PortKey, GetPort());
    IniFile.WriteString(section, InputCodePageKey, GetInputCodePage());
    IniFile.WriteString(section, OutputCodePageKey, GetOutputCodePage());
}

// Each read passes the control's present value as the default, so a missing key leaves that
// control as it was.
void TTCPIPParamsFrame::LoadFromIniFile(TIniFile &IniFile)
{
    const QString section = SectionName();
    SetAddress(IniFile.ReadString(section, AddressKey, GetAddress()));
    SetPort(IniFile.ReadInteger(section, PortKey, GetPort()));
    SetInputCodePage(IniFile.ReadString(section, InputCodePageKey, GetInputCodePage()));
    SetOutputCodePage(IniFile.ReadString(section, OutputCodePageKey, GetOutputCodePage()));
}

// Loads before showing, so that the panel appears with the stored values already in place.
void TTCPIPParamsFrame::Open()
{
    Load();
    show();
}

// Pattern is assigned before anything else, so the caller can name the subnet even when the
// returned list is empty.
QStringList TTCPIPParamsFrame::FindNeighbours(QString &Pattern)
{
    Pattern = SubnetPattern(FAddressSource ? FAddressSource() : GetLocalAddresses());
    const TNeighbourTableReader reader =
        FTableReader ? FTableReader : TNeighbourTableReader(ReadSystemNeighbourTable);
    QByteArray table;
    // Only a pattern with a place for the host number can be swept. Without one the table is read
    // once, just as the system holds it.
    if (Pattern.endsWith(QStringLiteral("%d"))) {
        std::unique_ptr<TNeighbourTrigger> trigger =
            FTriggerFactory ? FTriggerFactory() : std::make_unique<TSystemNeighbourTrigger>();
        SweepSubnet(Pattern, rstrSearchingNetworkDevices, linkframe::DetectorDialogs(), *trigger);
        // The answers to the last packets may still be on their way: the table is read once it is settled.
        TSteadySettleClock steady;
        // An injected clock is used in place of the local one, which only has to live until this
        // call returns.
        table = ReadSettledNeighbourTable(reader, FSettleClock ? *FSettleClock : steady);
    } else {
        table = reader();
    }
    return NeighbourAddresses(ParseNeighbourTable(table), MACPrefix());
}

void TTCPIPParamsFrame::Detect()
{
    // The guard is held until the method returns, so it covers the sweep as well as the probing.
    // If it is not obtained, nothing is touched.
    TBusyGuard guard;
    if (!guard)
        return;
    QString pattern;
    const QStringList addresses = FindNeighbours(pattern);
    if (addresses.isEmpty()) {
        ShowWarning(FormatMessage(rstrNoQuelmarDevicesInSubnetFound, {SubnetOfPattern(pattern)}));
        return;
    }
    bool found = false;
    {
        // The inner block ends the borrowing before DetectionDone runs. The detector is declared
        // after the link and so is destroyed first, while the link it was given still exists.
        linkframe::TBorrowedLink link;
        TFiscalPrinterDetector detector(link.Link(), linkframe::DetectorDialogs());
        detector.SetPC2(FPC2);
        detector.IPAddresses() = addresses;
        // GetPort would not do here, since it returns 0 both for the text 0 and for no number.
        // Parsed this way, an empty edit makes the detector try 6001.
        bool isNumber = false;
        const int port = EditTCPIPPort->text().toInt(&isNumber, 10);
        detector.TCPIPPorts() = {isNumber ? port : DefaultPort};
        found = detector.Execute();
        if (found) {
            // The edits are filled before Save because SaveToIniFile reads them.
            SetAddress(detector.IPAddress());
            SetPort(detector.TCPIPPort());
            Save();
        }
    }
    // Reached for a hit and for a miss of the probe, but not when the guard was refused or no
    // address was found.
    DetectionDone(found);
}

// The sender is ignored: the theme is read from the panel itself, so the constructor's direct call
// and a later change give the same result.
void TTCPIPParamsFrame::TCPIPParamsBackgroundThemeChange(QObject *)
{
    const TQLMColorTheme theme = TCPIPParamsBackground->Theme();
    QLMImageTCPIPParamsClose->ChangeColor(linkframe::ImageColorFrom(theme), linkframe::ImageColorTo(theme));
}
