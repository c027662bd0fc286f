/*
 * Shows the detailed state of a fiscal printer on three pages of labelled rows, with buttons for a
 * locked-articles report, a table of line widths and a jump to the parameters page. The
 * constructor builds the rows empty; four setters then each take one record, keep its pointer and
 * write its values into the rows as text. SetParameters also reads the device record, so
 * SetDeviceInfo has to run before it for the rows that need both. Free functions turn raw
 * parameter values into row texts, and a value that is not known becomes an empty row.
 */
#include "Frame.MoreDeviceInfo.h"

#include "Common.Conversions.h"
#include "Common.h"
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "Device.Info.h"
#include "FiscalPrinter.EReceipSettings.h"
#include "FiscalPrinter.LockedArticlesReport.Writer.h"
#include "FiscalPrinter.NetworkInterfaces.h"
#include "FiscalPrinter.Parameters.h"
#include "Form.Main.Busy.h"
#include "Form.Main.Dialog.h"
#include "Form.Main.h"
#include "Frame.LinkParams.h"
#include "Frame.Main.h"
#include "Frame.Parameters.h"
#include "QLM.Controls.Frames.h"
#include "SVGImages.SVGTexts.h"
#include "Translation.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

QString rstrChannelInactive = QStringLiteral("Nieaktywny");
// ChannelText puts the port number in place of %d, so any wording of this text has to keep that
// marker.
QString rstrDevicePort = QStringLiteral("COM%d drukarki");
QString rstrSwitchedOff = QStringLiteral("Wyłączone");
QString rstrSwitchedOn = QStringLiteral("Włączone");
// The blanks at both ends are part of the text: it is joined directly between the report mode and
// the hour.
QString rstrAutomaticDailyReportHour = QStringLiteral(" o godzinie ");

namespace {

// Shared by the rows, the e-documents subheading and the power headings, so that they line up; a
// row button is made two pixels lower.
constexpr int RowHeight = 28;
constexpr int RowButtonWidth = 150;
constexpr int IconSize = 28;
// Has to equal the number of MakePage calls in the constructor. ShowPage limits its index by it
// and UpdateNavigation uses it to find the last page.
constexpr int PageCount = 3;
// The least width of the stacked pages. In a narrower window the scroll area scrolls sideways
// instead of squeezing the two columns.
constexpr int PagesDesignWidth = 1000;
// Used twice: as the label width of the power rows and as the left margin of the charger heading,
// which keeps the heading above its values.
constexpr int PowerLabelWidth = 200;
// The pop-up's table: a header of two lines and six rows of the grid's row height.
constexpr int GridHeight = 50 + 6 * 40 + 2;
// The widest the pop-up gets; PlacePopup makes it narrower in a small window. The grid takes 24
// pixels less on either side, which gives 940 - 48 = 892.
constexpr int PopupDesignWidth = 940;
// The power-off voltage a device reports when it has no accumulator.
constexpr qint32 NoAccumulatorVoltage = 655350;
// Parameter 1 at this value: the display never dims on battery.
constexpr int DisplayNeverDims = 999;
// Joins a one-letter word to the word after it in two section titles.
const QChar NoBreakSpace(0x00A0);

// ---- Port kinds ----

// One model of the port-kind table: the word its name contains and the kind of each COM port 0 to 15
// (R RS232, B BT, U USB, T TCP, - none). The models are tested in this order.
struct TPortKinds {
    // Written in capitals, because PortKindText turns the model name into capitals before it
    // searches for this word.
    const char *Word;
    // Exactly 16 characters, one for each port. PortKindText checks the port against 16 and not
    // against the length of the string, so a shorter string would be read past its end.
    const char *Kinds;
};
// The first model whose word is found decides. If a new word contains another one, or can occur in
// the same name, the more specific entry has to stand first. The empty comments inside the braces
// only pad the strings, so that their characters stand under the port digits.
constexpr TPortKinds PortKindTable[] = {
    //                 port 0123456789012345
    {"SKUA", /*     */ "-RBUUTTTTUUU----"}, {"VIREO", /*    */ "-RRBUUTTUU------"},
    {"DUNLIN", /*   */ "-RBUUTTUUU------"}, {"CURLEW", /*   */ "-RBUUTTUUU------"},
    {"EIDER O", /*  */ "-RRUUTT---------"}, {"EIDER II", /* */ "-RRUUBTTTTUU----"},
};

// ---- Values of the records ----

bool Known(const QString &Value)
{
    return Value != DEVICE_INFO_DEFAULT_STRING;
}

// Turns the record's default text into an empty one, so that a row stays blank instead of showing
// the placeholder. It serves the MAC address, the protected memory label, the device name and the
// unique number.
QString Shown(const QString &Value)
{
    return Known(Value) ? Value : QString();
}

// A decimal integer, as the run-time library reads one: blanks around it allowed, nothing else.
int StrToInt(const QString &Text)
{
    // The flag is needed because toInt also returns 0 for text it cannot read. With base 10 given,
    // " 12 " is read as 12, while "12a", "0x10" and an empty text end in the exception.
    bool ok = false;
    const QString trimmed = Text.trimmed();
    const int value = trimmed.toInt(&ok, 10);
    if (!ok) {
        // A copy, because replace changes the string it is called on; the shared message would
        // otherwise lose its %s at the first error. The message quotes the text as it came, with
        // its blanks.
        QString message = rstrInvalidInteger;
        throw EConvertError(message.replace(QStringLiteral("%s"), Text));
    }
    return value;
}

const TFiscalPrinterParam *ParameterOf(const TFiscalPrinterParams &Parameters, int Number)
{
    // The helpers below test the result for null, which is how a device without this parameter
    // gets an empty row instead of a crash.
    return Parameters.GetByIndex(Number);
}

// The raw value of a parameter; empty when the list lacks it.
QString ValueOf(const TFiscalPrinterParams &Parameters, int Number)
{
    // Comparisons in this page use this raw value, such as "0" or "1", and not the readable text
    // from TextOf, whose wording is meant for the user.
    const TFiscalPrinterParam *param = ParameterOf(Parameters, Number);
    return param ? param->Value() : QString();
}

// The value as the user reads it; empty when the list lacks it.
QString TextOf(const TFiscalPrinterParams &Parameters, int Number)
{
    const TFiscalPrinterParam *param = ParameterOf(Parameters, Number);
    return param ? param->ToString() : QString();
}

// The value read as an integer; nothing for a missing parameter or an empty value, the conversion error for
// any other text.
std::optional<int> IntegerOf(const TFiscalPrinterParams &Parameters, int Number)
{
    // A missing parameter and an empty value both arrive here as empty text, so one test covers
    // the two. Without it StrToInt would throw for a parameter the device simply does not have.
    const QString value = ValueOf(Parameters, Number);
    if (value.isEmpty())
        return std::nullopt;
    return StrToInt(value);
}

QString Upper(const QString &Text)
{
    return Text.toUpper();
}

// The pattern is taken by value, so that replace works on a copy and the caller's text keeps its
// %s.
QString Formatted(QString Pattern, const QString &Value)
{
    return Pattern.replace(QStringLiteral("%s"), Value);
}

// The separator differs by use: a blank for counts and memory sizes, a comma for the voltages. The
// unit is added as it is, so it has to bring its own leading blank, as in " V".
QString Grouped(qint32 Value, QChar Separator, const QString &Unit)
{
    return TConverter::IntToStrSep(Value, Separator) + Unit;
}

QString SwitchText(bool On)
{
    return On ? rstrSwitchedOn : rstrSwitchedOff;
}

// The charger and battery cells of a sleep or power-off row: 0 off in both, 1 on in both, 2 off on the
// charger and on on battery; nothing for other values.
std::optional<std::pair<QString, QString>> PowerCells(int Value)
{
    switch (Value) {
    case 0:
        return std::make_pair(SwitchText(false), SwitchText(false));
    case 1:
        return std::make_pair(SwitchText(true), SwitchText(true));
    case 2:
        return std::make_pair(SwitchText(false), SwitchText(true));
    // For a value such as 3 there is no pair, and SetParameters then leaves both cells empty, as
    // it cleared them at its start.
    default:
        return std::nullopt;
    }
}

// ---- Building ----

TQLMParameter *MakeRow(QWidget *Parent, const QString &Name, const QString &Label, int LabelWidth)
{
    // The parent owns the row. It is created without a place in any layout; the TSection methods
    // add it to one.
    auto *row = new TQLMParameter(Parent);
    row->setObjectName(Name);
    row->SetLabelText(Label);
    row->SetLabelWidth(LabelWidth);
    row->setFixedHeight(RowHeight);
    // The value is the device's: the translator leaves it.
    SetHoldsUserData(row);
    return row;
}

TQLMLabel *MakeLabel(QWidget *Parent, const QString &Name, const QString &Text, int Size, bool Bold)
{
    auto *label = new TQLMLabel(Parent);
    label->setObjectName(Name);
    label->SetColorType(QLMWhiteOrBlue);
    label->setFont(QLMFont(Size, Bold));
    label->SetText(Text);
    return label;
}

TQLMButton *MakeRowButton(QWidget *Parent, const QString &Name, const QString &Text)
{
    TQLMButton *button = qlmpage::MakeButton(Parent, Name, Text, RowButtonWidth);
    // Fixes the height as well as the width, so that a button does not make its line taller than
    // the plain rows: 28 - 2 = 26 pixels.
    button->setFixedSize(RowButtonWidth, RowHeight - 2);
    return button;
}

// One section: a panel with its icon and title above its rows, added to a column of a page.
class TSection {
public:
    // The column has to be the layout of a widget already, since that widget becomes the panel's
    // parent. The section object is only a builder on the stack: the panel, the rows and the icon
    // belong to their Qt parents and stay when it goes out of scope. Image is handed back through
    // the reference, so that the frame can find the icon later.
    TSection(QVBoxLayout *Column, const QString &Name, const QString &Title, int LabelWidth,
             TQLMImage *&Image)
        : FLabelWidth(LabelWidth)
    {
        FPanel = new TQLMPanel(Column->parentWidget());
        FPanel->setObjectName(Name);
        FPanel->SetColorType(QLMPanelColors);
        FPanel->setAccessibleName(Title);
        FRows = new QVBoxLayout(FPanel);
        FRows->setContentsMargins(12, 10, 12, 12);
        FRows->setSpacing(4);
        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        Image = new TQLMImage(FPanel);
        // Cuts the first eight characters off the panel's name and puts another prefix there:
        // QLMPanelSecurity gives QLMImageSecurity. The cut goes by length alone, so a section name
        // has to begin with QLMPanel.
        Image->setObjectName(QStringLiteral("QLMImage") + Name.mid(QStringLiteral("QLMPanel").size()));
        Image->setFixedSize(IconSize, IconSize);
        head->addWidget(Image);
        // The stretch of 1 gives the title the rest of the line, so that the icon stays at the
        // left edge.
        head->addWidget(MakeLabel(FPanel, Name + QStringLiteral("Title"), Title, 15, true), 1);
        FRows->addLayout(head);
        FRows->addSpacing(4);
        Column->addWidget(FPanel);
    }

    TQLMPanel *Panel() const { return FPanel; }

    // Rows appear in the order of these calls, which makes the order of the constructor's
    // statements the order on the page.
    TQLMParameter *Row(const QString &Name, const QString &Label)
    {
        TQLMParameter *row = MakeRow(FPanel, Name, Label, FLabelWidth);
        FRows->addWidget(row);
        return row;
    }

    // A row with a button at its right end.
    TQLMParameter *RowWithButton(const QString &Name, const QString &Label, TQLMButton *&Button,
                                 const QString &ButtonName, const QString &ButtonText)
    {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        TQLMParameter *row = MakeRow(FPanel, Name, Label, FLabelWidth);
        Button = MakeRowButton(FPanel, ButtonName, ButtonText);
        // The row takes the width that is left and the button keeps its fixed size, so the buttons
        // of a section stand in line at the right edge.
        line->addWidget(row, 1);
        line->addWidget(Button);
        FRows->addLayout(line);
        return row;
    }

    // A row of a label and two values: the first in the row, the second in a row of its own beside it.
    TQLMParameter *TwoColumnRow(const QString &Name, const QString &Label, TQLMParameter *&Second)
    {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        TQLMParameter *row = MakeRow(FPanel, Name, Label, FLabelWidth);
        // The second value is a whole row with an empty label of width 0. Its name is the first
        // row's name with Battery added, so QLMParameterAutoSleep is joined by
        // QLMParameterAutoSleepBattery.
        Second = MakeRow(FPanel, Name + QStringLiteral("Battery"), QString(), 0);
        // The shares of 2 to 1 have to match those of the two headings above the power rows;
        // otherwise the headings would no longer stand over their columns.
        line->addWidget(row, 2);
        line->addWidget(Second, 1);
        FRows->addLayout(line);
        return row;
    }

    void Add(QWidget *Widget) { FRows->addWidget(Widget); }
    void Add(QLayout *Layout) { FRows->addLayout(Layout); }

private:
    TQLMPanel *FPanel;
    QVBoxLayout *FRows;
    int FLabelWidth;
};

// The bar gets only its lower limit here; ShowUsage sets the upper one when a capacity is known.
// The bar is not placed in a layout, so the caller has to pass it to TSection::Add.
TQLMProgressBar *MakeUsageBar(QWidget *Parent, const QString &Name)
{
    auto *bar = new TQLMProgressBar(Parent);
    bar->setObjectName(Name);
    bar->setFixedHeight(30);
    bar->SetMin(0);
    return bar;
}

// A page of the tab control: columns side by side, each a stack of sections.
QWidget *MakePage(QStackedWidget *Pages, const QString &Name, QVBoxLayout *&Left, QVBoxLayout *&Right)
{
    auto *page = new QWidget(Pages);
    page->setObjectName(Name);
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(16, 12, 16, 0);
    columns->setSpacing(16);
    // Loops over the addresses of the two reference parameters, so that assigning through the
    // pointer sets the caller's variables. Both holders get a stretch of 1 and so the same share
    // of the width.
    for (QVBoxLayout **column : {&Left, &Right}) {
        auto *holder = new QWidget(page);
        *column = new QVBoxLayout(holder);
        (*column)->setContentsMargins(0, 0, 0, 0);
        (*column)->setSpacing(12);
        columns->addWidget(holder, 1);
    }
    // The stack orders pages by insertion, so the order of the MakePage calls sets the indexes
    // that ShowPage uses.
    Pages->addWidget(page);
    return page;
}

// The stretch takes the free height below the last section and keeps the sections at the top at
// their natural height. It has to be added after the last section of a page and before the next
// MakePage call, which makes Left and Right point to new columns.
void EndColumns(QVBoxLayout *Left, QVBoxLayout *Right)
{
    Left->addStretch(1);
    Right->addStretch(1);
}

// The fixed table of the printing-device pop-up: characters per line by model and font.
const char16_t *const PrintingDeviceColumns[] = {
    u"Model drukarki fiskalnej", u"57 mm czcionka zwykła",      u"57 mm czcionka niefiskalna mała",
    u"80 mm czcionka zwykła",    u"80 mm czcionka powiększona", u"80 mm czcionka niefiskalna mała",
};
// The cells follow the order of PrintingDeviceColumns. The constructor's table size and loops use
// 6 for rows and columns, and GridHeight counts six rows, so a new model needs a change in each of
// these places.
const char16_t *const PrintingDeviceRows[][6] = {
    {u"SKUA Online", u"42", u"54", u"—", u"—", u"—"},
    {u"VIREO Online", u"42", u"54", u"—", u"—", u"—"},
    {u"CURLEW", u"44", u"57", u"64", u"44", u"82"},
    {u"DUNLIN", u"44", u"54", u"64", u"44", u"82"},
    {u"EIDER Online", u"44", u"54", u"64", u"44", u"82"},
    {u"EIDER II Online", u"44", u"54", u"64", u"44", u"82"},
};

} // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares a global function and does
// not work inside a namespace.
static void InitMoreDeviceInfoIcons()
{
    // The icons live in a static library; without this call the linker may drop them.
    Q_INIT_RESOURCE(MoreDeviceInfoIcons);
}

// ---------------------------------------------------------------------------------------------------------
// Rules of the rows

QString PortKindText(const QString &Model, int Port, const QString &TCPPort)
{
    // Makes the search ignore case. For a name with SKUA, port 2 has the kind B and gives " (BT)";
    // port 5 has the kind T and gives " (TCP PORT: 6001)" when TCPPort is "6001".
    const QString model = Upper(Model);
    for (const TPortKinds &kinds : PortKindTable) {
        if (!model.contains(QLatin1String(kinds.Word)))
            continue;
        // A port outside 0 to 15 is treated like a port without a kind, so the string is not read
        // beyond its 16 characters.
        const char kind = Port >= 0 && Port < 16 ? kinds.Kinds[Port] : '-';
        switch (kind) {
        case 'R':
            return QStringLiteral(" (RS232)");
        case 'B':
            return QStringLiteral(" (BT)");
        case 'U':
            return QStringLiteral(" (USB)");
        case 'T':
            return Formatted(QStringLiteral(" (TCP PORT: %s)"), TCPPort);
        // Ends the search with an empty text. The model was found, so the later models are not
        // tried for a port that has no kind here.
        default:
            return QString();
        }
    }
    // Reached when no word of the table occurs in the model, which includes an empty name. The
    // channel text then shows the port without its kind.
    return QString();
}

QString ChannelText(const TFiscalPrinterParams &Parameters, int Connection, int TCPPortParameter,
                    const QString &Model)
{
    // Entry n of PORT_INDEX is the number of the parameter that holds the use of port COMn. The
    // loop starts at 1, so entry 0 is left out, and the lowest port with the wanted value wins if
    // several have it.
    for (int n = 1; n < int(PORT_INDEX.size()); ++n) {
        const std::optional<int> value = IntegerOf(Parameters, PORT_INDEX[n]);
        // With Connection 1 and a SKUA model, a value of 1 at port 2 gives "COM2 drukarki (BT)".
        // The pattern is copied before the number goes in, because replace would otherwise change
        // the shared text for later calls.
        if (value && *value == Connection)
            return QString(rstrDevicePort).replace(QStringLiteral("%d"), QString::number(n)) +
                   PortKindText(Model, n, TextOf(Parameters, TCPPortParameter));
    }
    // Not an error: no port is assigned to this connection, or the list lacks the port parameters.
    return rstrChannelInactive;
}

QString CharactersInLineText(const QString &DeviceName, const QString &Width, const QString &Font)
{
    // These two models have a fixed line length, so the name is tested first and Width and Font
    // are not looked at for them.
    const QString name = Upper(DeviceName);
    if (name.contains(QStringLiteral("VIREO")) || name.contains(QStringLiteral("SKUA")))
        return QStringLiteral("42");
    // Width and Font are the raw parameter values. With font "0", the width "0" gives 44
    // characters and another width gives 64; with font "1" the result is 44 whatever the width is.
    if (Font == QStringLiteral("0"))
        return Width != QStringLiteral("0") ? QStringLiteral("64") : QStringLiteral("44");
    if (Font == QStringLiteral("1"))
        return QStringLiteral("44");
    // An unknown font, or none, leaves the row empty instead of showing a guessed number.
    return QString();
}

QString ReportedUniqueNumber(const QString &UniqueNumber, const QString &Cut)
{
    // Without the parameter the number is shown whole. The test also keeps the empty text away
    // from StrToInt, which would throw.
    if (Cut.isEmpty())
        return UniqueNumber;
    // For the number ABC1234567890 the choice 0 keeps all 13 characters, 1 gives ABC12345678 and 2
    // gives BC12345678, the same text without its first character. A number shorter than the cut
    // is left as it is, and text that is not an integer throws the conversion error.
    switch (StrToInt(Cut)) {
    case 0:
        return UniqueNumber.left(13);
    case 1:
        return UniqueNumber.left(11);
    case 2:
        return UniqueNumber.left(11).mid(1);
    default:
        return UniqueNumber;
    }
}

QString UsagePercentText(qint64 Part, qint64 Whole)
{
    // Two negative numbers mean that neither value is known. A whole of 0 is caught here too, as
    // the division below has no usable result for it.
    if ((Part < 0 && Whole < 0) || Whole == 0)
        return QString();
    // Multiplies in floating point, so large sizes cannot overflow. In the default rounding mode
    // nearbyint rounds halves to the even number: 1 of 8 is 12.5 and gives 12%, while 3 of 8 is
    // 37.5 and gives 38%.
    const double percent = std::nearbyint(double(Part) * 100.0 / double(Whole));
    return QString::number(qint64(percent)) + QLatin1Char('%');
}

// ---------------------------------------------------------------------------------------------------------
// Creation

TMoreDeviceInfoFrame::TMoreDeviceInfoFrame(QWidget *AOwner) : QWidget(AOwner)
{
    // Builds everything once, in an order that the last steps depend on: the pages, the buttons
    // and the pop-up first, then the connections, then the colours of the current theme, and the
    // first page at the end. BackgroundThemeChange needs the scroll area and the grid, and
    // ShowPage needs the stack and both navigation buttons.
    setObjectName(QStringLiteral("MoreDeviceInfoFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Background = new TQLMBackground(this);
    Background->setObjectName(QStringLiteral("MoreDeviceInfoBackground"));
    outer->addWidget(Background);
    auto *layout = new QVBoxLayout(Background);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(8);

    // The pages are laid out for the window's design size; a smaller window scrolls them, and the buttons
    // below stay in view.
    PagesScroll = new QScrollArea(Background);
    PagesScroll->setObjectName(QStringLiteral("PagesScroll"));
    PagesScroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself out of the tab order, so that the keyboard goes to the buttons.
    PagesScroll->setFocusPolicy(Qt::NoFocus);
    // Lets the pages grow with the window. Below their least width they keep that width and are
    // scrolled.
    PagesScroll->setWidgetResizable(true);
    PagesScroll->viewport()->setAutoFillBackground(false);
    // Created without a parent, because setWidget further down hands it over to the scroll area.
    MainTabControl = new QStackedWidget;
    MainTabControl->setObjectName(QStringLiteral("MainTabControl"));
    MainTabControl->setMinimumWidth(PagesDesignWidth);
    // From here on the scroll area owns the stack. The call also switches on the automatic filling
    // of its background, so the line that turns it off has to come after it.
    PagesScroll->setWidget(MainTabControl);
    // The area fills the widget it scrolls; the page's themed background shows through instead.
    MainTabControl->setAutoFillBackground(false);
    layout->addWidget(PagesScroll, 1);

    // Reused for the three pages: MakePage overwrites both pointers, so a section has to be added
    // before the next page is made.
    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;

    // ---- Page 1 ----
    TabItemPage1 = MakePage(MainTabControl, QStringLiteral("TabItemPage1"), left, right);
    {
        // The section is built in a block of its own, so that the short name s can be used again
        // for the next one and a row cannot be added to the wrong section.
        TSection s(left, QStringLiteral("QLMPanelCommunicationParameters"),
                   QStringLiteral("PARAMETRY TRANSMISJI"), 230, QLMImageCommunicationParameters);
        QLMParameterPC = s.Row(QStringLiteral("QLMParameterPC"), QStringLiteral("Kanał komuniacyjny PC:"));
        QLMParameterPC2 =
            s.Row(QStringLiteral("QLMParameterPC2"), QStringLiteral("Kanał komunikacyjny PC2:"));
        QLMParameterProtocol =
            s.Row(QStringLiteral("QLMParameterProtocol"), QStringLiteral("Protokół komunikacyjny:"));
        QLMParameterQuelApi = s.Row(QStringLiteral("QLMParameterQuelApi"), QStringLiteral("Quel API:"));
        QLMParameterWLAN = s.Row(QStringLiteral("QLMParameterWLAN"), QStringLiteral("WLAN:"));
        QLMParameterAPSSID = s.Row(QStringLiteral("QLMParameterAPSSID"), QStringLiteral("AP SSID:"));
        QLMParameterMAC = s.Row(QStringLiteral("QLMParameterMAC"), QStringLiteral("MAC:"));
        QLMParameterIP = s.Row(QStringLiteral("QLMParameterIP"), QStringLiteral("IP:"));
        QLMParameterPort = s.Row(QStringLiteral("QLMParameterPort"), QStringLiteral("PORT:"));
        QLMParameterBT = s.Row(QStringLiteral("QLMParameterBT"), QStringLiteral("BT:"));
        QLMParameterBTName = s.Row(QStringLiteral("QLMParameterBTName"), QStringLiteral("Nazwa BT:"));
        QLMParameterInternetForCRK =
            s.Row(QStringLiteral("QLMParameterInternetForCRK"), QStringLiteral("INTERNET dla CRK:"));
        QLMParameterCodePage =
            s.Row(QStringLiteral("QLMParameterCodePage"), QStringLiteral("Strona kodowa:"));
        QLMParameterCurrentIPAddress =
            s.Row(QStringLiteral("QLMParameterCurrentIPAddress"), QStringLiteral("Aktualny adres IP:"));
        QLMParameterIPAddressMode = s.Row(QStringLiteral("QLMParameterIPAddressMode"),
                                          QStringLiteral("Tryb ustawienia adresu sieciowego:"));
    }
    {
        TSection s(right, QStringLiteral("QLMPanelFiscalMemory"), QStringLiteral("PAMIĘĆ FISKALNA"), 250,
                   QLMImageFiscalMemory);
        QLMParameterNumbering =
            s.Row(QStringLiteral("QLMParameterNumbering"), QStringLiteral("Numeracja paragonów:"));
        QLMParameterDailyReportsLeft = s.Row(QStringLiteral("QLMParameterDailyReportsLeft"),
                                             QStringLiteral("Liczba pozostałych raportów dobowych:"));
        QLMParameterFiscalizationDate =
            s.Row(QStringLiteral("QLMParameterFiscalizationDate"), QStringLiteral("Data fiskalizacji:"));
        QLMParameterLastDailyReport = s.Row(QStringLiteral("QLMParameterLastDailyReport"),
                                            QStringLiteral("Numer ostatniego raportu dobowego:"));
        QLMParameterLastReceipt =
            s.Row(QStringLiteral("QLMParameterLastReceipt"), QStringLiteral("Numer ostatniego paragonu:"));
        QLMParameterLockedArticles = s.RowWithButton(
            QStringLiteral("QLMParameterLockedArticles"),
            QStringLiteral("Towary zablokowane (\"schodek podatkowy\"):"), QLMButtonPrintLockedArticlesReport,
            QStringLiteral("QLMButtonPrintLockedArticlesReport"), QStringLiteral("WYDRUK RAPORTU"));
        // Wider than the 250 of the section, because this label is longer than its neighbours. It
        // changes only this row.
        QLMParameterLockedArticles->SetLabelWidth(290);
        QLMParameterReadOnlyMode =
            s.Row(QStringLiteral("QLMParameterReadOnlyMode"), QStringLiteral("Tryb \"tylko odczyt\":"));
        QLMParameterFiscalMemoryUsage =
            s.Row(QStringLiteral("QLMParameterFiscalMemoryUsage"), QStringLiteral("Procent wykorzystania:"));
        // Made as a child of the section's panel first and then added below its rows; the
        // percentage row above it and this bar are filled together by ShowUsage.
        QLMProgressBarFiscalMemory = MakeUsageBar(s.Panel(), QStringLiteral("QLMProgressBarFiscalMemory"));
        s.Add(QLMProgressBarFiscalMemory);
    }
    {
        TSection s(right, QStringLiteral("QLMPanelPrintingDevice"), QStringLiteral("MECHANIZM DRUKUJĄCY"),
                   250, QLMImagePrintingDevice);
        QLMParameterPrintingWidth = s.Row(QStringLiteral("QLMParameterPrintingWidth"),
                                          QStringLiteral("Szerokość mechanizmu drukującego::"));
        QLMParameterCharactersInLine = s.RowWithButton(
            QStringLiteral("QLMParameterCharactersInLine"),
            QStringLiteral("Ilość dostępnych znaków w wierszu:"), QLMButtonPrintingDeviceProperties,
            QStringLiteral("QLMButtonPrintingDeviceProperties"), QStringLiteral("SZCZEGÓŁY"));
        QLMParameterPrintoutFont =
            s.Row(QStringLiteral("QLMParameterPrintoutFont"), QStringLiteral("Czcionka na wydruku:"));
        QLMParameterCutterMode =
            s.Row(QStringLiteral("QLMParameterCutterMode"), QStringLiteral("Tryb pracy obcinacza:"));
        QLMParameterPrintContrast =
            s.Row(QStringLiteral("QLMParameterPrintContrast"), QStringLiteral("Kontrast wydruku:"));
    }
    EndColumns(left, right);

    // ---- Page 2 ----
    TabItemPage2 = MakePage(MainTabControl, QStringLiteral("TabItemPage2"), left, right);
    {
        TSection s(left, QStringLiteral("QLMPanelProtectedMemory"), QStringLiteral("PAMIĘĆ CHRONIONA"), 250,
                   QLMImageProtectedMemory);
        QLMParameterProtectedMemoryLabel =
            s.Row(QStringLiteral("QLMParameterProtectedMemoryLabel"), QStringLiteral("Etykieta:"));
        QLMParameterProtectedMemoryCapacity = s.Row(QStringLiteral("QLMParameterProtectedMemoryCapacity"),
                                                    QStringLiteral("Pojemność pamięci chronionej:"));
        QLMParameterProtectedMemoryFree =
            s.Row(QStringLiteral("QLMParameterProtectedMemoryFree"), QStringLiteral("Wolne miejsce:"));
        QLMParameterProtectedMemoryUsage = s.Row(QStringLiteral("QLMParameterProtectedMemoryUsage"),
                                                 QStringLiteral("Procent wykorzystania:"));
        QLMProgressBarProtectedMemory =
            MakeUsageBar(s.Panel(), QStringLiteral("QLMProgressBarProtectedMemory"));
        s.Add(QLMProgressBarProtectedMemory);
    }
    {
        TSection s(left, QStringLiteral("QLMPanelEDocuments"), QStringLiteral("E-DOKUMENTY"), 250,
                   QLMImageEDocuments);
        QLMParameterEDocumentsProtocol =
            s.Row(QStringLiteral("QLMParameterEDocumentsProtocol"), QStringLiteral("Protokół:"));
        QLMLabelSentEDocuments = MakeLabel(s.Panel(), QStringLiteral("QLMLabelSentEDocuments"),
                                           QStringLiteral("Wysyłane e-Dokumenty"), 13, true);
        // Gives the subheading the height of a row, so that the spacing of the list below it does
        // not change.
        QLMLabelSentEDocuments->setFixedHeight(RowHeight);
        s.Add(QLMLabelSentEDocuments);
        QLMParameterEReceipt = s.Row(QStringLiteral("QLMParameterEReceipt"), QStringLiteral("Paragon:"));
        QLMParameterECancelledReceipt =
            s.Row(QStringLiteral("QLMParameterECancelledReceipt"), QStringLiteral("Paragon anulowany:"));
        QLMParameterEInvoice = s.Row(QStringLiteral("QLMParameterEInvoice"), QStringLiteral("Faktura:"));
        QLMParameterECancelledInvoice =
            s.Row(QStringLiteral("QLMParameterECancelledInvoice"), QStringLiteral("Faktura anulowana:"));
        QLMParameterENonFiscalPrintout =
            s.Row(QStringLiteral("QLMParameterENonFiscalPrintout"), QStringLiteral("Wydruk niefiskalny:"));
    }
    {
        TSection s(right, QStringLiteral("QLMPanelPaperConsumption"),
                   QStringLiteral("REDUKCJA ZUŻYCIA PAPIERU"), 280, QLMImagePaperConsumption);
        QLMParameterDailyReportPrintout = s.Row(QStringLiteral("QLMParameterDailyReportPrintout"),
                                                QStringLiteral("Wydruk papierowy raportu dobowego:"));
        QLMParameterCashierLoginPrintout = s.Row(QStringLiteral("QLMParameterCashierLoginPrintout"),
                                                 QStringLiteral("Wydruk logowania kasjera:"));
        QLMParameterPaperFeed =
            s.Row(QStringLiteral("QLMParameterPaperFeed"), QStringLiteral("Wysuw papieru po wydruku:"));
    }
    {
        TSection s(right, QStringLiteral("QLMPanelSecurity"),
                   QStringLiteral("KONTROLA DOSTĘPU I") + NoBreakSpace + QStringLiteral("OGRANICZENIA"), 280,
                   QLMImageSecurity);
        QLMParameterMenuAutoHide =
            s.Row(QStringLiteral("QLMParameterMenuAutoHide"), QStringLiteral("Autoukrywanie menu:"));
        QLMParameterMessagesAutoHide = s.Row(QStringLiteral("QLMParameterMessagesAutoHide"),
                                             QStringLiteral("Autoukrywanie komunikatów:"));
        QLMParameterConfigurationLock = s.Row(QStringLiteral("QLMParameterConfigurationLock"),
                                              QStringLiteral("Blokada zmiany konfiguracji z menu:"));
        QLMParameterDailyReportLock = s.Row(QStringLiteral("QLMParameterDailyReportLock"),
                                            QStringLiteral("Blokada raportu dobowego z menu:"));
    }
    EndColumns(left, right);

    // ---- Page 3 ----
    TabItemPage3 = MakePage(MainTabControl, QStringLiteral("TabItemPage3"), left, right);
    {
        TSection s(left, QStringLiteral("QLMPanelAutomatedOperations"),
                   QStringLiteral("OPERACJE AUTOMATYCZNE"), 240, QLMImageAutomatedOperations);
        QLMParameterAutomaticDailyReport = s.Row(QStringLiteral("QLMParameterAutomaticDailyReport"),
                                                 QStringLiteral("Automatyczny raport dobowy:"));
        QLMParameterAutomaticMonthlyReport = s.Row(QStringLiteral("QLMParameterAutomaticMonthlyReport"),
                                                   QStringLiteral("Automatyczny raport miesięczny:"));
    }
    {
        TSection s(left, QStringLiteral("QLMPanelDiagnostics"), QStringLiteral("DIAGNOSTYKA"), 240,
                   QLMImageDiagnostics);
        QLMParameterLoggedPorts =
            s.Row(QStringLiteral("QLMParameterLoggedPorts"), QStringLiteral("Wybrane porty:"));
        QLMParameterCommunicationMonitors = s.Row(QStringLiteral("QLMParameterCommunicationMonitors"),
                                                  QStringLiteral("Monitory komunikacji:"));
        QLMParameterWebServer = s.Row(QStringLiteral("QLMParameterWebServer"), QStringLiteral("Serwer www:"));
        QLMParameterWebServerPort =
            s.Row(QStringLiteral("QLMParameterWebServerPort"), QStringLiteral("Port:"));
        QLMParameterDiagnosticLogs =
            s.Row(QStringLiteral("QLMParameterDiagnosticLogs"), QStringLiteral("Logi diagnostyczne:"));
    }
    {
        TSection s(right, QStringLiteral("QLMPanelExternalSystemsData"),
                   QStringLiteral("DANE DLA ZEWNĘTRZNYCH SYSTEMÓW"), 240, QLMImageExternalSystemsData);
        QLMParameterPrintoutMonitor =
            s.Row(QStringLiteral("QLMParameterPrintoutMonitor"), QStringLiteral("Monitor wydruku:"));
        QLMParameterConfiguration =
            s.Row(QStringLiteral("QLMParameterConfiguration"), QStringLiteral("Konfiguracja:"));
        QLMParameterExternalCodePage =
            s.Row(QStringLiteral("QLMParameterExternalCodePage"), QStringLiteral("Strona kodowa:"));
        QLMParameterReportedName =
            s.Row(QStringLiteral("QLMParameterReportedName"), QStringLiteral("Nazwa odsyłana:"));
        QLMParameterReportedUniqueNumber = s.Row(QStringLiteral("QLMParameterReportedUniqueNumber"),
                                                 QStringLiteral("Nr unikatowy odsyłany:"));
    }
    {
        TSection s(right, QStringLiteral("QLMPanelPowerManagement"),
                   QStringLiteral("ZASILANIE I") + NoBreakSpace + QStringLiteral("ZARZĄDZANIE ENERGIĄ"),
                   PowerLabelWidth, QLMImagePowerManagement);
        QLMParameterPowerSupply =
            s.Row(QStringLiteral("QLMParameterPowerSupply"), QStringLiteral("Zasilacz:"));
        QLMParameterAccumulatorVoltage =
            s.Row(QStringLiteral("QLMParameterAccumulatorVoltage"), QStringLiteral("Napięcie akumulatora:"));
        QLMParameterBatteryVoltage =
            s.Row(QStringLiteral("QLMParameterBatteryVoltage"), QStringLiteral("Napięcie baterii:"));
        // The column headings stand over the value columns of the rows below.
        auto *headings = new QHBoxLayout;
        headings->setSpacing(0);
        QLMLabelWithCharger = MakeLabel(s.Panel(), QStringLiteral("QLMLabelWithCharger"),
                                        QStringLiteral("Przy pracy z zasilaczem"), 11, true);
        QLMLabelWithBattery = MakeLabel(s.Panel(), QStringLiteral("QLMLabelWithBattery"),
                                        QStringLiteral("Przy pracy z baterią"), 11, true);
        // The charger heading skips the label column and the gap before the values. The battery
        // heading needs the gap alone, as the second rows have a label of width 0.
        QLMLabelWithCharger->setContentsMargins(PowerLabelWidth + QLM_PARAMETER_VALUE_GAP, 0, 0, 0);
        QLMLabelWithBattery->setContentsMargins(QLM_PARAMETER_VALUE_GAP, 0, 0, 0);
        for (TQLMLabel *heading : {QLMLabelWithCharger, QLMLabelWithBattery})
            heading->setFixedHeight(RowHeight);
        // The same shares of 2 to 1 as in TwoColumnRow.
        headings->addWidget(QLMLabelWithCharger, 2);
        headings->addWidget(QLMLabelWithBattery, 1);
        s.Add(headings);
        QLMParameterAutoSleep =
            s.TwoColumnRow(QStringLiteral("QLMParameterAutoSleep"), QStringLiteral("Automatyczne uypianie:"),
                           QLMParameterAutoSleepBattery);
        QLMParameterAutoPowerOff =
            s.TwoColumnRow(QStringLiteral("QLMParameterAutoPowerOff"),
                           QStringLiteral("Automatyczne wyłączanie:"), QLMParameterAutoPowerOffBattery);
        QLMParameterDisplayDimming =
            s.TwoColumnRow(QStringLiteral("QLMParameterDisplayDimming"),
                           QStringLiteral("Wygaszanie wyświetlacza"), QLMParameterDisplayDimmingBattery);
    }
    EndColumns(left, right);

    // ---- Buttons ----
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(12);
    QLMButtonEditParameters = qlmpage::MakeButton(Background, QStringLiteral("QLMButtonEditParameters"),
                                                  QStringLiteral("EDYCJA PARAMETRÓW"), 240);
    QLMButtonBack =
        qlmpage::MakeButton(Background, QStringLiteral("QLMButtonBack"), QStringLiteral("WSTECZ"), 160);
    QLMButtonNext =
        qlmpage::MakeButton(Background, QStringLiteral("QLMButtonNext"), QStringLiteral("DALEJ"), 160);
    QLMButtonEditParameters->setFixedWidth(240);
    for (TQLMButton *button : {QLMButtonBack, QLMButtonNext})
        button->setFixedWidth(160);
    buttons->addWidget(QLMButtonEditParameters);
    // The free space in the middle keeps the edit button at the left and the two navigation
    // buttons at the right.
    buttons->addStretch(1);
    buttons->addWidget(QLMButtonBack);
    buttons->addWidget(QLMButtonNext);
    layout->addLayout(buttons);

    // ---- The printing-device pop-up ----
    PrintingDevicePropertiesFog = new TRectangle(Background);
    // The fog and the pop-up are children of the background but not in its layout, so they can lie
    // over the pages. PlacePopup has to set their position and size.
    PrintingDevicePropertiesFog->setObjectName(QStringLiteral("PrintingDevicePropertiesFog"));
    PrintingDevicePropertiesFog->SetFill({TBrushKind::Solid, QLMNavy});
    PrintingDevicePropertiesFog->SetStroke({TBrushKind::None, QLMNavy});
    PrintingDevicePropertiesFog->SetOpacity(0.75);
    PrintingDevicePropertiesFog->hide();

    PrintingDevicePropertiesPopup = new TQLMPanel(Background);
    PrintingDevicePropertiesPopup->setObjectName(QStringLiteral("PrintingDevicePropertiesPopup"));
    PrintingDevicePropertiesPopup->SetColorType(QLMBackgroundColors);
    PrintingDevicePropertiesPopup->SetStrokeColor({QLMGrayBlue, QLMGray});
    PrintingDevicePropertiesPopup->SetCornerRadius({5, 5});
    // The height is made up of 60 pixels for the caption, 292 for the grid and 24 below it, 376 in
    // all. PlacePopup changes the width and keeps this height.
    PrintingDevicePropertiesPopup->resize(PopupDesignWidth, 60 + GridHeight + 24);
    SetAccessibleRole(PrintingDevicePropertiesPopup, QAccessible::Dialog);
    const QString caption =
        QStringLiteral("ILOŚĆ DOSTĘPNYCH ZNAKÓW W LINII WYDRUKU DLA RÓŻNYCH MODELI DRUKAREK");
    PrintingDevicePropertiesPopup->setAccessibleName(caption);
    PrintingDevicePropertiesCaption = MakeLabel(
        PrintingDevicePropertiesPopup, QStringLiteral("PrintingDevicePropertiesCaption"), caption, 15, true);
    PrintingDevicePropertiesCaption->setGeometry(24, 18, 840, 30);
    PrintingDevicePropertiesGrid = new QTableWidget(6, 6, PrintingDevicePropertiesPopup);
    PrintingDevicePropertiesGrid->setObjectName(QStringLiteral("PrintingDevicePropertiesGrid"));
    // Comes before the settings below, so that they have the last word over the common look of the
    // grids.
    SetUpQLMGrid(PrintingDevicePropertiesGrid);
    PrintingDevicePropertiesGrid->setSelectionMode(QAbstractItemView::NoSelection);
    PrintingDevicePropertiesGrid->setFocusPolicy(Qt::NoFocus);
    PrintingDevicePropertiesGrid->horizontalHeader()->setFixedHeight(50);
    // TextWordWrap is a text flag and not an alignment flag, so the two are joined as integers and
    // turned back into an alignment. The wrapping lets the long headings use two lines of the 50
    // pixel header.
    PrintingDevicePropertiesGrid->horizontalHeader()->setDefaultAlignment(
        Qt::Alignment::fromInt(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    PrintingDevicePropertiesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The grid is made exactly as high as its header and six rows and its columns share the width,
    // so there is nothing to scroll.
    PrintingDevicePropertiesGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PrintingDevicePropertiesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < 6; ++c)
        PrintingDevicePropertiesGrid->setHorizontalHeaderItem(
            c, new QTableWidgetItem(QString::fromUtf16(PrintingDeviceColumns[c])));
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            // The table widget takes over the item in setItem. The cell texts are UTF-16 literals,
            // which keeps the dash for "not available" independent of the source encoding.
            auto *item = new QTableWidgetItem(QString::fromUtf16(PrintingDeviceRows[r][c]));
            // The model names stand at the left and the numbers in the middle. The conversion in
            // the second branch gives both branches the same type, which the conditional
            // expression needs.
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::Alignment(Qt::AlignCenter));
            PrintingDevicePropertiesGrid->setItem(r, c, item);
        }
    PrintingDevicePropertiesGrid->setGeometry(24, 60, 892, GridHeight);
    ClosePrintingDevicePropertiesPopup = linkframe::AddCloseButton(
        PrintingDevicePropertiesPopup, QStringLiteral("ClosePrintingDevicePropertiesPopup"),
        QStringLiteral("QLMImageClosePrintingDevicePropertiesPopup"),
        QLMImageClosePrintingDevicePropertiesPopup);
    ClosePrintingDevicePropertiesPopup->move(PrintingDevicePropertiesPopup->width() - 44, 14);
    PrintingDevicePropertiesPopup->hide();

    // The frame is given as the context of the connections, so they end with it and a lambda
    // cannot run on a destroyed frame.
    connect(QLMButtonNext, &QAbstractButton::clicked, this, [this] { QLMButtonNextClick(); });
    connect(QLMButtonBack, &QAbstractButton::clicked, this, [this] { QLMButtonBackClick(); });
    connect(QLMButtonEditParameters, &QAbstractButton::clicked, this,
            [this] { QLMButtonEditParametersClick(); });
    connect(QLMButtonPrintLockedArticlesReport, &QAbstractButton::clicked, this,
            [this] { QLMButtonPrintLockedArticlesReportClick(); });
    connect(QLMButtonPrintingDeviceProperties, &QAbstractButton::clicked, this,
            [this] { QLMButtonPrintingDevicePropertiesClick(); });
    connect(ClosePrintingDevicePropertiesPopup, &QAbstractButton::clicked, this,
            [this] { ClosePrintingDevicePropertiesPopupClick(ClosePrintingDevicePropertiesPopup); });
    // The handler covers later changes of the theme; the direct call after it applies the theme
    // that is already in effect, so the grid and the icons do not start with the wrong colours.
    Background->SetOnThemeChange([this](QObject *sender) { BackgroundThemeChange(sender); });
    BackgroundThemeChange(Background);

    // Also sets the first state of the navigation buttons, with WSTECZ disabled on the first page.
    ShowPage(0);
}

void TMoreDeviceInfoFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pop-up is outside the layouts, so nothing else would move it when the window changes its
    // size. This runs for a hidden pop-up as well.
    PlacePopup();
}

void TMoreDeviceInfoFrame::PlacePopup()
{
    PrintingDevicePropertiesFog->setGeometry(Background->rect());
    // The pop-up keeps its design width where the page is wide enough and narrows with a smaller window
    // (800x600), its columns with it, so no column is cut off at the edge.
    const int width = std::min(PopupDesignWidth, Background->width() - 16);
    // A background 800 wide gives a pop-up of 784 with a grid of 736 and the close button at 740.
    // From 956 on the full 940 is used. The child positions are computed again from the new width,
    // since the pop-up has no layout of its own.
    PrintingDevicePropertiesPopup->resize(width, PrintingDevicePropertiesPopup->height());
    PrintingDevicePropertiesCaption->setGeometry(24, 18, width - 100, 30);
    PrintingDevicePropertiesGrid->setGeometry(24, 60, width - 48, GridHeight);
    ClosePrintingDevicePropertiesPopup->move(width - 44, 14);
    // Centres the pop-up: at a width of 1024 it starts at (1024 - 940) / 2 = 42. The lower limit
    // of 0 keeps its top left corner in view when the page is smaller than the pop-up.
    PrintingDevicePropertiesPopup->move(
        std::max(0, (Background->width() - PrintingDevicePropertiesPopup->width()) / 2),
        std::max(0, (Background->height() - PrintingDevicePropertiesPopup->height()) / 2));
}

// ---------------------------------------------------------------------------------------------------------
// The records

void TMoreDeviceInfoFrame::SetDeviceInfo(TDeviceInfo *ADeviceInfo)
{
    // The pointer is kept and not the data, so the record has to stay alive while the frame uses
    // it. The rows are filled once per call; a later change of the record shows only after another
    // call. Null clears the pointer and leaves the row texts as they are.
    FDeviceInfo = ADeviceInfo;
    if (!FDeviceInfo)
        return;
    const TDeviceInfo &d = *FDeviceInfo;
    QLMParameterQuelApi->SetValueText(d.GetStanUslugiQuelApiToString().toUpper());
    QLMParameterMAC->SetValueText(Shown(d.AdresMAC()));

    QLMParameterNumbering->SetValueText(d.GetTypNumeracjiToString());
    // In this record a negative number stands for a value that is not known, and such rows are
    // left empty. With a maximum of 1830 and 30 reports made, the row shows 1800 left.
    const qint32 maxReports = d.MaksymalnaLiczbaRaportowDobowych();
    const qint32 reports = d.LiczbaRaportowDobowych();
    QLMParameterDailyReportsLeft->SetValueText(
        maxReports < 0 ? QString() : Grouped(maxReports - reports, u' ', QString()));
    QLMParameterFiscalizationDate->SetValueText(TConverter::DateTimeToStr(d.DataFiskalizacji(), false, true));
    QLMParameterLastDailyReport->SetValueText(reports < 0 ? QString() : QString::number(reports));
    QLMParameterLastReceipt->SetValueText(
        d.IloscParagonow() < 0 ? QString() : QStringLiteral("F") + QString::number(d.IloscParagonow()));
    // An unknown mode gives an empty row and not "no", so that an unread device is not described
    // as writable.
    switch (d.TrybDzialania()) {
    case TTrybDzialania::TrybNieznany:
        QLMParameterReadOnlyMode->SetValueText(QString());
        break;
    case TTrybDzialania::TrybFiskalnyZamkniety:
        QLMParameterReadOnlyMode->SetValueText(rstrYES);
        break;
    default:
        QLMParameterReadOnlyMode->SetValueText(rstrNO);
        break;
    }
    ShowUsage(QLMParameterFiscalMemoryUsage, QLMProgressBarFiscalMemory, d.RozmiarZapisanychDanych(),
              d.MaksymalnyRozmiarDoZapisu());

    QLMParameterProtectedMemoryLabel->SetValueText(Shown(d.EtykietaPamieciChronionej()));
    // With a capacity of 4000 and 1000 free, the usage row gets 3000 of 4000, which is 75%. The
    // subtraction is done in 64 bits.
    const qint32 capacity = d.PojemnoscPamieciChronionej();
    const qint32 free = d.WolneMiejsceWPamieciChronionej();
    QLMParameterProtectedMemoryCapacity->SetValueText(
        capacity < 0 ? QString() : Grouped(capacity, u' ', QStringLiteral(" Mb")));
    QLMParameterProtectedMemoryFree->SetValueText(free < 0 ? QString()
                                                           : Grouped(free, u' ', QStringLiteral(" Mb")));
    // Both negative: the percentage is empty; the bar follows the same numbers.
    ShowUsage(QLMParameterProtectedMemoryUsage, QLMProgressBarProtectedMemory,
              (capacity < 0 && free < 0) ? -1 : qint64(capacity) - free,
              capacity < 0 && free < 0 ? -1 : capacity);

    QLMParameterPowerSupply->SetValueText(d.GetTrybZasilaniaToString());
    const qint32 accumulator = d.NapiecieAkumulatora();
    // Two cases have no voltage to show: a negative value, and the special value that stands for a
    // device without an accumulator.
    QLMParameterAccumulatorVoltage->SetValueText(accumulator < 0 || accumulator == NoAccumulatorVoltage
                                                     ? QString()
                                                     : Grouped(accumulator, u',', QStringLiteral(" V")));
    const qint32 battery = d.NapiecieBaterii();
    QLMParameterBatteryVoltage->SetValueText(battery < 0 ? QString()
                                                         : Grouped(battery, u',', QStringLiteral(" V")));
}

void TMoreDeviceInfoFrame::ShowUsage(TQLMParameter *Row, TQLMProgressBar *Bar, qint64 Used, qint64 Capacity)
{
    // The text and the bar come from the same two numbers. The bar is set back to 0 in any case,
    // so that it does not keep the level of the previous device when the capacity is missing.
    Row->SetValueText(UsagePercentText(Used, Capacity));
    // A bar needs a range: without a positive capacity it stays empty.
    Bar->SetPos(0);
    if (Capacity > 0) {
        // The maximum is set before the position, so that the position falls into the new range.
        // The bar works with int, so a larger capacity is cut to the largest int, and the used
        // amount is kept between 0 and the capacity.
        Bar->SetMax(int(std::min<qint64>(Capacity, std::numeric_limits<int>::max())));
        Bar->SetPos(int(std::clamp<qint64>(Used, 0, Capacity)));
    }
}

void TMoreDeviceInfoFrame::SetParameters(TFiscalPrinterParams *AParameters)
{
    // As in SetDeviceInfo, the pointer is kept without a copy, and null leaves the rows alone. The
    // device name and the unique number come from FDeviceInfo as it is at this moment, so a new
    // device record needs another call of this method.
    FParameters = AParameters;
    if (!FParameters)
        return;
    const TFiscalPrinterParams &p = *FParameters;

    // Every row this record fills is emptied first, so a conversion error below never leaves a row showing
    // the previous device.
    TQLMParameter *const rows[] = {
        QLMParameterPC,
        QLMParameterPC2,
        QLMParameterProtocol,
        QLMParameterWLAN,
        QLMParameterAPSSID,
        QLMParameterPort,
        QLMParameterBT,
        QLMParameterBTName,
        QLMParameterInternetForCRK,
        QLMParameterCodePage,
        QLMParameterCurrentIPAddress,
        QLMParameterIPAddressMode,
        QLMParameterPrintingWidth,
        QLMParameterCharactersInLine,
        QLMParameterPrintoutFont,
        QLMParameterCutterMode,
        QLMParameterPrintContrast,
        QLMParameterDailyReportPrintout,
        QLMParameterCashierLoginPrintout,
        QLMParameterPaperFeed,
        QLMParameterMenuAutoHide,
        QLMParameterMessagesAutoHide,
        QLMParameterConfigurationLock,
        QLMParameterDailyReportLock,
        QLMParameterAutomaticDailyReport,
        QLMParameterAutomaticMonthlyReport,
        QLMParameterLoggedPorts,
        QLMParameterCommunicationMonitors,
        QLMParameterWebServer,
        QLMParameterWebServerPort,
        QLMParameterDiagnosticLogs,
        QLMParameterPrintoutMonitor,
        QLMParameterConfiguration,
        QLMParameterExternalCodePage,
        QLMParameterReportedName,
        QLMParameterReportedUniqueNumber,
        QLMParameterAutoSleep,
        QLMParameterAutoSleepBattery,
        QLMParameterAutoPowerOff,
        QLMParameterAutoPowerOffBattery,
        QLMParameterDisplayDimming,
        QLMParameterDisplayDimmingBattery,
    };
    // Several steps below write to their row only for the values they know. They rely on this loop
    // to have left the row empty for the others.
    for (TQLMParameter *row : rows)
        row->SetValueText(QString());

    // Two short forms for the rows that show one parameter unchanged; a parameter missing from the
    // list gives an empty text.
    auto text = [&p](int Number) { return TextOf(p, Number); };
    auto show = [&text](TQLMParameter *Row, int Number) { Row->SetValueText(text(Number)); };

    // Transmission.
    const QString model = MainForm && MainForm->MainFrame ? MainForm->MainFrame->GetDeviceName() : QString();
    // The first number is the value that a port parameter holds when the port serves this
    // connection, the second the parameter with the TCP port of that connection. The model comes
    // from the main page, while the printing rows below use the name in the device record.
    QLMParameterPC->SetValueText(ChannelText(p, 1, 48, model));
    QLMParameterPC2->SetValueText(ChannelText(p, 2, 50, model));
    show(QLMParameterProtocol, 5);
    show(QLMParameterWLAN, 150);
    show(QLMParameterAPSSID, 151);
    show(QLMParameterPort, 48);
    show(QLMParameterBT, 157);
    show(QLMParameterBTName, 158);
    show(QLMParameterInternetForCRK, 218);
    show(QLMParameterCodePage, 91);
    show(QLMParameterCurrentIPAddress, 108);
    show(QLMParameterIPAddressMode, 58);

    // Printing mechanism.
    const QString deviceName = FDeviceInfo ? Upper(FDeviceInfo->NazwaUrzadzenia()) : QString();
    const bool narrow =
        deviceName.contains(QStringLiteral("VIREO")) || deviceName.contains(QStringLiteral("SKUA"));
    // For the two models with a fixed width parameter 64 is not asked; the others show it as text.
    QLMParameterPrintingWidth->SetValueText(narrow ? QStringLiteral("57 mm") : text(64));
    // Passes the raw values of 64 and 65, because the rule compares them with "0" and "1" and not
    // with the wording shown to the user.
    QLMParameterCharactersInLine->SetValueText(
        FDeviceInfo ? CharactersInLineText(deviceName, ValueOf(p, 64), ValueOf(p, 65)) : QString());
    show(QLMParameterPrintoutFont, 65);
    show(QLMParameterCutterMode, 66);
    QLMParameterPrintContrast->SetValueText(text(2).toLower());

    // Paper, access locks, automatic operations.
    show(QLMParameterDailyReportPrintout, 133);
    show(QLMParameterCashierLoginPrintout, 323);
    show(QLMParameterPaperFeed, 107);
    show(QLMParameterMenuAutoHide, 138);
    show(QLMParameterMessagesAutoHide, 145);
    show(QLMParameterConfigurationLock, 136);
    show(QLMParameterDailyReportLock, 134);
    // The hour in parameter 278 is added only when the raw mode is "1". In the other modes the
    // text of the mode stands alone.
    QLMParameterAutomaticDailyReport->SetValueText(ValueOf(p, 277) == QStringLiteral("1")
                                                       ? text(277) + rstrAutomaticDailyReportHour + text(278)
                                                       : text(277));
    show(QLMParameterAutomaticMonthlyReport, 116);

    // Diagnostics: the ports whose transmission is logged ("0", the first choice).
    QStringList logged;
    for (int n = 1; n <= 15; ++n) {
        // The parameters of the 15 ports lie in three ranges: ports 1 to 5 use 21 to 25, port 6
        // uses 104, and ports 7 to 15 use 184 to 192. Port 3 thus gives 23, and port 7 gives 177 +
        // 7 = 184.
        const int number = n <= 5 ? 20 + n : n == 6 ? 104 : 177 + n;
        // A port whose parameter is missing gives an empty text, which is not "0", so it is not
        // listed.
        if (ValueOf(p, number) == QStringLiteral("0"))
            logged << QStringLiteral("COM%1").arg(n);
    }
    QLMParameterLoggedPorts->SetValueText(logged.join(QStringLiteral(", ")));
    // There is no parameter of its own for this row: the monitors count as on when at least one
    // port is in the list above.
    QLMParameterCommunicationMonitors->SetValueText(SwitchText(!logged.isEmpty()).toUpper());
    show(QLMParameterWebServer, 63);
    const QString webServer = ValueOf(p, 63);
    // The port number is a fixed text and is not read from the device. It is shown only when
    // parameter 63 is present and not "0".
    QLMParameterWebServerPort->SetValueText(
        !webServer.isEmpty() && webServer != QStringLiteral("0") ? QStringLiteral("80") : QString());
    show(QLMParameterDiagnosticLogs, 225);

    // Data for outside systems.
    show(QLMParameterPrintoutMonitor, 315);
    show(QLMParameterConfiguration, 316);
    show(QLMParameterExternalCodePage, 125);
    // Parameter 9 chooses the source of the name: 0 is the device's own name, 1 to 6 one of the
    // fixed names and 7 the text in parameter 105. For any other value the row stays empty.
    if (const std::optional<int> reportedName = IntegerOf(p, 9)) {
        // The first entry only makes the index equal to the parameter's value: 1 is VIREO and 6 is
        // HALVOR. It is not read, as 0 is handled before the table is used.
        static const char *const fixedNames[] = {nullptr, "VIREO", "EGRET", "PLOVER",
                                                 "SMEW",  "HERON", "HALVOR"};
        if (*reportedName == 0)
            QLMParameterReportedName->SetValueText(FDeviceInfo ? Shown(FDeviceInfo->NazwaUrzadzenia())
                                                               : QString());
        else if (*reportedName >= 1 && *reportedName <= 6)
            QLMParameterReportedName->SetValueText(QLatin1String(fixedNames[*reportedName]));
        else if (*reportedName == 7)
            show(QLMParameterReportedName, 105);
    }
    // The number is cut the way parameter 10 says. Without a device record the cut is applied to
    // an empty text, and the row stays empty.
    QLMParameterReportedUniqueNumber->SetValueText(
        ReportedUniqueNumber(FDeviceInfo ? Shown(FDeviceInfo->NumerUnikatowy()) : QString(), ValueOf(p, 10)));

    // Power: sleep and power-off by parameters 349 and 352, the display by 73 (charger) and 1 (battery).
    const std::pair<int, std::pair<TQLMParameter *, TQLMParameter *>> powerRows[] = {
        {349, {QLMParameterAutoSleep, QLMParameterAutoSleepBattery}},
        {352, {QLMParameterAutoPowerOff, QLMParameterAutoPowerOffBattery}},
    };
    // A value of 2 in parameter 349 shows sleep as off with the charger and on with the battery. A
    // missing parameter or a value PowerCells does not know skips both cells.
    for (const auto &[number, cells] : powerRows)
        if (const std::optional<int> value = IntegerOf(p, number))
            if (const auto shown = PowerCells(*value)) {
                cells.first->SetValueText(shown->first);
                cells.second->SetValueText(shown->second);
            }
    // Only 0 and 1 have a text here; other values leave the charger cell empty.
    if (const std::optional<int> display = IntegerOf(p, 73); display && (*display == 0 || *display == 1))
        QLMParameterDisplayDimming->SetValueText(SwitchText(*display == 1));
    // The battery cell shows the dimming time with its unit, except for the value that means no
    // dimming, which is shown as switched off instead of as a long time.
    if (const std::optional<int> dimming = IntegerOf(p, 1))
        QLMParameterDisplayDimmingBattery->SetValueText(
            *dimming == DisplayNeverDims ? SwitchText(false) : text(1) + QStringLiteral(" s"));
}

void TMoreDeviceInfoFrame::SetEDocuments(TEReceiptSettings *AEDocuments)
{
    FEDocuments = AEDocuments;
    if (!FEDocuments)
        return;
    const std::pair<TQLMParameter *, TEDocument> rows[] = {
        {QLMParameterEReceipt, TEDocument::Receipt},
        {QLMParameterECancelledReceipt, TEDocument::CancelledReceipt},
        {QLMParameterEInvoice, TEDocument::Invoice},
        {QLMParameterECancelledInvoice, TEDocument::CancelledInvoice},
        {QLMParameterENonFiscalPrintout, TEDocument::NonFiscalPrintout},
    };
    // Settings reset and not read since: nothing to show.
    const bool unread = FEDocuments->AfterReset();
    // Each row gets a new text on every call with a record, also when that text is empty, so no
    // separate clearing is needed here. Empty rows tell settings not yet read apart from a real
    // "no".
    QLMParameterEDocumentsProtocol->SetValueText(unread ? QString() : FEDocuments->ProtocolToStr());
    // EDocuments holds the kinds of documents that are sent, so a kind found in it shows as yes
    // and a missing one as no.
    for (const auto &[row, document] : rows)
        row->SetValueText(unread ? QString() : FEDocuments->EDocuments().count(document) ? rstrYES : rstrNO);
}

void TMoreDeviceInfoFrame::SetNetworkInterfaces(TNetworkInterfaces *ANetworkInterfaces)
{
    FNetworkInterfaces = ANetworkInterfaces;
    if (!FNetworkInterfaces)
        return;
    // Only the wireless interface is looked up. If the device does not report one, the address row
    // is emptied, so that an old address does not stay.
    const TNetworkInterface *wlan = FNetworkInterfaces->GetByInterfaceName(QStringLiteral("WLAN0"));
    QLMParameterIP->SetValueText(wlan ? wlan->IPAddress() : QString());
}

// ---------------------------------------------------------------------------------------------------------
// Navigation and buttons

void TMoreDeviceInfoFrame::ShowPage(int Index)
{
    // An index out of range goes to the nearest page: -1 shows the first and 7 the last. The next
    // and back handlers both go through here, so the state of the buttons follows the page.
    MainTabControl->setCurrentIndex(std::clamp(Index, 0, PageCount - 1));
    UpdateNavigation();
}

void TMoreDeviceInfoFrame::UpdateNavigation()
{
    // On page 0 only the next button is enabled, on page 1 both are and on page 2 only the back
    // button is.
    QLMButtonNext->setEnabled(PageIndex() < PageCount - 1);
    QLMButtonBack->setEnabled(PageIndex() > 0);
}

void TMoreDeviceInfoFrame::QLMButtonNextClick()
{
    // Tested here as well as in the button's state, so a direct call on the last page does
    // nothing.
    if (PageIndex() < PageCount - 1)
        ShowPage(PageIndex() + 1);
}

void TMoreDeviceInfoFrame::QLMButtonBackClick()
{
    if (PageIndex() > 0)
        ShowPage(PageIndex() - 1);
}

void TMoreDeviceInfoFrame::QLMButtonEditParametersClick()
{
    // The order matters to the user: first the advanced options are brought to the front, then the
    // tab with the parameters page, and only then is that page given its device and refreshed. If
    // no main form or parameters page exists, nothing changes.
    if (!MainForm)
        return;
    // The advanced-options page hosts the one parameters page on a tab of its own.
    auto *page = MainForm->TabItemAdvancedSettings->findChild<TParametersFrame *>();
    if (!page)
        return;
    MainForm->MainTabControl->setCurrentWidget(MainForm->TabItemAdvancedSettings);
    // The page's parent is taken to be its tab and the parent of that tab the stack. If the
    // nesting differs, the inner switch is left out and the rest still runs.
    if (QWidget *tab = page->parentWidget())
        if (auto *tabs = qobject_cast<QStackedWidget *>(tab->parentWidget()))
            tabs->setCurrentWidget(tab);
    page->SetDeviceInfo(FDeviceInfo);
    // Leads the way back to the details page instead of the place the parameters page would
    // otherwise return to. The handler captures nothing and looks at MainForm again when it runs,
    // since that is at a later time.
    page->SetOnBackClick([](QObject *) {
        if (MainForm)
            MainForm->MainTabControl->setCurrentWidget(MainForm->TabItemMoreInfo);
    });
    // The default name means that no device has been read, so there is nothing to load parameters
    // from.
    if (MainForm->GetDeviceInfo()->NazwaUrzadzenia() != DEVICE_INFO_DEFAULT_STRING)
        page->RefreshIfNeeded();
}

void TMoreDeviceInfoFrame::QLMButtonPrintLockedArticlesReportClick()
{
    // Declared before the link guard, so that it is destroyed after it: the link is given back
    // first and the busy state ends last, also when the report throws.
    const TBusyGuard busy;
    if (!busy || !MainForm)
        return;
    // The window's configuration opens the link as it is taken; the guard gives it back in every case.
    const TCommunicationGuard taken(MainForm->GetConfigString());
    // The writer uses the link held by the guard above, so it has to be declared after the guard
    // and is gone before the link is given back.
    TFiscalPrinterLockedArticlesReportWriter writer(taken.Communication());
    writer.Execute();
}

void TMoreDeviceInfoFrame::QLMButtonPrintingDevicePropertiesClick()
{
    // Placed again before it is shown, so that it fits the background's present size.
    PlacePopup();
    PrintingDevicePropertiesFog->show();
    // The fog is raised first and the pop-up after it; the other way round the fog would cover the
    // table.
    PrintingDevicePropertiesFog->raise();
    PrintingDevicePropertiesPopup->show();
    PrintingDevicePropertiesPopup->raise();
}

void TMoreDeviceInfoFrame::ClosePrintingDevicePropertiesPopupClick(QObject *)
{
    PrintingDevicePropertiesPopup->hide();
    PrintingDevicePropertiesFog->hide();
}

QList<std::pair<TQLMImage *, QString>> TMoreDeviceInfoFrame::SectionIcons() const
{
    // The comma expression calls the registration and gives true. As a static local it runs once,
    // at the first call, and before the icon texts are asked for below.
    static const bool initialised = (InitMoreDeviceInfoIcons(), true);
    Q_UNUSED(initialised);
    // One entry for each of the eleven sections, so a new section needs its line here. The images
    // stay the frame's; the list only points to them, and the caller decides what to do with the
    // texts.
    const std::pair<TQLMImage *, const char *> icons[] = {
        {QLMImageCommunicationParameters, "details-communication"},
        {QLMImageFiscalMemory, "details-fiscal-memory"},
        {QLMImagePowerManagement, "details-power"},
        {QLMImagePrintingDevice, "details-printing-device"},
        {QLMImageProtectedMemory, "details-protected-memory"},
        {QLMImageEDocuments, "details-edocuments"},
        {QLMImagePaperConsumption, "details-paper"},
        {QLMImageSecurity, "details-security"},
        {QLMImageAutomatedOperations, "details-automation"},
        {QLMImageExternalSystemsData, "details-external-systems"},
        {QLMImageDiagnostics, "details-diagnostics"},
    };
    QList<std::pair<TQLMImage *, QString>> out;
    for (const auto &[image, name] : icons)
        out.append({image, QLMIconSVGText(QLatin1String(name))});
    return out;
}

bool TMoreDeviceInfoFrame::PrintingDevicePropertiesPopupVisible() const
{
    // Qt reports a widget as visible only when its parents are visible too, so this is false while
    // the whole page is hidden, even if the pop-up was left open.
    return PrintingDevicePropertiesPopup->isVisible();
}

void TMoreDeviceInfoFrame::BackgroundThemeChange(QObject *)
{
    // Only the scroll bars take a style sheet: one above the rows would restore their colours of the
    // theme in effect when it was first set.
    for (QScrollBar *bar : {PagesScroll->horizontalScrollBar(), PagesScroll->verticalScrollBar()})
        bar->setStyleSheet(QLMScrollBarStyleSheet(Background->Theme()));
    const bool bright = Background->Theme() == QLMBright;
    // The name has the form #rrggbb, which a style sheet understands; the alpha part of the colour
    // is dropped.
    auto css = [](TAlphaColor color) { return QColor::fromRgba(color).name(); };
    // The grid carries the sheet itself, so the rows beside it are not touched. The six colours
    // are passed in one arg call and fill %1 to %6 in order: background, alternate rows, text,
    // border, then the fill and text of the header, which are the same in both themes.
    PrintingDevicePropertiesGrid->setStyleSheet(
        QStringLiteral(
            "QTableWidget{background:%1;alternate-background-color:%2;color:%3;border:1px solid %4;}"
            "QHeaderView::section{background:%5;color:%6;border:none;padding:2px;font-size:12px;"
            "font-weight:bold;}")
            .arg(css(bright ? QLMWhite : QLMNavy), css(bright ? QLMWhiteGray : QLMDarkGray),
                 css(bright ? QLMBlack : QLMWhite), css(bright ? QLMGray : QLMGrayBlue), css(QLMBlue),
                 css(QLMWhite)));
    // The icons are changed by swapping one colour for the other: white becomes blue on the bright
    // theme, and blue becomes white otherwise. An icon therefore has to be in one of these two
    // colours to follow the theme.
    if (bright)
        RecolorQLMImages(this, QLM_ICON_WHITE, QLM_ICON_BLUE);
    else
        RecolorQLMImages(this, QLM_ICON_BLUE, QLM_ICON_WHITE);
}
