/*
 * Describes two forms, one for server addresses and one for the ECR-EFT settings, each able to
 * program and to read back. The address form has its own class, which clears the controls before
 * checking an answer and keeps the last server kind and address in the settings file. The ECR-EFT
 * form is covered by its spec alone, where the chosen action switches between editing and reading.
 * Both parse answers through successive NextToken calls, so the calls must follow the order of the
 * fields.
 */
#include "FrameServerAddress.h"

#include "Common.IniFile.h"
#include "ConsoleFolders.h"
#include "FrameAnswer.h"
#include "StdUtils.h"

using namespace console;

namespace {

// The device counts servers from 1, so an item's position plus one is its number in the packets.
// Reordering the items would address another server.
const QStringList ServerKinds = {QStringLiteral("Serwer Centrum Przetwarzania Danych"),
                                 QStringLiteral("Serwer Azure API"), QStringLiteral("Serwer czasu (1)"),
                                 QStringLiteral("Serwer czasu (2)"),
                                 QStringLiteral("Serwer aktualizacji programu pracy kasy")};

const QStringList EFTActions = {QStringLiteral("Zaprogramuj ustawienia ECR-EFT"),
                                QStringLiteral("Odczytaj ustawienia ECR-EFT")};
// In this list and the three below, an item's position is the value sent to and read from the
// device, so "9600" travels as 3.
const QStringList EFTModes = {QStringLiteral("Drukarka jest serwerem"),
                              QStringLiteral("Drukarka jest klientem")};
const QStringList EFTSpeeds = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
const QStringList EFTFlowControls = {QStringLiteral("XONXOFF+RTSCTS"), QStringLiteral("RTSCTS"),
                                     QStringLiteral("Brak")};
const QStringList EFTLoggerStates = {QStringLiteral("Wyłączony"), QStringLiteral("Włączony")};
// Holds the controls used for programming, the send button included, so that one call in React
// switches them together.
const QStringList EFTSettings = {"TCPPort", "MACAddress",  "Mode",        "ServerAddress",
                                 "Speed",   "FlowControl", "LoggerState", "ButtonSend"};

// A number field: its value, or Otherwise when it is no number.
int ServerNumber(const QByteArray &Field, int Otherwise)
{
    // toInt gives 0 for a text that is no number, and 0 is a valid item, so only the flag tells
    // the two apart.
    bool ok = false;
    const int value = Field.toInt(&ok);
    return ok ? value : Otherwise;
}

QByteArray Num(int Value)
{
    return QByteArray::number(Value);
}

// An index field of the EFT answer into its combo and its line: the item's text, or Unknown (and no
// selection) for a field that is no number or lies outside the list.
void EFTIndexField(TFrameState &S, const QString &Name, const QStringList &Items, const QString &Line,
                   const QString &Unknown)
{
    // A speed field of "6" selects and shows "57600"; "8" lies past the last item, so it clears
    // the selection and shows Unknown.
    const int index = ServerNumber(NextToken("/"), -1);
    const bool known = index >= 0 && index < Items.size();
    S[Name].Index = known ? index : -1;
    S["DataRead"].Lines.append(ToBytes(Line.arg(known ? Items[index] : Unknown)));
}

} // namespace

const FrameSpec TServerAddressFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TServerAddressFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie i odczyt adresów serwerów");
    // The frame is checked by the frame's own answer handler after it cleared the controls; the checksum
    // is not checked.
    s.AnswerCheck = TAnswerCheck::FrameOnly;
    s.Form = {Combo("Kind", QStringLiteral("Typ serwera"), ServerKinds, 0),
              Edit("Address", QStringLiteral("Adres serwera"), kRepositoryServerAddress)};
    // Only the repository's and the cloud API's addresses can be read back.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (!Changed.isEmpty() && Changed != QLatin1String("Kind"))
            return;
        const int kind = S.Index("Kind");
        S.Enable("ButtonRead", kind == 0 || kind == 1);
    };
    // The address goes as typed.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // The server number follows the address here, the reverse of the answer's order. The first
        // time server, item 2, is sent as "3/" after the CR.
        return TPackets{"@SERW" + S.Text("Address") + '\r' + Num(S.Index("Kind") + 1) + '/'};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        return TPackets{"?SERW" + Num(S.Index("Kind") + 1) + '/'};
    };
    // The answer holds the server number first and the address second.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S["Kind"].Index = -1;
        S["Address"].Text.clear();
        NextToken(UnframedAnswer(Answer), "?SERW");
        // The fallback of 0 becomes -1 after the subtraction, so a field that is no number selects
        // nothing. "2" gives item 1, the Azure API server.
        const int kind = ServerNumber(NextToken("/"), 0) - 1;
        S["Kind"].Index = kind >= 0 && kind < ServerKinds.size() ? kind : -1;
        S["Address"].Text = NextToken("\r");
    };
    return s;
}();

TServerAddressFrame::TServerAddressFrame(QWidget *Parent)
    : TSpecSendOrReadFrame(TServerAddressFrameSpec, Parent)
{
}

// Clears the controls, checks the frame and only then lets the base class process the answer. A
// badly framed answer therefore leaves both controls empty instead of showing values from before.
void TServerAddressFrame::ProcessAnswer(const QByteArray &Answer)
{
    TFrameState s = State();
    s["Kind"].Index = -1;
    s["Address"].Text.clear();
    // The state was changed in a local copy, so it must be written back before the check below can
    // throw.
    SetState(s);
    // This frame names a bad frame in the printable form of the escaped control characters.
    if (!IsFramed(Answer)) {
        // Without a communication object there is nothing to ask for secret fields, and the list
        // stays empty.
        const QList<TSecretField> secrets =
            CommunicationObject ? CommunicationObject->AnswerSecrets(Answer) : QList<TSecretField>();
        // Masking comes before escaping because the field positions refer to the raw answer;
        // escaping first would lengthen the text and shift them.
        throw EInvalidPacketFrame(
            FormatMessage(console::TranslateText(rstrInvalidPacketFrame),
                          {QString::fromLatin1(EscapeControlChars(MaskSecretFields(Answer, secrets)))}));
    }
    TSpecSendOrReadFrame::ProcessAnswer(Answer);
}

void TServerAddressFrame::SaveSettings()
{
    const TFrameState s = State();
    TIniFile ini(GetSettingsFileName());
    // Stores the item position counted from 0, not the server number used in the packets; -1
    // stands for no selection.
    ini.WriteInteger(QLatin1String(ServerAddressSection), QLatin1String(ServerKindKey), s.Index("Kind"));
    ini.WriteString(QLatin1String(ServerAddressSection), QLatin1String(ServerAddressKey),
                    FromBytes(s.Text("Address")));
}

void TServerAddressFrame::LoadSettings()
{
    const TIniFile ini(GetSettingsFileName());
    TFrameState s = State();
    // The present values serve as defaults, so a missing entry leaves its control unchanged.
    const int kind =
        ini.ReadInteger(QLatin1String(ServerAddressSection), QLatin1String(ServerKindKey), s.Index("Kind"));
    // Accepts -1 to 4, where -1 is a saved empty selection. Another number, such as one from an
    // edited file, keeps the present kind.
    s["Kind"].Index = kind >= -1 && kind < ServerKinds.size() ? kind : s.Index("Kind");
    s["Address"].Text = ToBytes(ini.ReadString(
        QLatin1String(ServerAddressSection), QLatin1String(ServerAddressKey), FromBytes(s.Text("Address"))));
    SetState(s);
    // Whether the read button is enabled depends on the kind just loaded, so the reaction for Kind
    // is run here.
    React(QStringLiteral("Kind"));
}

const FrameSpec TECREFTSettingsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TECREFTSettingsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie i odczyt ustawień ECR-EFT");
    s.Stretch = QStringLiteral("DataRead");
    // The defaults are item positions: speed 6 is "57600", and the flow control starts with
    // nothing selected.
    s.Form = {
        Combo("ActionType", QStringLiteral("Akcja"), EFTActions, 0),
        [] {
            TFormLine l = Edit("TCPPort", QStringLiteral("Port TCP"));
            l.Hint = QStringLiteral("Od 1 do 65535");
            return l;
        }(),
        [] {
            TFormLine l =
                Edit("MACAddress", QStringLiteral("Adres MAC"), QStringLiteral("00:00:00:00:00:00"));
            l.Hint = QStringLiteral("Format: XX-XX-XX-XX-XX-XX lub XX:XX:XX:XX:XX:XX");
            return l;
        }(),
        Combo("Mode", QStringLiteral("Sposób łączenia po TCP/IP"), EFTModes, 0),
        Edit("ServerAddress", QStringLiteral("Adres serwera ECR-EFT")),
        Label("RS232Group", QStringLiteral(" Komunikacja RS232 dla ECR-EFT ")),
        Combo("Speed", QStringLiteral("Prędkość transmisji"), EFTSpeeds, 6),
        Combo("FlowControl", QStringLiteral("Kontrola przepływu"), EFTFlowControls, -1),
        Combo("LoggerState", QStringLiteral("Monitor transmisji"), EFTLoggerStates, 0),
        Memo("DataRead", QStringLiteral("Odczytane informacje")),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (!Changed.isEmpty() && Changed != QLatin1String("ActionType"))
            return;
        // Item 0 programs and item 1 reads, so this one flag sets the whole form.
        const bool write = S.Index("ActionType") == 0;
        S.Enable(EFTSettings, write);
        S.Enable("RS232Group", write);
        S["DataRead"].Visible = !write;
        S.Enable("ButtonRead", !write);
    };
    // The speed goes as its item index, a flow control left unselected as -1; texts go as typed.
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // The MAC address and the server address end in CR, the other fields in a slash. With the
        // default selections the part after the server address is "6/-1/0/".
        return TPackets{"@EFT" + S.Text("TCPPort") + '/' + S.Text("MACAddress") + '\r' +
                        Num(S.Index("Mode")) + '/' + S.Text("ServerAddress") + '\r' + Num(S.Index("Speed")) +
                        '/' + Num(S.Index("FlowControl")) + '/' + Num(S.Index("LoggerState")) + '/'};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Emptied before the request, so that lines of an earlier read do not stay if no answer is
        // parsed.
        S["DataRead"].Lines.clear();
        return TPackets{"?EFT"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        S["DataRead"].Lines.clear();
        // The fields come in the order in which Build writes them, so a new field has to be added
        // at the same place in both.
        NextToken(UnframedAnswer(Answer), "?EFT");
        // Each value goes into its control as well as into the text, so switching to programming
        // starts from what the device reported.
        S["TCPPort"].Text = NextToken("/");
        S["DataRead"].Lines.append("Port TCP: " + S.Text("TCPPort"));
        S["MACAddress"].Text = NextToken("\r");
        S["DataRead"].Lines.append("Adres MAC: " + S.Text("MACAddress"));
        EFTIndexField(S, "Mode", EFTModes, QStringLiteral("Sposób łączenia po TCP/IP: %1"),
                      QStringLiteral("Nieokreślony"));
        S["ServerAddress"].Text = NextToken("\r");
        S["DataRead"].Lines.append(ToBytes(QStringLiteral("Adres serwera ECR-EFT: ")) +
                                   S.Text("ServerAddress"));
        EFTIndexField(S, "Speed", EFTSpeeds, QStringLiteral("Prędkość transmisji RS232 dla ECR-EFT: %1"),
                      QStringLiteral("Nieokreślona"));
        EFTIndexField(S, "FlowControl", EFTFlowControls,
                      QStringLiteral("Kontrola przepływu RS232 dla ECR-EFT: %1"),
                      QStringLiteral("Nieokreślona"));
        EFTIndexField(S, "LoggerState", EFTLoggerStates, QStringLiteral("Monitor transmisji: %1"),
                      QStringLiteral("Stan nieokreślony"));
    };
    return s;
}();
