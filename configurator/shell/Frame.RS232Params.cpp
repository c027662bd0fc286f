/*
 * Fills and reads the combo boxes of the serial link panel, which hold the current choice
 * themselves: the class stores no second copy of the port or speed. The getters and setters
 * translate between box texts and plain values, and the INI methods go through them. Open
 * refreshes the port list before it loads the settings, because a stored port is picked from that
 * list. Detect hands the texts of the port and speed lists to the detector and selects what it
 * found.
 */
#include "Frame.RS232Params.h"

#include "Common.h"
#include "Communication.h"
#include "FiscalPrinter.Detector.h"
#include "Form.Main.Busy.h"
#include "Form.Main.h"

QString rstrSerialPortAccessDenied = QStringLiteral(
    "Port jest używany przez inny program albo brak uprawnień (użytkownik musi należeć do grupy dialout).");

namespace {

const QString PortKey = QStringLiteral("RS232Port");
const QString SpeedKey = QStringLiteral("RS232Speed");
const QString InputCodePageKey = QStringLiteral("RS232InputCodePage");
const QString OutputCodePageKey = QStringLiteral("RS232OutputCodePage");

// The texts double as data: GetSpeed parses them and SetSpeed rebuilds them. A new entry must keep
// the same form, with one space before the last three digits and " bps" at the end.
QStringList SpeedItems()
{
    return {QStringLiteral("115 200 bps"), QStringLiteral("57 600 bps"), QStringLiteral("38 400 bps"),
            QStringLiteral("19 200 bps"),  QStringLiteral("9 600 bps"),  QStringLiteral("4 800 bps"),
            QStringLiteral("2 400 bps"),   QStringLiteral("1 200 bps")};
}

QStringList ItemsOf(const QComboBox *ComboBox)
{
    QStringList items;
    for (int i = 0; i < ComboBox->count(); ++i)
        items.append(ComboBox->itemText(i));
    return items;
}

} // namespace

TRS232ParamsFrame::TRS232ParamsFrame(QWidget *Owner)
    : TLinkParamsFrame(Owner, &rstrNoQLMSerialProtocolDetected)
{
    using namespace linkframe;
    setObjectName(QStringLiteral("RS232ParamsFrame"));
    RS232ParamsBackground = AddBackground(this, QStringLiteral("RS232ParamsBackground"));
    RS232ParamsCaption = AddCaption(RS232ParamsBackground, QStringLiteral("RS232ParamsCaption"),
                                    QStringLiteral("USB / BT / RS232"));
    QLMButtonRS232ParamsClose =
        AddCloseButton(RS232ParamsBackground, QStringLiteral("QLMButtonRS232ParamsClose"),
                       QStringLiteral("QLMImageRS232ParamsClose"), QLMImageRS232ParamsClose);
    ComboBoxRS232PortBackground = AddComboBox(RS232ParamsBackground, QStringLiteral("ComboBoxRS232Port"),
                                              QStringLiteral("Port w komputerze"), 0, {}, ComboBoxRS232Port);
    ComboBoxRS232SpeedBackground =
        AddComboBox(RS232ParamsBackground, QStringLiteral("ComboBoxRS232Speed"),
                    QStringLiteral("Prędkość transmisji"), 1, SpeedItems(), ComboBoxRS232Speed);
    ComboBoxRS232InputCodePageBackground = AddComboBox(
        RS232ParamsBackground, QStringLiteral("ComboBoxRS232InputCodePage"),
        QStringLiteral("Odczyt z drukarki w standardzie"), 2, CodePageItems(), ComboBoxRS232InputCodePage);
    ComboBoxRS232OutputCodePageBackground = AddComboBox(
        RS232ParamsBackground, QStringLiteral("ComboBoxRS232OutputCodePage"),
        QStringLiteral("Zapis do drukarki w standardzie"), 3, CodePageItems(), ComboBoxRS232OutputCodePage);
    QLMButtonRS232ParamsSave = AddButton(RS232ParamsBackground, QStringLiteral("QLMButtonRS232ParamsSave"),
                                         QStringLiteral("ZAPISZ"), false);
    QLMButtonRS232ParamsConnect = AddButton(
        RS232ParamsBackground, QStringLiteral("QLMButtonRS232ParamsConnect"), QStringLiteral("POŁĄCZ"), true);

    // These two pointers come from the base class, which does not know this panel's own box names.
    // They can be set only once AddComboBox has created the boxes.
    FInputCodePage = ComboBoxRS232InputCodePage;
    FOutputCodePage = ComboBoxRS232OutputCodePage;
    // The port box is still empty here; RefreshPorts adjusts it again once it has items.
    for (TQLMComboBoxBackground *background :
         {ComboBoxRS232PortBackground, ComboBoxRS232SpeedBackground, ComboBoxRS232InputCodePageBackground,
          ComboBoxRS232OutputCodePageBackground})
        AdjustItems(background);

    connect(QLMButtonRS232ParamsSave, &QAbstractButton::clicked, this,
            [this] { QLMButtonRS232ParamsSaveClick(); });
    connect(QLMButtonRS232ParamsConnect, &QAbstractButton::clicked, this,
            [this] { QLMButtonRS232ParamsConnectClick(); });
    connect(QLMButtonRS232ParamsClose, &QAbstractButton::clicked, this,
            [this] { QLMButtonRS232ParamsCloseClick(); });
    RS232ParamsBackground->SetOnThemeChange(
        [this](QObject *sender) { RS232ParamsBackgroundThemeChange(sender); });
    // Applied once by hand, so the images match the theme the panel starts with instead of waiting
    // for a change.
    RS232ParamsBackgroundThemeChange(RS232ParamsBackground);
}

QString TRS232ParamsFrame::GetPort() const
{
    return linkframe::SelectedItem(ComboBoxRS232Port);
}

void TRS232ParamsFrame::SetPort(const QString &Value)
{
    linkframe::SelectItem(ComboBoxRS232Port, Value);
}

int TRS232ParamsFrame::GetSpeed() const
{
    QString text = linkframe::SelectedItem(ComboBoxRS232Speed);
    if (text.isEmpty())
        return 0;
    // "115 200 bps" loses its spaces and becomes "115200bps", then loses the three letters of the
    // unit, which leaves 115200. Text that is not a number gives 0, the same value as no
    // selection.
    text.remove(u' ');
    text.chop(3);
    return text.toInt();
}

// Rebuilds the list text from the number: 9600 becomes "9 600 bps" and 115200 becomes "115 200
// bps". Only one space is inserted, which is enough for the entries of SpeedItems.
void TRS232ParamsFrame::SetSpeed(int Value)
{
    QString digits = QString::number(Value);
    // Without the sign, the size below counts digits only.
    digits.remove(u'-');
    if (digits.size() > 3)
        digits.insert(digits.size() - 3, u' ');
    linkframe::SelectItem(ComboBoxRS232Speed, digits + QStringLiteral(" bps"));
}

void TRS232ParamsFrame::SaveToIniFile(TIniFile &IniFile)
{
    const QString section = SectionName();
    IniFile.WriteString(section, PortKey, GetPort());
    IniFile.WriteInteger(section, SpeedKey, GetSpeed());
    IniFile.WriteString(section, InputCodePageKey, GetInputCodePage());
    IniFile.WriteString(section, OutputCodePageKey, GetOutputCodePage());
}

// Each current selection is passed as the default, so a key absent from the section stands for
// what the panel already shows.
void TRS232ParamsFrame::LoadFromIniFile(TIniFile &IniFile)
{
    const QString section = SectionName();
    SetPort(IniFile.ReadString(section, PortKey, GetPort()));
    SetSpeed(IniFile.ReadInteger(section, SpeedKey, GetSpeed()));
    SetInputCodePage(IniFile.ReadString(section, InputCodePageKey, GetInputCodePage()));
    SetOutputCodePage(IniFile.ReadString(section, OutputCodePageKey, GetOutputCodePage()));
}

void TRS232ParamsFrame::RefreshPorts()
{
    QStringList ports;
    if (FPortSource)
        ports = FPortSource();
    else
        GetSystemSerialPorts(ports);
    // The chosen port stays chosen while it is still there.
    const QString current = GetPort();
    // Clearing and refilling would otherwise emit index changes for a choice that is only being
    // restored. The port had to be read first, since clear() drops the selection.
    const QSignalBlocker blocker(ComboBoxRS232Port);
    ComboBoxRS232Port->clear();
    ComboBoxRS232Port->addItems(ports);
    SetPort(current);
    linkframe::AdjustItems(ComboBoxRS232PortBackground);
}

void TRS232ParamsFrame::Open()
{
    RefreshPorts();
    // LoadFromIniFile takes the current selection as its default, so the first port stands in when
    // the file names none. With an empty list, -1 means no selection.
    ComboBoxRS232Port->setCurrentIndex(ComboBoxRS232Port->count() > 0 ? 0 : -1);
    Load();
    show();
}

void TRS232ParamsFrame::Detect()
{
    // When the guard tests false, the method ends before the ports or the link are touched.
    TBusyGuard guard;
    if (!guard)
        return;
    RefreshPorts();
    bool found = false;
    {
        // The inner block gives the link back before DetectionDone runs. The detector is declared
        // after the link it uses and is therefore destroyed before it.
        linkframe::TBorrowedLink link;
        TFiscalPrinterDetector detector(link.Link(), linkframe::DetectorDialogs());
        detector.SetPC2(FPC2);
        detector.Ports() = ItemsOf(ComboBoxRS232Port);
        detector.Speeds() = ItemsOf(ComboBoxRS232Speed);
        found = detector.Execute();
        if (found) {
            SetPort(detector.Port());
            // The speed comes back as text, so it is selected directly and does not pass through
            // SetSpeed, which expects a number.
            linkframe::SelectItem(ComboBoxRS232Speed, detector.Speed());
        }
    }
    // Called on success and failure alike; after a success the boxes already show the port and
    // speed found.
    DetectionDone(found);
}

void TRS232ParamsFrame::RS232ParamsBackgroundThemeChange(QObject *)
{
    const TQLMColorTheme theme = RS232ParamsBackground->Theme();
    RecolorQLMImages(RS232ParamsBackground, linkframe::ImageColorFrom(theme), linkframe::ImageColorTo(theme));
}
