/*
 * Describes five dialogs for a printer's network and USB set-up as FrameSpec values, each pairing
 * a form with lambdas that work on a TFrameState. React switches controls on and off, Build and
 * BuildRequest turn the form into command packets, and Parse takes the device's answer apart into
 * the form. Parsing leans on NextToken, which is given the answer once and then continues from
 * where it stopped, so the calls must follow the order of the fields. Address edits are guarded
 * twice: by a validator while typing and by CheckedAddressField when the packet is built.
 */
#include "FrameNetwork.h"

#include "FiscalPrinter.ErrorList.h"
#include "FrameAnswer.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

using namespace console;

QString rstrInvalidIPAddress =
    QStringLiteral("Nieprawidłowy adres IP: podaj cztery liczby od 0 do 255 rozdzielone kropkami.");

namespace {

// These lists stand above the specs because namespace-scope objects of one source file are
// initialised top to bottom, and the spec lambdas read the lists during that initialisation. The
// item order is part of the protocol: the index of the chosen service is sent as a number.
const QStringList ServiceTypes = {QStringLiteral("Połączenie drukarka <-> program sprzedaży"),
                                  QStringLiteral("Połączenie drukarka <-> monitor wydruku"),
                                  QStringLiteral("Połączenie drukarka <-> archiwizer kopii wydruku")};
// Control names, which must match those in the form of TNetworkSettingsFrameSpec; the constructor
// skips a name that has no line edit.
const QStringList IPAddressEdits = {"IPAddress", "NetworkMask", "NetworkGate", "HostIPAddress"};

// React, BuildRequest and Parse test these by position (0 by index, 1 by name, 2 cable), so
// reordering the texts would change which command goes out.
const QStringList InterfaceRequestTypes = {QStringLiteral("Odczyt informacji po zadanym indeksie interfejsu"),
                                           QStringLiteral("Odczyt informacji po nazwie interfejsu"),
                                           QStringLiteral("Sprawdzenie podłączenia kabla ethernetowego")};
// BuildRequest cuts off the first four characters to get the bare name: "1 - wlan0" gives "wlan0".
// A new entry needs a prefix of the same length.
const QStringList InterfaceTypes = {QStringLiteral("0 - eth0"), QStringLiteral("1 - wlan0"),
                                    QStringLiteral("2 - ppp0")};

const QStringList USBActions = {QStringLiteral("0 - ustawienie konfiguracji USB"),
                                QStringLiteral("1 - usunięcie konfiguracji USB")};
// The size of this list also bounds the type numbers that the USB Parse accepts from the device.
const QStringList USBTypes = {QStringLiteral("0 - Acmx "), QStringLiteral("1 - USBx")};

// A number field as the device's integer fields take it: 0 when it is no number.
int NetworkInteger(const QByteArray &Text)
{
    // toInt fails on empty text, on letters and on values beyond the int range, so "99999999999"
    // gives 0 just as "abc" does.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QByteArray NetworkNum(int Value)
{
    return QByteArray::number(Value);
}

// "%15s": right-aligned in 15 characters (a formatted address is 15 already).
QByteArray NetworkAddressField(const QByteArray &Text)
{
    // rightJustified pads on the left and does not truncate, so a text longer than 15 characters
    // would go out whole.
    return FormatIPAddress(Text).rightJustified(15, ' ');
}

// Four parts of one to three digits, each at most 255.
bool IsFullIPAddress(const QByteArray &Text)
{
    // split keeps empty parts: "1..2.3" yields four parts, one of them empty and rejected by the
    // loop, while "1.2.3" already fails on the count.
    const QList<QByteArray> parts = Text.trimmed().split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        if (part.isEmpty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            part.toInt() > 255)
            return false;
    }
    return true;
}

// The address field of an edit: an enabled edit without a whole address is an input error on it (its page
// shown); a disabled one goes out as FormatIPAddress makes it.
QByteArray CheckedAddressField(const TFrameState &S, const QString &Name)
{
    // Only enabled edits are checked, so a half-filled HostIPAddress does not block the packet
    // while the listening service is chosen and React has disabled that edit.
    if (S.Enabled(Name) && !IsFullIPAddress(S.Text(Name)))
        throw EFrameInputError(TranslateText(rstrInvalidIPAddress), Name);
    return NetworkAddressField(S.Text(Name));
}

QByteArray YesNo(const QByteArray &Field)
{
    // Only the exact text "0" means no; other values read as yes.
    return Field == "0" ? QByteArray("nie") : QByteArray("tak");
}

TFormLine IPAddressLine(const QString &Name, const QString &Caption)
{
    // 15 is the length of the longest dotted address, four groups of three digits and three dots.
    return Edit(Name, Caption, QStringLiteral("0.0.0.0"), 15);
}

// Puts a line in column 0 for the modem or column 1 for USB Ex; the USB spec sets Columns to 2 to
// match.
TFormLine USBLine(TFormLine Line, bool Ex)
{
    return InColumn(std::move(Line), Ex ? 1 : 0);
}

} // namespace

namespace console {

// The validator rates an unfinished address as intermediate, which lets the user type it but also
// lets it stay unfinished. That is why CheckedAddressField tests the text again when the packet is
// built.
void SetIPAddressEntry(QLineEdit *Edit)
{
    // A part is 250 to 255, 200 to 249, or one to three digits where a third digit needs a leading
    // 0 or 1. The pattern is static, so it is built once and serves each edit.
    static const QRegularExpression address(
        QStringLiteral("((25[0-5]|2[0-4]\\d|[01]?\\d?\\d)\\.){3}(25[0-5]|2[0-4]\\d|[01]?\\d?\\d)"));
    // setValidator takes no ownership; making the edit the parent deletes the validator together
    // with it.
    Edit->setValidator(new QRegularExpressionValidator(address, Edit));
}

} // namespace console

// The two pages stand for two separate commands, and Build sends only the one whose page is shown.
const FrameSpec TNetworkSettingsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TNetworkSettingsFrame";
    s.Base = TFrameBase::Send;
    s.Flags = 1;
    s.Title = QStringLiteral("Programowanie ustawień sieciowych");
    s.Form = {
        Page(QStringLiteral("NetworkPage"), QStringLiteral("Ustawienia sieciowe")),
        IPAddressLine("IPAddress", QStringLiteral("Adres IP drukarki")),
        IPAddressLine("NetworkMask", QStringLiteral("Maska podsieci drukarki")),
        IPAddressLine("NetworkGate", QStringLiteral("Brama domyślna drukarki")),
        Page(QStringLiteral("ServicesPage"), QStringLiteral("Ustawienia usług sieciowych")),
        Combo("NetworkServiceType", QStringLiteral("Typ usługi"), ServiceTypes, 0),
        CheckBox("NetworkServiceActive", QStringLiteral("Usługa jest aktywna"), true),
        CheckBox("RS232IfDisconnected",
                 QStringLiteral("Komunikacja po RS232 gdy brak połączenia sieciowego")),
        Edit("ServerPort", QStringLiteral("Numer portu, na którym nasłuchuje drukarka")),
        IPAddressLine("HostIPAddress", QStringLiteral("Adres IP, z którym łączy się drukarka")),
        Edit("HostPort", QStringLiteral("Port, z którym łączy się drukarka")),
        Combo("NetworkProtocol", QStringLiteral("Protokół komunikacyjny"),
              {QStringLiteral("TCP/IP"), QStringLiteral("UDP")}, 0),
        EndPages(),
    };
    // The device listens for the sales program (type 0) or connects to a monitor or an archiver (1, 2);
    // the fields of the other kind stay disabled but are still sent.
    s.React = [](TFrameState &S, const QString &) {
        const bool listens = S.Index("NetworkServiceType") == 0;
        S.Enable({"RS232IfDisconnected", "ServerPort"}, listens);
        S.Enable({"HostIPAddress", "HostPort"}, !listens);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // "^n" carries four fields of 15 characters, each ended by CR: address, mask, gateway and
        // a last one sent blank.
        if (S.Index("Pages") != 1)
            return TPackets{"^n" + CheckedAddressField(S, "IPAddress") + '\r' +
                            CheckedAddressField(S, "NetworkMask") + '\r' +
                            CheckedAddressField(S, "NetworkGate") + '\r' + QByteArray(15, ' ') + '\r'};
        // Bit 0 is the active service and bit 1 the RS232 fallback, so both boxes checked give 3.
        // The fallback box counts even while React keeps it disabled.
        const int state =
            (S.Checked("NetworkServiceActive") ? 1 : 0) | (S.Checked("RS232IfDisconnected") ? 2 : 0);
        // With type 0, only the active box checked and port 6001 the packet starts "0;1^U6001/".
        // The padded host address and CR follow, then the host port and the protocol index, each
        // ended by "/". A port that is no number goes out as 0.
        return TPackets{NetworkNum(S.Index("NetworkServiceType")) + ';' + NetworkNum(state) + "^U" +
                        NetworkNum(NetworkInteger(S.Text("ServerPort"))) + '/' +
                        CheckedAddressField(S, "HostIPAddress") + '\r' +
                        NetworkNum(NetworkInteger(S.Text("HostPort"))) + '/' +
                        NetworkNum(S.Index("NetworkProtocol")) + '/'};
    };
    return s;
}();

TNetworkSettingsFrame::TNetworkSettingsFrame(QWidget *Parent)
    : TSpecSendFrame(TNetworkSettingsFrameSpec, Parent)
{
    // The controls are looked up here in the body because the base constructor has to build the
    // form first.
    for (const QString &name : IPAddressEdits)
        if (auto *edit = qobject_cast<QLineEdit *>(Control(name)))
            SetIPAddressEntry(edit);
}

const FrameSpec TReadNetworkInterfacesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadNetworkInterfacesFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt danych interfejsów sieciowych");
    s.AnswerCheck = TAnswerCheck::None;
    s.Stretch = QStringLiteral("Data");
    s.Form = {Memo("Data", QStringLiteral("Odebrane dane"))};
    // The loop starts in phase 1, the opening request, and in rsContinue, which stays until Parse
    // sets rsEnd.
    s.Ints = {{RequestPhaseField, 1}, {ReadStateField, rsContinue}};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Only the opening request clears the memo: Parse appends one block per answer, and the
        // blocks already read must survive the later "1?if" requests.
        if (S.Ints.value(RequestPhaseField) == 1) {
            S["Data"].Lines.clear();
            return TPackets{"0?if"};
        }
        return TPackets{"1?if"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &data = S["Data"].Lines;
        // Whatever came before the frame goes too.
        const qsizetype start = Answer.indexOf("\x1bP");
        // start is -1 when the mark is absent and 0 when the answer begins with it; in neither
        // case is there anything to cut.
        const QByteArray text = UnframedAnswer(start > 0 ? Answer.mid(start) : Answer);
        // A record begins with "1$if" and anything else ends the reading. The contains test keeps
        // a bare "1" without the mark from passing as a record.
        if (NextToken(text, "$if") != "1" || !text.contains("$if")) {
            data.append("--- KONIEC ODCZYTU ---");
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        // These calls go on in the same text, so their order is the order of the answer: five
        // fields ended by CR, then two flags ended by "/".
        data.append("Nazwa interfejsu: " + NextToken("\r"));
        data.append("Adres MAC: " + NextToken("\r"));
        data.append("Adres IP: " + NextToken("\r"));
        data.append("Maska: " + NextToken("\r"));
        data.append("Brama: " + NextToken("\r"));
        data.append("Bezprzewodowy: " + YesNo(NextToken("/")));
        data.append("Aktywny: " + YesNo(NextToken("/")));
        // The empty line separates this interface from the next one.
        data.append(QByteArray());
    };
    return s;
}();

// MaxRecords bounds the loop for a device that keeps answering without an end mark.
TReadNetworkInterfacesFrame::TReadNetworkInterfacesFrame(QWidget *Parent, int MaxRecords)
    : TRecordLoopFrame(TReadNetworkInterfacesFrameSpec, MaxRecords, Parent)
{
}

const FrameSpec TReadNetworkInterfaceStateFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadNetworkInterfaceStateFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt informacji o interfejsie sieciowym");
    s.Stretch = QStringLiteral("Informations");
    s.Form = {Combo("RequestType", {}, InterfaceRequestTypes, 0),
              Combo("InterfaceType", QStringLiteral("Interfejs sieciowy"), InterfaceTypes, 0),
              Memo("Informations", QStringLiteral("Odesłane informacje"))};
    s.React = [](TFrameState &S, const QString &) {
        const int type = S.Index("RequestType");
        // The cable check names no interface, so the choice is disabled for it.
        S.Enable("InterfaceType", type == 0 || type == 1);
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Informations"].Lines.clear();
        // By index, the second interface gives "0?ifi1/"; by name it gives "2?ifiwlan0" and CR.
        // The cable request has no argument.
        const int type = S.Index("RequestType");
        const int index = S.Index("InterfaceType");
        if (type == 0)
            return TPackets{"0?ifi" + NetworkNum(index) + '/'};
        if (type == 1)
            return TPackets{"2?ifi" +
                            (index >= 0 && index < InterfaceTypes.size()
                                 ? ToBytes(InterfaceTypes[index].mid(4))
                                 : QByteArray()) +
                            '\r'};
        return TPackets{"4?ifi"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // The same state number is worded differently for a cable and for an interface, so the
        // request type is read from the form again.
        const bool cable = S.Index("RequestType") == 2;
        QList<QByteArray> &lines = S["Informations"].Lines;
        lines.clear();
        // The returned prefix is not used; the call hands over the text that the next NextToken
        // calls continue in.
        NextToken(UnframedAnswer(Answer), "$ifi");
        lines.append("Nazwa interfejsu: " + NextToken("\r"));
        bool ok = false;
        // A field that is no number becomes -1 and so gets the "no information" text, as does any
        // value other than 0 and 1.
        int state = NextToken("/").toInt(&ok);
        if (!ok)
            state = -1;
        const QString text = state == 0   ? (cable ? QStringLiteral("Kabel ethernetowy nie jest podłączony")
                                                   : QStringLiteral("Brak interfejsu w systemie"))
                             : state == 1 ? (cable ? QStringLiteral("Kabel ethernetowy jest podłączony")
                                                   : QStringLiteral("Interfejs jest aktywny"))
                                          : (cable ? QStringLiteral("Brak informacji o kablu ethernetowym")
                                                   : QStringLiteral("Brak informacji o interfejsie"));
        lines.append(ToBytes(text));
    };
    return s;
}();

const FrameSpec TReadDNSsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReadDNSsFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt serwerów DNS");
    s.Stretch = QStringLiteral("Data");
    s.Form = {Memo("Data", {})};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"?dns"};
    };
    // The count comes from the device: a count past the record limit stops after the limit's fields.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &data = S["Data"].Lines;
        data.clear();
        // An unreadable count becomes 0 and gives an empty list; a negative count skips the loop
        // as well.
        const int count = NetworkInteger(NextToken(UnframedAnswer(Answer), "$dns"));
        for (int i = 0; i < std::min(count, kMaxDeviceRecords); ++i)
            data.append(NextToken("\r"));
        // Thrown after the loop, so the entries up to the limit are already in S.
        if (count > kMaxDeviceRecords)
            throw Exception(
                FormatMessage(TranslateText(rstrReadLimitReached), {QString::number(kMaxDeviceRecords)}));
    };
    return s;
}();

const FrameSpec TUSBSettingsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TUSBSettingsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Flags = 1;
    s.Title = QStringLiteral("Ustawienia USB");
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Columns = 2;
    s.Form = {
        Combo("Action", {}, USBActions, 0),
        USBLine(Label("USBModemGroup", QStringLiteral(" USB Modem ")), false),
        USBLine(Combo("USBModemType", QStringLiteral("Typ"), USBTypes, 0), false),
        USBLine(Edit("USBModemVID", QStringLiteral("VID"), {}, 4), false),
        USBLine(Edit("USBModemPID", QStringLiteral("PID"), {}, 4), false),
        USBLine(Edit("USBModemInterface", QStringLiteral("Interfejs")), false),
        USBLine(Edit("USBModemProtocol", QStringLiteral("Protokół")), false),
        USBLine(Label("USBExGroup", QStringLiteral(" USB Ex ")), true),
        USBLine(Combo("USBExTyp", QStringLiteral("Typ"), USBTypes, 0), true),
        USBLine(Edit("USBExVID", QStringLiteral("VID"), {}, 4), true),
        USBLine(Edit("USBExPID", QStringLiteral("PID"), {}, 4), true),
        USBLine(Edit("USBExInterface", QStringLiteral("Interfejs")), true),
        USBLine(Edit("USBExProtocol", QStringLiteral("Protokół")), true),
    };
    // The packet groups the fields per kind (both PIDs, then both VIDs), its last four ending with "/".
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // The order here must not be carried over to Parse: the answer arranges the same fields
        // differently.
        return TPackets{NetworkNum(S.Index("Action")) + "@usb" + S.Text("USBModemPID") + '\r' +
                        S.Text("USBExPID") + '\r' + S.Text("USBModemVID") + '\r' + S.Text("USBExVID") + '\r' +
                        NetworkNum(S.Index("USBModemType")) + '/' + NetworkNum(S.Index("USBExTyp")) + '/' +
                        S.Text("USBModemInterface") + '/' + S.Text("USBExInterface") + '/' +
                        S.Text("USBModemProtocol") + '/' + S.Text("USBExProtocol") + '/'};
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"?usb"}; };
    // The answer orders the identifiers per port (the modem's PID and VID, then USB-Ex's), its last four
    // fields ending with CR.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        NextToken(UnframedAnswer(Answer), "?usb");
        for (const char *name : {"USBModemPID", "USBModemVID", "USBExPID", "USBExVID"})
            S[name].Text = NextToken("\r");
        for (const char *name : {"USBModemType", "USBExTyp"}) {
            bool ok = false;
            const int index = NextToken("/").toInt(&ok);
            // A type outside the list, such as "2" with two entries, leaves the combo without a
            // selection instead of an invalid index.
            S[name].Index = ok && index >= 0 && index < USBTypes.size() ? index : -1;
        }
        for (const char *name : {"USBModemInterface", "USBExInterface", "USBModemProtocol", "USBExProtocol"})
            S[name].Text = NextToken("\r");
    };
    return s;
}();
