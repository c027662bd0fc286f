/*
 * Carries commands to a printer and brings back its answers over a serial or parallel port, a TCP
 * socket or a link of the communication hub, with a second port beside the printer port. Send
 * frames a packet for the protocol in use into OutputBuffer, WriteBuffer puts it on the selected
 * route, and Read collects the answer until a terminator, a length or the time limit is met.
 * OutputBuffer and OutputSecrets belong together: the ranges tell which bytes views, logs and
 * messages must mask. SelectPort has to run before traffic, because it sets the port kind, the hub
 * flag and TCP mode that the other methods branch on. Component callbacks and the Esc key only set
 * flags during a transfer; exceptions follow once control is back in this class.
 */
#include "DQX210.h"

#include "Common.Conversions.h"
#include "Common.IniFile.h"
#include "Common.SaveFile.h"
#include "ConsoleBusy.h"
#include "DQX210.Errors.h"
#include "FailureShown.h"
#include "LinkServices.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "StdUtils.h"
#include "Translation.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

using namespace qx210;
using console::TBusyGuard;
using console::TMessageButton;
using console::TMessageKind;
using console::TMessageRequest;

QString rstrSelectPort = QStringLiteral("Wybierz port...");
// Doubles as the name of the "no port" choice: DefaultPortName and SelectPort store its
// translation as a port name and PortIsNone compares names with that translation, so these places
// must keep using the same text.
QString rstrPortNone = QStringLiteral("Brak");
QString rstrCanNotOpenPort = QStringLiteral("Nie można otworzyć portu %s");
QString rstrChangePort = QStringLiteral(". Zmień port !");
QString rstrCanNotConnectTCP = QStringLiteral("Nie można nawiązać połączenia TCP/IP.\r\nBłąd: \"%s\"");
QString rstrTCPConnectionLost =
    QStringLiteral("Połączenie TCP/IP z drukarką zostało przerwane (%s).\r\nOtwórz port ponownie.");
// FormatMessage fills the placeholders in order. The milliseconds for %d are handed over as text
// already converted, and the sent packet is masked before it goes in.
QString rstrTCPReadTimeout =
    QStringLiteral("Drukarka nie odpowiedziała w ciągu %d ms przez połączenie TCP/IP (wysłano: %s).");
QString rstrCommunicationReset =
    QStringLiteral("Komunikacja wyzerowana: odrzucono dane oczekujące na odczyt.");
QString rstrHubTimeout = QStringLiteral("Przekroczony został limit czasu oczekiwania na odpowiedź...");
QString rstrParallelRead = QStringLiteral(
    "Odczyt przez port równoległy jest niemożliwy! \r\nZmień port lub nie używaj instrukcji odczytu!");
QString rstrNoAck = QStringLiteral("Drukarka nie odesłała <ACK>");
QString rstrBadCRC = QStringLiteral("Drukarka odesłała złą sumę CRC = %s!\r\nObliczona suma CRC = %s");
QString rstrUserBreakTCP = QStringLiteral("Błędna komunikacja z drukarką przerwana przez użytkownika");
QString rstrCommErrorCaption = QStringLiteral("Błąd komunikacji z drukarką");
QString rstrTransferTimeout = QStringLiteral("Przekroczony został maksymalny czas transferu danych.");
QString rstrSystemError = QStringLiteral("System zgłosił błąd nr ");
QString rstrPortError = QStringLiteral("Wykryto błąd portu: ");
QString rstrRestartNeeded =
    QStringLiteral("Konieczny był restart komunikacji.\r\nSpróbuj ponownie wykonać operację.");
QString rstrSerialCommError = QStringLiteral("Wystąpił błąd podczas komunikacji przez port szeregowy.");
QString rstrCommInterrupted = QStringLiteral("Komunikacja została przerwana.");
QString rstrBreakQuestion = QStringLiteral("Czy rzeczywiście chcesz przerwać transmisję?");
QString rstrCommInterruptedByUser = QStringLiteral("Komunikacja została przerwana przez użytkownika.");
QString rstrPrinterError = QStringLiteral("Błąd drukarki fiskalnej!");
QString rstrExecutionTime = QStringLiteral("Czas wykonania: ");

namespace {

const QString CONFIGURATION = QStringLiteral("Configuration");
// SelectPort compares the chosen name with this text exactly, case included; this match alone
// turns TCP mode on.
const QString TCP_NAME = QStringLiteral("TCP/IP");
const QByteArray NUL_TERMINATOR(1, '\0');

// Indexed by the component's error kind in ShowTransferError, which limits the kind to 0..4, so
// the table must keep five entries in this order.
const char *const ErrorKindNames[] = {"None", "UserBreak", "Timeout", "System", "Device"};

// One bit of a port error code with the text shown for it. Each text starts with its own line
// break, so CheckPortError can append matches one after another.
struct TPortErrorFlag {
    int Flag;
    const char *Text;
};
// The values are separate bits, so one code can match several entries: code 6 contains 2 and 4 and
// gives the overrun and the parity line.
const TPortErrorFlag PortErrorFlags[] = {
    {1, "\r\nReceive Queue overflow (1)"},
    {2, "\r\nReceive Overrun Error (2)"},
    {4, "\r\nReceive Parity Error (4)"},
    {8, "\r\nReceive Framing error (8)"},
    {16, "\r\nBreak Detected (16)"},
    {256, "\r\nTX Queue is full (256)"},
    {512, "\r\nLPTx Timeout (512)"},
    {1024, "\r\nLPTx I/O Error (1024)"},
    {2048, "\r\nLPTx Device not selected (2048)"},
    {4096, "\r\nLPTx Out-Of-Paper (4096)"},
    {32768, "\r\nRequested mode unsupported (32768)"},
};

// Name is the port name as the user selects it; Number, Channel, Master and LinkName are the
// arguments ConnectHub passes to the hub for it.
struct THubChannel {
    const char *Name;
    int Number;
    const char *Channel;
    const char *LinkName;
    bool Master;
};
// Names are held in upper case because ConnectHub compares them with the trimmed, upper-cased port
// name; an entry with a lower-case letter would not be found.
const THubChannel HubChannels[] = {
    {"KAVRCOMMHUB AUX 1", 10, "AUX 1", "AUX 1", true},
    {"KAVRCOMMHUB AUX 2", 11, "AUX 2", "AUX 2", true},
    {"KAVRCOMMHUB PC2", 12, "PC2", "PC2", true},
    {"KAVRCOMMHUB ZARVI", 3, "Zarvi", "Zarvi", false},
    {"KAVRCOMMHUB SCANNER3", 9, "Scanner3", "Scanner3", true},
    {"KAVRCOMMHUB EFT", 13, "EFT", "EFT", true},
};
// Taken for a hub name that is not in the table, so any other name starting with K connects to
// channel 1.
const THubChannel DefaultHubChannel{"", 1, "PRNChannel1", "PRNLink1", true};

// One letter decides: after trimming and upper-casing, a name that starts with K goes to the hub
// and not to a port component. Names in HubChannels must keep that first letter.
bool IsHubName(const QString &Name)
{
    return Name.trimmed().toUpper().startsWith(QLatin1Char('K'));
}

void ShowBox(TMessageKind Kind, const QString &Text, const QString &Caption = QString())
{
    TMessageRequest request;
    request.Kind = Kind;
    request.Caption = Caption;
    request.Text = Text;
    console::MessageBoxes().Show(request);
}

// The text passed into a read names the terminator to wait for. An empty text or a single NUL
// means there is none, and the read then ends by length.
bool HasTerminator(const QByteArray &Text)
{
    return !Text.isEmpty() && Text != NUL_TERMINATOR;
}

// Where a read that waits for Terminator ends in Data: after the terminator ("\" counts only after ESC, as
// every frame ends), else -1.
qsizetype TerminatorEnd(const QByteArray &Data, const QByteArray &Terminator)
{
    const QByteArray mark = Terminator == "\\" ? QByteArray() + ESC + '\\' : Terminator;
    const qsizetype at = Data.indexOf(mark);
    // The returned position counts the terminator itself, so it can be used directly as a length.
    // With the bytes a, b, ESC, \, c and the terminator "\", the mark is found at 2 and the result
    // is 4.
    return at < 0 ? -1 : at + mark.size();
}

} // namespace

// Constructing the exception already shows the message box, before anything is thrown. Create one
// only where the user must be told at that moment, and let handlers ask ShownWhenRaised before
// they show the message again.
ECommError::ECommError(const QString &Message) : Exception(Message)
{
    ShowBox(TMessageKind::Error, Message, rstrCommErrorCaption);
}

// True for ECommError and types derived from it, whose constructor has shown the message.
bool ShownWhenRaised(const std::exception &E)
{
    return dynamic_cast<const ECommError *>(&E) != nullptr;
}

// Gives the range between "@NAAK" and the next CR, or the end of the text when no CR follows. For
// "@NAAK1234" and a CR the search hits 0, the range starts at 5 and is 4 bytes long. Without the
// marker the list is empty and nothing is masked.
QList<TSecretField> NAAKKeyRule(const QByteArray &Answer)
{
    const qsizetype at = Answer.indexOf("@NAAK");
    if (at < 0)
        return {};
    const qsizetype from = at + 5;
    qsizetype to = Answer.indexOf(CR, from);
    if (to < 0)
        to = Answer.size();
    return {{from, to - from}};
}

// Finds the field after the third slash that follows the first CR behind "EPAR". In "2@EPAR", CR,
// "A/B/C/KEY", CR the CR is at 6 and the slashes at 8, 10 and 12, so the range is offset 13,
// length 3. A text with fewer slashes yields no range.
QList<TSecretField> EReceiptKeyRule(const QByteArray &Text)
{
    const qsizetype id = Text.indexOf("EPAR");
    // The marker counts only with '@' or '?' directly before it. Testing id < 1 first keeps the
    // look at the preceding byte inside the text.
    if (id < 1 || (Text.at(id - 1) != '@' && Text.at(id - 1) != '?'))
        return {};
    // The form "1@EPAR" is left unmasked; the '?' form is not subject to this exception.
    if (Text.at(id - 1) == '@' && id >= 2 && Text.at(id - 2) == '1')
        return {};
    qsizetype at = Text.indexOf(CR, id);
    for (int field = 0; field < 3 && at >= 0; ++field)
        at = Text.indexOf('/', at + 1);
    if (at < 0)
        return {};
    ++at;
    // A field that runs to the end without a CR is masked to the end, so a cut-off answer does not
    // show part of it.
    qsizetype end = Text.indexOf(CR, at);
    if (end < 0)
        end = Text.size();
    return {{at, end - at}};
}

// ---- creation and settings ----

TQX210::TQX210(TIniFile *Settings, const QStringList &Arguments, IQX210Host *Host, QObject *Parent)
    : QObject(Parent), FSettings(Settings), FHost_(Host ? Host : &FNoHost)
{
    for (TYLQCommDevice *port : {&COMPort, &PC2COMPort}) {
        port->AutoRdInfo = QStringLiteral("Odbieranie...");
        port->AutoWrInfo = QStringLiteral("Wysyłanie...");
        port->RdTimeout = port->WrTimeout = 6000000;
        port->RdByteTimeout = port->WrByteTimeout = 250;
        port->UseRdTimeouts = port->UseWrTimeouts = true;
        // The component calls these inside its transfer; the link acts on them once the transfer returned.
        port->OnError = [this](TYLQCommDevice *Sender) { FPendingError = Sender; };
        port->OnUserBreak = [this](TYLQCommDevice *Sender, TYLQCommOperation &Operation, bool &Cancel) {
            COMPortUserBreak(Sender, Operation, Cancel);
        };
    }
    // Stored as a function and called only when a hub port is first selected, so a set-up without
    // hub ports never asks for the hub. It has to be set before the SelectPort calls below.
    HubProvider = [] { return ObtainCommHub(); };
    // Each rule gets the whole answer and returns its own ranges. AnswerSecrets joins them, so a
    // further rule can be added without touching the others.
    FAnswerRules.push_back(NAAKKeyRule);
    FAnswerRules.push_back(EReceiptKeyRule);
    FErrorDlg = std::make_unique<TQx210ErrorDlg>(FHost_);
    // Installed on the application, so Esc is seen whichever window has the focus.
    qApp->installEventFilter(this);
    // An Esc pressed before a run (closing a box, leaving an edit) is no abort of the run.
    console::TBusyGuard::AddRunStartHandler(this, [this] { UserAbort = false; });

    // Without a settings file the readers return the defaults, so the object also works with
    // Settings null.
    const auto readInt = [this](const QString &Key, int Default) {
        return FSettings ? FSettings->ReadInteger(CONFIGURATION, Key, Default) : Default;
    };
    const auto readString = [this](const QString &Key, const QString &Default) {
        return FSettings ? FSettings->ReadString(CONFIGURATION, Key, Default) : Default;
    };
    PrinterVersion = readInt("PrinterVersion", 0);
    FHost_->SelectPrinterVersionAction(PrinterVersion == 1 ? 1 : 0);
    ProtocolVersion = readInt("ProtocolVersion", 0);
    // Values above 1 other than 3 fall back to 0: a stored 2 or 7 starts as protocol 0, while 3 is
    // kept.
    if (ProtocolVersion > 1 && ProtocolVersion != 3)
        ProtocolVersion = 0;
    CharacterSet = readInt("CharacterSet", 2);
    IgnoredParameter.clear();

    // A number that does not convert is shown, and the default is used, so the program still starts.
    const auto number = [](const QString &Text, int Default) {
        bool ok = false;
        const int value = Text.toInt(&ok);
        if (!ok) {
            ShowBox(TMessageKind::Error, "\"" + Text + "\" nie jest prawidłową liczbą całkowitą.");
            return Default;
        }
        return value;
    };
    // The first command-line argument replaces the stored host, TCP port, speed and port name of
    // the printer port; the second port is read from the settings in both cases. Host, TCP port
    // and speed must be set before SelectPort, because it opens the port at once with them.
    if (Arguments.isEmpty()) {
        FHost = readString("IP", QString());
        FTCPPort = readInt("TCPPort", 6001);
        COMPort.SetBaudRate(readInt("CurrPortBaudRate", cbr9600));
        SelectPort(readString("CurrPort", DefaultPortName(0)), 0);
    } else {
        const QString line = Arguments.front();
        FHost = ConfigValue(line, "Host", QString());
        FTCPPort = number(ConfigValue(line, "Port", "6001"), 6001);
        // The command line gives the speed in baud, so "9600" is converted to the component's
        // index first. The settings file holds the component's own value, as WriteSettings stored
        // it, and needs no conversion.
        COMPort.SetBaudRate(ConfigBaudIndex(number(ConfigValue(line, "Speed", "9600"), 9600)));
        SelectPort(ConfigValue(line, "PortName", DefaultPortName(0)), 0);
    }
    PC2COMPort.SetBaudRate(readInt("CurrPC2PortBaudRate", cbr9600));
    SelectPort(readString("CurrPC2Port", DefaultPortName(1)), 1);
}

// PortIndex 0 is the printer port and 1 the second port, here as in the other methods that take an
// index.
QString TQX210::DefaultPortName(int PortIndex)
{
#ifdef Q_OS_WIN
    return PortIndex == 0 ? QStringLiteral("COM1") : QStringLiteral("COM2");
#else
    // No port is called "COM1" here, and which serial device a set-up uses differs from machine to machine:
    // a fresh settings file selects none, so the console opens nothing that is not there and the technician
    // picks the port from the list.
    (void)PortIndex;
    return console::TranslateText(rstrPortNone);
#endif
}

TQX210::~TQX210()
{
    qApp->removeEventFilter(this);
    // An exception must not leave a destructor, or the program is terminated. The settings are
    // written first, so a port that fails to close cannot prevent that.
    try {
        WriteSettings();
        ClosePort(1);
        ClosePort(0);
    } catch (const std::exception &) {
        // Closing at the end of the program: nothing is left to tell.
    }
    if (FSocket) {
        FSocket->disconnect(this); // a close of our own is no lost link
        FSocket->abort();
    }
}

// Stores the current choices under the keys the constructor reads back; a key renamed here must be
// renamed there. Host, TCP port and speed are written as they stand, also when they came from the
// command line.
void TQX210::WriteSettings()
{
    if (!FSettings)
        return;
    FSettings->BeginUpdate();
    FSettings->WriteInteger(CONFIGURATION, "PrinterVersion", PrinterVersion);
    // Only the lower seven bits are stored: a value of 129 would be written as 1.
    FSettings->WriteInteger(CONFIGURATION, "ProtocolVersion", ProtocolVersion & 0x7F);
    FSettings->WriteInteger(CONFIGURATION, "CharacterSet", CharacterSet);
    FSettings->WriteString(CONFIGURATION, "CurrPort", PrinterPortName);
    FSettings->WriteInteger(CONFIGURATION, "CurrPortBaudRate", COMPort.BaudRate());
    FSettings->WriteString(CONFIGURATION, "CurrPC2Port", PC2PortName);
    FSettings->WriteInteger(CONFIGURATION, "CurrPC2PortBaudRate", PC2COMPort.BaudRate());
    FSettings->WriteInteger(CONFIGURATION, "TCPPort", FTCPPort);
    FSettings->WriteString(CONFIGURATION, "IP", FHost);
    FSettings->EndUpdate();
}

void TQX210::SetPrinterVersion(int Version)
{
    PrinterVersion = Version;
}

// ---- ports ----

bool TQX210::PortIsNone(const QString &Name, bool ShowMessage, bool RaiseError) const
{
    // Asked before every packet and answer: compared without making upper-case copies.
    if (Name.compare(console::TranslateText(rstrPortNone), Qt::CaseInsensitive) != 0)
        return false;
    // RaiseError takes precedence over ShowMessage, so a caller that asks for the exception gets
    // no message box from here.
    if (RaiseError)
        throw ENoPortSelected(console::TranslateText(rstrSelectPort));
    if (ShowMessage)
        console::ShowPlainMessage(console::TranslateText(rstrSelectPort));
    return true;
}

void TQX210::RequirePort() const
{
    PortIsNone(PrinterPortName, false, true);
}

// The mode is set before connecting and stays on when ConnectTCP throws; a later write then ends
// in CheckTCPConnection. Clearing UserAbort keeps an earlier Esc from ending the first read on the
// new connection.
void TQX210::SetTCPMode(bool On)
{
    UserAbort = false;
    TCPMode = On;
    if (On)
        ConnectTCP();
    else if (FSocket && FSocket->state() != QAbstractSocket::UnconnectedState) {
        FSocket->disconnect(this); // a close of our own is no lost link
        FSocket->abort();
    }
}

// Replaces any former socket and waits up to 3 seconds for the connection. The handlers are
// attached after success, so a failed attempt arrives as one ECanNotConnect and not additionally
// through the error and disconnect signals.
void TQX210::ConnectTCP()
{
    if (FSocket) {
        FSocket->disconnect(this); // a close of our own is no lost link
        FSocket->abort();
    }
    FSocket = std::make_unique<QTcpSocket>();
    // Bytes left from the former connection would otherwise be taken for the first answer on the
    // new one.
    FTCPBuffer.clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Unbuffered: a write goes to the socket at once and a read takes what the socket holds, without the
    // framework's buffers and the write notifier switched on and off around every packet (each switch
    // wakes the event loop once more).
    FSocket->connectToHost(FHost, static_cast<quint16>(FTCPPort),
                           QIODevice::ReadWrite | QIODevice::Unbuffered);
    const bool connected = FSocket->waitForConnected(3000);
    // Override cursors are stacked, so each set needs one restore. It is done before the failure
    // check, because the throw below would leave the wait cursor on.
    QGuiApplication::restoreOverrideCursor();
    if (!connected) {
        // The text is copied before the abort, which may reset the socket's error state.
        const QString error = FSocket->errorString();
        FSocket->abort();
        throw ECanNotConnect(FormatMessage(rstrCanNotConnectTCP, {error}));
    }
    // Turns off the collecting of small packets, so a single status byte leaves at once. The
    // option needs an existing connection, hence the place after the wait.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(FSocket.get(), &QTcpSocket::readyRead, this, &TQX210::TakeTCPData);
    // A counter and not a flag: each wait remembers the value at its start and compares, so an old
    // error does not end a new wait and nobody has to reset anything.
    connect(FSocket.get(), &QTcpSocket::errorOccurred, this, [this] { ++FSocketErrors; });
    // A connection the device ends shows the port closed at once, as "Zamknij port" would.
    connect(FSocket.get(), &QTcpSocket::disconnected, this, [this] { ShowTCPClosed(); });
    ShowOpenButtons("Połączenie z " + PrinterPortName, "Zamknięcie połączenia z " + PrinterPortName,
                    QString());
}

// Called once a port is open. ComItem names the menu item to check and is filled only for a serial
// port; TCP and hub links pass an empty text.
void TQX210::ShowOpenButtons(const QString &OpenHint, const QString &CloseHint, const QString &ComItem)
{
    IQX210Host::TPortButtons buttons;
    buttons.OpenDown = true;
    buttons.OpenHint = OpenHint;
    buttons.CloseDown = false;
    buttons.CloseHint = CloseHint;
    buttons.ResetEnabled = true;
    buttons.CheckedComItem = ComItem;
    FHost_->ShowPortButtons(buttons);
}

void TQX210::ShowPortOpenError(const QString &Name)
{
    ShowBox(TMessageKind::Error, FormatMessage(rstrCanNotOpenPort, {Name}) + rstrChangePort);
}

// Chooses the route by the hub flag of the port that is being left, so it must run before
// SelectPort changes that flag. The TCP socket is not closed here; SetTCPMode, ConnectTCP and the
// destructor do that. Buttons belong to the printer port, so index 1 returns before them.
void TQX210::ClosePort(int PortIndex)
{
    if (OnHub(PortIndex)) {
        if (Hub && Link(PortIndex))
            Hub->Disconnect(Link(PortIndex));
    } else {
        Component(PortIndex).SetActive(false);
    }
    if (PortIndex != 0)
        return;
    IQX210Host::TPortButtons buttons;
    buttons.OpenHint = "Otwarcie portu " + PrinterPortName;
    buttons.CloseHint = "Port " + PrinterPortName + " jest zamknięty";
    FHost_->ShowPortButtons(buttons);
}

// Selecting the current name again runs the full close and open: a TCP port reconnects, and a hub
// port asks for a new link.
void TQX210::ReopenPort()
{
    SelectPort(PrinterPortName, 0);
}

// The order matters: the old port is closed while its flags still describe it, then TCP mode is
// switched, and only then is the new name stored. An empty name counts as "none", which leaves the
// component inactive and shows no error.
void TQX210::SelectPort(const QString &NameIn, int PortIndex)
{
    UserAbort = false;
    const QString name = NameIn.isEmpty() ? console::TranslateText(rstrPortNone) : NameIn;
    ClosePort(PortIndex);
    // Only the printer port can be the TCP client: the second port never ends its connection.
    if (PortIndex == 0)
        SetTCPMode(name == TCP_NAME);
    // Kept for a failed open: ConnectHub and the handler at the end both put this name back.
    const QString previous = PortName(PortIndex);
    PortName(PortIndex) = name;
    // Stays false until ConnectHub has obtained a link, so a failed hub connection does not leave
    // the port marked as being on the hub.
    OnHub(PortIndex) = false;
    int &kind = PortIndex == 1 ? PC2PortKind : PrinterPortKind;
    if (PortIsNone(name, false, false)) {
        kind = 0;
        Component(PortIndex).SetActive(false);
        return;
    }
    // SetTCPMode has already opened the connection, so no component is activated for this name.
    if (PortIndex == 0 && TCPMode) {
        kind = 0;
        return;
    }
    COMPort.RdTimeout = COMPort.WrTimeout = 10000;
    if (IsHubName(name)) {
        kind = 0;
        ConnectHub(name, PortIndex, previous);
        if (PrinterPortOnHub)
            ShowOpenButtons("Połączenie z " + PrinterPortName, "Zamknięcie połączenia z " + PrinterPortName,
                            QString());
        return;
    }
    const TPortNameCheck check = CheckPortName(name, CurrentPortPlatform(), {});
    const QString upper = name.trimmed().toUpper();
    const QChar first = upper.isEmpty() ? QChar() : upper.front();
    // An accepted name brings its kind with it. A refused one is judged by its first letter, so "
    // lpt7", if refused, becomes "LPT7" and counts as parallel; with any other letter the former
    // kind stays. A refused name is still tried below, and the open itself decides.
    kind = check.Accepted ? check.Kind : first == 'C' ? pkSerial : first == 'L' ? pkParallel : kind;
    TYLQCommDevice &port = Component(PortIndex);
    try {
        port.SetActive(false);
        port.SetPortName(name);
        port.SetActive(true);
        if (PortIndex == 0)
            ShowOpenButtons("Port " + name + " jest otwarty", "Zamknięcie portu " + name,
                            kind == pkSerial ? port.PortName() : QString());
    } catch (const Exception &) {
        ShowPortOpenError(name);
        PortName(PortIndex) = previous;
        port.RestorePortName(previous);
    }
}

// Looks the name up without regard to case or outer blanks: "kavrcommhub eft" gives channel 13. A
// failure is reported like a port that does not open and the previous name is restored.
void TQX210::ConnectHub(const QString &Name, int PortIndex, const QString &Previous)
{
    THubChannel channel = DefaultHubChannel;
    for (const THubChannel &c : HubChannels)
        if (Name.trimmed().toUpper() == QLatin1String(c.Name))
            channel = c;
    try {
        // The hub is obtained once and then kept, so both ports share it.
        if (!Hub)
            Hub = HubProvider();
        if (!Hub)
            throw EOleError(QStringLiteral("no hub"));
        // Under pvSTX the channel number and both names are fixed and only Master comes from the
        // table; the other protocols take all four values from the table entry.
        Link(PortIndex) = ProtocolVersion == pvSTX ? Hub->Connect(3, "KRT-KRP", channel.Master, "Halvor Pl")
                                                   : Hub->Connect(channel.Number, channel.Channel,
                                                                  channel.Master, channel.LinkName);
        OnHub(PortIndex) = true;
    } catch (const Exception &) {
        ShowPortOpenError(Name);
        PortName(PortIndex) = Previous;
    }
}

// A component port opens the component's own set-up. For a hub port the host edits the two
// time-outs as text, and cancelling leaves both unchanged.
void TQX210::ConfigurePort(int PortIndex)
{
    if (!IsHubName(PortName(PortIndex))) {
        Component(PortIndex).SystemCommSetup();
        return;
    }
    QString standard = QString::number(StandardTimeout), test = QString::number(TestTimeout);
    if (!FHost_->ShowHubProperties(standard, test))
        return;
    bool ok = false;
    StandardTimeout = standard.trimmed().toInt(&ok);
    // A failed conversion has already put 0 into the field, so the default must be set after it:
    // "abc" gives 10000 here and 60000 for the test time-out.
    if (!ok)
        StandardTimeout = 10000;
    TestTimeout = test.trimmed().toInt(&ok);
    if (!ok)
        TestTimeout = 60000;
    // Takes effect with the next hub read; without this line the new value would only be
    // remembered.
    HubReadTimeout = StandardTimeout;
}

// Discards what either port has waiting. It runs before status queries and before communication
// errors are raised, because late bytes of an abandoned answer would be read as the answer to the
// next command.
void TQX210::ClearInput()
{
    if (TCPMode && FSocket) {
        // Bytes still in the socket are fetched first; clearing the buffer alone would let them
        // appear in the next read.
        TakeTCPData();
        FTCPBuffer.clear();
    }
    for (const int index : {0, 1}) {
        if (OnHub(index)) {
            if (Link(index))
                Link(index)->Reset();
        } else {
            Component(index).Purge();
        }
    }
}

// A running short read wins over the link's own setting; after it come hub, TCP and serial port in
// the order the link is chosen. Read uses the value to limit its search for a chunk of the own
// channel.
int TQX210::GetReadTimeout() const
{
    if (FShortReadTimeout > 0)
        return FShortReadTimeout;
    if (PrinterPortOnHub)
        return HubReadTimeout;
    if (TCPMode)
        return static_cast<int>(TCPReadTimeout);
    return COMPort.RdTimeout;
}

// Writes the field of the link in use, so the value does not follow when another kind of port is
// selected. A short read in progress is not affected, as its limit is a separate field.
void TQX210::SetReadTimeout(int Value)
{
    if (PrinterPortOnHub)
        HubReadTimeout = Value;
    else if (TCPMode)
        TCPReadTimeout = Value;
    else
        COMPort.RdTimeout = Value;
}

// Esc is recorded before input is dropped, so it can end a waiting read although the key event
// itself reaches no control. Changing this order would make a waiting read impossible to abort.
bool TQX210::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape) {
        UserAbort = true;
        // The flag alone is looked at only when the pause loop returns, so the loop has to be told
        // to quit.
        if (FPauseLoop)
            FPauseLoop->quit();
    }
    if (FWaiting && Event->isInputEvent())
        return true; // a waiting read drops input
    return QObject::eventFilter(Watched, Event);
}

// ---- sending ----

bool TQX210::Send(const QByteArray &Text, int Flags, int PortIndex, const QList<TSecretField> &Secrets)
{
    // With no port selected the user is told and false comes back without an exception. False is
    // also the result while a batch collects packets, so it does not by itself mean failure.
    if (PortIsNone(PortName(PortIndex), true, false))
        return false;
    TWireText wire = FramePacket(Text, Flags, ProtocolVersion, ChannelIndex, Secrets);
    if (Batching) {
        // The ranges are counted from the start of this packet and must be moved behind the bytes
        // already collected: with 20 bytes in the buffer, offset 5 becomes 25. This has to happen
        // before the append, which changes the size.
        for (TSecretField &s : wire.Secrets)
            s.Offset += OutputBuffer.size();
        OutputBuffer += wire.Bytes;
        OutputSecrets += wire.Secrets;
        return false;
    }
    // Kept in members because the write, the time-out message and the error dialog's list all take
    // the packet and its ranges from there.
    OutputBuffer = wire.Bytes;
    OutputSecrets = wire.Secrets;
    bool result = false;
    try {
        result = WriteBuffer(PortIndex);
        Log([&] { return "-> " + MaskedPrintable(OutputBuffer, OutputSecrets); });
    } catch (const Exception &e) {
        Log("<- ERROR   " + e.Message().toUtf8());
        throw;
    }
    // Under this protocol each packet is confirmed by a frame that ends in EOT, with ACK at index
    // 24. An answer below 25 bytes cannot hold it, so the length is tested first. A missing ACK is
    // shown but not thrown, and the write's result is still returned.
    if (ProtocolVersion == pvEnvelope) {
        QByteArray answer(1, EOT);
        QThread::msleep(50);
        Read(answer, 256, 0, true);
        if (answer.size() < 25 || answer[24] != ACK)
            ShowBox(TMessageKind::Error,
                    rstrNoAck + "(" + TConverter::AnsiToStr(EscapeControlChars(answer)) + ")");
    }
    return result;
}

// Sends without showing the packet or its answer in the views and without calling OnWritten;
// logging goes on. The former value is restored on both ways out, so a quiet send inside another
// one does not end the outer silence.
bool TQX210::QuietSend(const QByteArray &Text, int Flags)
{
    const bool quiet = FQuiet;
    FQuiet = true;
    try {
        const bool result = Send(Text, Flags, 0);
        FQuiet = quiet;
        return result;
    } catch (...) {
        FQuiet = quiet;
        throw;
    }
}

void TQX210::ShowSent(const QByteArray &Bytes, const QList<TSecretField> &Secrets)
{
    if (!SentView || FQuiet)
        return;
    // The view shows the mask and keeps the real bytes, so what is sent again from it is never the mask.
    SentView->setProperty("realText", Bytes);
    SentViewContent = {Bytes, Secrets, TConverter::AnsiToStr(MaskedPrintable(Bytes, Secrets))};
    SentView->setPlainText(SentViewContent.Shown);
}

// The ranges refer to Answer exactly as passed in. Text still split into chunks has to go through
// MaskedAnswer, which maps the ranges back.
QList<TSecretField> TQX210::AnswerSecrets(const QByteArray &Answer) const
{
    QList<TSecretField> secrets;
    for (const TAnswerSecretRule &rule : FAnswerRules)
        secrets += rule(Answer);
    return secrets;
}

QByteArray TQX210::MaskedAnswer(const QByteArray &Text) const
{
    // The rules read the answer's own text: under protocol 3 the data of its chunks.
    return MaskedPrintable(Text, AnswerSecretsThroughChunks(Text, [this](const QByteArray &Answer) {
                               return AnswerSecrets(Answer);
                           }));
}

void TQX210::ShowReceived(const QByteArray &Text)
{
    if (!ReceivedView || FQuiet)
        return;
    // The property holds the real bytes while the view displays the masked text.
    ReceivedView->setProperty("realText", Text);
    ReceivedView->setPlainText(TConverter::AnsiToStr(MaskedAnswer(Text)));
}

// Sends OutputBuffer by the route of the port and then does what the current mode asks: time the
// printer, list the sequence, read the reply. With CaptureOnly nothing is sent or shown and the
// packet merely stays in OutputBuffer.
bool TQX210::WriteBuffer(int PortIndex)
{
    if (CaptureOnly)
        return false;
    ShowSent(OutputBuffer, OutputSecrets);
    if (OnWritten && !FQuiet)
        OnWritten(OutputBuffer, PortIndex);
    // A hub link returns from here, so the port error check, the time measurement and the sequence
    // list below apply to component ports and TCP only.
    if (OnHub(PortIndex)) {
        Link(PortIndex)->WriteString(OutputBuffer);
        return PortIndex == 0 && ReadReplies ? ReadReply() : false;
    }
    TYLQCommDevice &port = Component(PortIndex);
    // The second port is never a TCP client and goes straight to its component; WriteDevice
    // chooses between socket and COMPort for the printer port.
    if (PortIndex == 1)
        PortTransfer(port, [&] { return port.Write(OutputBuffer); });
    else
        WriteDevice(OutputBuffer);
    LastWriteResult = CheckPortError(&port);

    // Measures the time until a query sent after the packet is answered. The query comes back
    // through WriteBuffer, and FTiming keeps that inner call from starting a measurement of its
    // own without end.
    if (!ReadReplies && TimePanel && TimePanel->isVisible() && !FTiming) {
        FTiming = true;
        TimePanel->setText(rstrExecutionTime + "...");
        QElapsedTimer clock;
        clock.start();
        try {
            unsigned char answer = 0;
            QStringList scratch;
            qint64 elapsed = 0;
            if (TimeMeasurement == 1)
                QueryStatusByte(ENQ, answer);
            else if (TimeMeasurement == 2)
                QueryStatusByte(DLE, answer);
            else if (TimeMeasurement == 3)
                ReadStatus(scratch, false, true, false, PrinterVersion == 1, elapsed);
        } catch (...) {
            // Reset before the exception goes on; otherwise a single failed query would switch
            // time measurement off for good.
            FTiming = false;
            throw;
        }
        FTiming = false;
        if (TimeMeasurement != 0)
            TimePanel->setText(rstrExecutionTime + QString::number(clock.elapsed()) + " ms");
    }
    if (SequenceLog)
        FErrorDlg->AddSequence(OutputBuffer, OutputSecrets);
    if (ReadReplies)
        ReadReply();
    return LastWriteResult;
}

// Runs one transfer of a component and turns what its callbacks recorded into exceptions
// afterwards, so nothing is thrown through the component's own code. Both marks are cleared first,
// so that an event from an earlier transfer cannot fail this one.
bool TQX210::PortTransfer(TYLQCommDevice &Port, const std::function<bool()> &Transfer)
{
    (void)Port;
    FPendingError = nullptr;
    FPendingBreak = false;
    bool ok = false;
    {
        TBusyGuard::TDispatchScope nested;
        ok = Transfer();
    }
    // A break by the user is handled before an error, and a recorded error is dropped with it, so
    // the user is not shown an error box for a transfer they cancelled.
    if (FPendingBreak) {
        FPendingBreak = false;
        FPendingError = nullptr;
        ClearInput();
        throw EQX210CommError(rstrCommInterruptedByUser);
    }
    // The mark is emptied before the call, because COMPortError may throw or open the port again.
    if (TYLQCommDevice *failed = std::exchange(FPendingError, nullptr))
        COMPortError(failed);
    return ok;
}

bool TQX210::WriteDevice(const QByteArray &Text)
{
    if (TCPMode) {
        WriteTCP(Text);
        return true;
    }
    return PortTransfer(COMPort, [&] { return COMPort.Write(Text); });
}

// Returns only with a live connection. Otherwise the port is shown closed first and then the
// exception is raised, so the buttons are right whatever the caller does with it.
void TQX210::CheckTCPConnection()
{
    if (FSocket && FSocket->state() == QAbstractSocket::ConnectedState)
        return;
    ShowTCPClosed();
    throw EQX210CommError(
        FormatMessage(rstrTCPConnectionLost, {FSocket ? FSocket->errorString() : QStringLiteral("-")}));
}

// One lost link can lead here by several ways, such as the disconnected signal, a read or a failed
// check; repeated calls just set the same state again. Answer bytes not yet read are dropped with
// the connection.
void TQX210::ShowTCPClosed()
{
    if (!TCPMode)
        return;
    FTCPBuffer.clear();
    IQX210Host::TPortButtons buttons;
    buttons.OpenHint = "Połączenie z " + PrinterPortName;
    buttons.CloseHint = "Połączenie z " + PrinterPortName + " zostało przerwane";
    FHost_->ShowPortButtons(buttons);
    FHost_->ResetStatusDisplays();
}

// Does not return: the input is cleared, so a late answer cannot be mistaken for the next one, and
// the exception names the last packet sent in its masked form.
void TQX210::TCPReadTimedOut(qint64 TimeoutMs)
{
    ClearInput();
    throw EQX210CommError(FormatMessage(
        rstrTCPReadTimeout,
        {QString::number(TimeoutMs), QString::fromLatin1(MaskedPrintable(OutputBuffer, OutputSecrets))}));
}

// The result is true or an exception from the TCP check; false is not returned.
bool TQX210::ResetCommunication()
{
    ClearInput();
    if (TCPMode)
        CheckTCPConnection();
    return true;
}

void TQX210::WriteTCP(const QByteArray &Text)
{
    // The socket is unbuffered: a close by the device shows only in a read, and a write into a closed
    // connection would still succeed. What came is taken first (nothing, as a rule), so a link the device
    // ended is an error here, before anything is sent.
    TakeTCPData();
    CheckTCPConnection();
    if (FSocket->write(Text) != Text.size())
        CheckTCPConnection();
    while (FSocket->bytesToWrite() > 0)
        if (!FSocket->waitForBytesWritten(3000)) {
            CheckTCPConnection();
            break;
        }
}

void TQX210::TakeTCPData()
{
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // What the socket holds, in one read as a rule: a read that does not fill the chunk emptied it (more
    // that comes later is announced by readyRead again).
    char chunk[16384];
    // With 20000 bytes waiting the first read takes 16384 and the second 3616, which is less than
    // a chunk and ends the loop. An error (-1) or no data (0) ends it the same way.
    for (;;) {
        const qint64 n = FSocket->read(chunk, sizeof chunk);
        if (n > 0)
            FTCPBuffer.append(chunk, n);
        if (n < qint64(sizeof chunk))
            break;
    }
    // An unbuffered socket finds the device's close in this read (the framework then says nothing of
    // it): the port is shown closed at once, as on "disconnected".
    if (FSocket->state() != QAbstractSocket::ConnectedState)
        ShowTCPClosed();
}

bool TQX210::WaitForData(const std::function<bool()> &Done, qint64 TimeoutMs, bool StopOnEsc)
{
    // Data already at hand ends the wait without a pass of the event loop. Done is called many
    // times and may itself fetch data, as ReadHub's does, so it must carry on from where it
    // stopped.
    if (Done())
        return true;
    // One pass of the event loop at a time, each sleeping until something comes (data, the time-out, a
    // key, a paint), and the conditions looked at after each: no nested loop that would have to be woken
    // to quit, and no timer to look at Esc (the key's event ends a pass). The link's readyRead slot takes
    // the socket's data in the pass.
    const int timer =
        startTimer(std::chrono::milliseconds(std::clamp<qint64>(TimeoutMs, 0, INT_MAX)), Qt::PreciseTimer);
    // Each wait has its own entry, found by timer id, because an event handled during one wait can
    // start another. The limit is clamped to 0..INT_MAX ms.
    FWaitTimers.emplace_back(timer, timer == 0); // no timer to be had: no wait
    // Looks the entry up each time and keeps no reference, since a nested wait may grow or shrink
    // the list and move its elements. A missing entry counts as expired.
    const auto expired = [this, timer] {
        for (const auto &[id, hasExpired] : FWaitTimers)
            if (id == timer)
                return hasExpired;
        return true;
    };
    // A socket connected when the wait starts ends it when it closes or fails.
    const bool watchSocket = FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
    const quint64 errors = FSocketErrors;
    const auto socketEnded = [&] {
        return watchSocket &&
               (FSocket->state() != QAbstractSocket::ConnectedState || FSocketErrors != errors);
    };
    // The hub's reader thread wakes the pass; Done reads what it brought.
    for (const int index : {0, 1})
        if (OnHub(index) && Link(index))
            Link(index)->SetDataArrived([this] {
                QMetaObject::invokeMethod(
                    this, [] {}, Qt::QueuedConnection);
            });
    bool done = false;
    FWaiting = true;
    {
        TBusyGuard::TDispatchScope nested;
        // Done comes first, so an answer that has arrived counts even if Esc, a closed socket or
        // the time limit came in the same pass.
        while (!(done = Done()) && !(StopOnEsc && UserAbort) && !socketEnded() && !expired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    FWaiting = false;
    // Removed after the wait, so that the hub's thread stops posting wake-ups that nobody waits
    // for.
    for (const int index : {0, 1})
        if (OnHub(index) && Link(index))
            Link(index)->SetDataArrived(nullptr);
    // An expired timer was killed in timerEvent, and its id may already belong to another timer.
    // The test has to precede the erase below, because a missing entry reads as expired and the
    // running timer would then stay alive.
    if (!expired())
        killTimer(timer);
    std::erase_if(FWaitTimers, [timer](const auto &t) { return t.first == timer; });
    if (done)
        return true;
    // A last look for bytes that reached the socket as the wait ended.
    TakeTCPData();
    return Done();
}

// QObject timers repeat, so a wait's timer is killed at its first event and only the mark stays
// for WaitForData to read. Other timer ids are left to the base class.
void TQX210::timerEvent(QTimerEvent *Event)
{
    for (auto &[id, hasExpired] : FWaitTimers)
        if (id == Event->timerId()) {
            hasExpired = true;
            killTimer(id);
            return;
        }
    QObject::timerEvent(Event);
}

QByteArray TQX210::ReadTCP(const QByteArray &Terminator, int MaxLength)
{
    // A short read sets its own limit; otherwise a TCPReadTimeout of 0 stands for 5000 ms.
    const qint64 timeout =
        FShortReadTimeout > 0 ? FShortReadTimeout : (TCPReadTimeout == 0 ? 5000 : TCPReadTimeout);
    // Gives the length of a complete answer in the buffer, or -1. With MaxLength 256, a terminator
    // ending at 40 gives 40; one ending at 300 is too far, and the 256 bytes already there end the
    // read. MaxLength 0 or less sets no limit.
    const auto end = [&]() -> qsizetype {
        const qsizetype at = TerminatorEnd(FTCPBuffer, Terminator);
        if (at >= 0 && (MaxLength <= 0 || at <= MaxLength))
            return at;
        return MaxLength > 0 && FTCPBuffer.size() >= MaxLength ? MaxLength : -1;
    };
    const bool done = WaitForData([&] { return end() >= 0; }, timeout, true);
    if (done) {
        // Only the answer is taken out; bytes behind it stay in the buffer for the next read.
        const QByteArray result = FTCPBuffer.left(end());
        FTCPBuffer.remove(0, result.size());
        return result;
    }
    // Esc is checked before the connection, so an aborted read is reported as the user's doing.
    // The buffer is emptied, as the rest of that answer is no longer wanted.
    if (UserAbort) {
        FTCPBuffer.clear();
        throw ECommError(rstrUserBreakTCP);
    }
    CheckTCPConnection();
    // Time-out: what came is shown, then it ends as a serial read does (a short read just returns it).
    const QByteArray partial = std::exchange(FTCPBuffer, QByteArray());
    if (FShortReadTimeout > 0)
        return partial;
    ShowReceived(partial);
    Log([&] { return "<- " + MaskedAnswer(partial); });
    // The serial port's box names a serial port; over TCP the error itself says what timed out.
    TCPReadTimedOut(timeout);
    return partial;
}

// Reads by count alone, without a terminator. Over TCP the limit is 5000 ms unless a short read
// sets its own, and failure is signalled by an exception, so the TCP branch returns true.
bool TQX210::ReadDevice(QByteArray &Text, int Count)
{
    if (!TCPMode)
        return PortTransfer(COMPort, [&] { return COMPort.Read(Text, Count); });
    const qint64 timeout = FShortReadTimeout > 0 ? FShortReadTimeout : 5000;
    if (!WaitForData([&] { return FTCPBuffer.size() >= Count; }, timeout, true)) {
        if (UserAbort) {
            FTCPBuffer.clear();
            throw ECommError(rstrUserBreakTCP);
        }
        CheckTCPConnection();
        if (FShortReadTimeout <= 0) {
            Text = std::exchange(FTCPBuffer, QByteArray());
            ShowReceived(Text);
            TCPReadTimedOut(timeout);
        }
    }
    // After a short read that timed out this may be less than asked for: with Count 3 and 2 bytes
    // in the buffer, Text gets the 2 bytes.
    Text = FTCPBuffer.left(Count);
    FTCPBuffer.remove(0, Text.size());
    return true;
}

// Does not return: the box gives kind and code, then the exception ends the operation. Kinds
// outside 0..4 are clamped to index the name table, so 7 is shown as "Device".
void TQX210::ShowTransferError(int Kind, int Code)
{
    ClearInput();
    ShowBox(TMessageKind::Error, rstrSerialCommError + " (" + ErrorKindNames[std::clamp(Kind, 0, 4)] + ": " +
                                     QString::number(Code) + ")");
    throw EQX210CommError(rstrCommInterrupted);
}

// ---- reading ----

void TQX210::ReadHub(QByteArray &Text, int MaxLength, bool ShowTimeout, int PortIndex)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Text carries the terminator in and the answer out, so the terminator is copied before Text
    // is cleared.
    const QByteArray terminator = HasTerminator(Text) ? Text : QByteArray();
    Text.clear();
    const std::shared_ptr<IKAVRCommLink> link = Link(PortIndex);
    const auto complete = [&] {
        return Text.size() >= MaxLength || (!terminator.isEmpty() && Text.contains(terminator));
    };
    // Completeness is tested before each byte is fetched, so bytes after the terminator remain in
    // the channel for the next read.
    const auto take = [&] {
        quint8 b = 0;
        while (link && !complete() && link->ReadByte(b))
            Text += static_cast<char>(b);
        return complete();
    };
    // Esc does not shorten a hub wait; it is recorded and acted on by CheckUserAbort when Read
    // finishes.
    const bool done = WaitForData(take, HubReadTimeout, false);
    QGuiApplication::restoreOverrideCursor();
    // A time-out on the hub is only reported, and only if the caller wants it; what came so far is
    // kept as the answer.
    if (!done && ShowTimeout)
        console::ShowPlainMessage(rstrHubTimeout);
    ShowReceived(Text);
}

bool TQX210::ReadPart(QByteArray &Text, int MaxLength, int PortIndex)
{
    // Hub links are read by ReadHub, so there is nothing to fetch here.
    if (OnHub(PortIndex))
        return true;
    try {
        TYLQCommDevice &port = Component(PortIndex);
        if (HasTerminator(Text)) {
            // The component writes its result into Text, which still holds the terminator at this
            // point, so a copy is needed.
            const QByteArray terminator = Text;
            if (TCPMode && PortIndex == 0) {
                Text = TrimNUL(ReadTCP(terminator, MaxLength));
                Log([&] { return "<- " + MaskedAnswer(Text); });
                return true;
            }
            PortTransfer(port, [&] { return port.Read(Text, MaxLength, terminator); });
        } else if (PortIndex == 1) {
            PortTransfer(port, [&] { return port.Read(Text, MaxLength); });
        } else {
            ReadDevice(Text, MaxLength);
        }
        // A short read that timed out ends with what came (nothing that came is nothing to log).
        const bool shortRead = FShortReadTimeout > 0;
        // CheckPortError would throw on a time-out, but running out of time is a normal end for a
        // short read, so that case is accepted before it is asked.
        const bool ok = (shortRead && port.LastErrorKind() == ekTimeout) || CheckPortError(&port);
        if (ok && !(shortRead && Text.isEmpty()))
            Log([&] { return "<- " + MaskedAnswer(Text); });
        return ok;
    } catch (const Exception &e) {
        Log("<- ERROR   " + e.Message().toUtf8());
        throw;
    }
}

void TQX210::Read(QByteArray &Text, int MaxLength, int PortIndex, bool ShowTimeout)
{
    // On entry Text holds the terminator, or nothing for a read by length; on return it holds the
    // answer. Depending on the protocol the answer is taken as it is, unwrapped from chunks, or
    // checked as a frame and confirmed to the device.
    if (MaxLength == 0)
        return;
    // Makes room for the three header bytes in front of a chunk: DC2, the channel and the data
    // length.
    if (ProtocolVersion == pvChunks)
        MaxLength += 3;
    if (!TCPMode && PortIsNone(PortName(PortIndex), true, false))
        return;
    const bool hub = OnHub(PortIndex);
    if (!hub && PrinterPortKind == pkParallel)
        throw EQX210CommError(rstrParallelRead);
    // Every attempt and every chunk overwrites its buffer, so the terminator is kept here to start
    // each of them anew.
    const QByteArray start = Text;
    // Only the enveloped protocol can ask for a repeat, so only it gets more than one attempt.
    const int attempts = ProtocolVersion == pvEnvelope ? 3 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QByteArray result = start;
        if (hub) {
            // Every attempt reads the channel again (a NAK asks the device to repeat).
            ReadHub(result, MaxLength, ShowTimeout, PortIndex);
        } else if (ProtocolVersion == pvChunks) {
            // Chunks of other channels are passed over until one of ours came or the read time ran out.
            QElapsedTimer clock;
            clock.start();
            const QByteArray own = QByteArray(1, DC2) + ChannelByte(ChannelIndex);
            do {
                QByteArray header;
                ReadPart(header, 3, PortIndex);
                QByteArray data = start;
                // The length byte is taken as unsigned: 0xC8 means 200 bytes and not a negative
                // number. An incomplete header gives length 0, so no data is read on the strength
                // of it.
                const int length = header.size() == 3 ? static_cast<unsigned char>(header[2]) : 0;
                if (length > 0)
                    ReadPart(data, length, PortIndex);
                else
                    data.clear();
                result = header + data;
            } while (!result.contains(own) && clock.elapsed() < GetReadTimeout());
        } else {
            ReadPart(result, MaxLength, PortIndex);
        }
        ShowReceived(result);
        if (ProtocolVersion == pvEnvelope) {
            const THuginCheck check = CheckHuginFrame(result);
            Text = check.HasEOT ? check.Frame : result;
            // Without an EOT there is no frame to check: the raw bytes are returned and neither
            // ACK nor NAK is sent.
            if (!check.HasEOT)
                return;
            if (check.SumOK) {
                // An ACK or NAK is not confirmed itself, or both sides would go on confirming each
                // other's confirmations.
                if (!check.IsAckOrNak) {
                    OutputBuffer = WrapHuginFrame(QByteArray(1, ACK));
                    // The old ranges belong to the packet just replaced and would mask wrong bytes
                    // of this one.
                    OutputSecrets.clear();
                    WriteBuffer(0);
                }
                return;
            }
            ShowBox(TMessageKind::Error, FormatMessage(rstrBadCRC, {TConverter::AnsiToStr(check.Received),
                                                                    TConverter::AnsiToStr(check.Computed)}));
            if (check.IsAckOrNak)
                return;
            // NAK asks the device to send the frame again, and the next pass of the loop reads the
            // repeat.
            OutputBuffer = WrapHuginFrame(QByteArray(1, NAK));
            OutputSecrets.clear();
            WriteBuffer(0);
            continue;
        }
        Text = ProtocolVersion == pvChunks ? UnwrapChannelChunks(result) : result;
    }
    // Every answer of a run: Esc pressed meanwhile ends it here, also when the device answers at once.
    CheckUserAbort();
}

// Esc counts only while a run is busy. The flag is left set, so later checks in the same run throw
// as well, until the handler registered in the constructor clears it when the next run starts.
void TQX210::CheckUserAbort()
{
    if (!UserAbort || !console::TBusyGuard::Busy())
        return;
    ClearInput();
    throw EQX210CommError(rstrCommInterruptedByUser);
}

// Waits while the event loop keeps running, so windows stay alive. Esc ends it, and so does a
// caller that calls quit on the loop handed out through Stop.
void TQX210::Pause(qint64 Milliseconds, QEventLoop **Stop)
{
    // The timer takes at most INT_MAX ms at a time: a longer wait runs in slices to its deadline.
    constexpr qint64 Slice = 3600 * 1000;
    QDeadlineTimer deadline(std::max<qint64>(Milliseconds, 0), Qt::PreciseTimer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The pointer of an enclosing pause is kept and put back at the end, so Esc reaches the
    // innermost loop while it runs and the outer one afterwards.
    QEventLoop *const outer = std::exchange(FPauseLoop, &loop);
    if (Stop)
        *Stop = &loop;
    while (!UserAbort && !deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();
        timer.start(static_cast<int>(std::clamp<qint64>(left, 0, Slice)));
        // A wait of 9000000 ms runs as 3600000, 3600000 and 1800000. After a full slice the timer
        // has fired and is inactive, so the loop goes on; a timer still active means something
        // else ended the slice.
        const bool sliced = left > Slice;
        {
            console::TBusyGuard::TDispatchScope nested;
            loop.exec();
        }
        // Quit early by Esc or by the caller's Stop: the wait ends.
        if (!sliced || timer.isActive())
            break;
    }
    timer.stop();
    FPauseLoop = outer;
    // The loop is a local object, so the caller's pointer must not outlive this call.
    if (Stop)
        *Stop = nullptr;
    CheckUserAbort();
}

// For reads where silence is a valid result: time-outs and error callback are replaced for one
// Read, and failures are swallowed. Since the handler catches standard exceptions, the lines that
// restore the settings are reached after a failed read too.
void TQX210::ReadWithTimeout(QByteArray &Text, int MaxLength, int TimeoutMs)
{
    const int hub = HubReadTimeout;
    const int saved = COMPort.RdTimeout;
    const TYLQCommDevice::TNotifyEvent handler = COMPort.OnError;
    HubReadTimeout = COMPort.RdTimeout = COMPort.WrTimeout = TimeoutMs;
    // Zero in this field means that no short read is running, so a requested 0 ms becomes 1.
    FShortReadTimeout = std::max(TimeoutMs, 1);
    // Without the callback PortTransfer records no error, so a time-out does not lead to a message
    // box and an exception.
    COMPort.OnError = nullptr;
    try {
        Read(Text, MaxLength, 0, false);
    } catch (const std::exception &) {
        // A read that may find nothing: its failure is no error.
    }
    FShortReadTimeout = 0;
    HubReadTimeout = hub;
    COMPort.RdTimeout = COMPort.WrTimeout = saved;
    COMPort.OnError = handler;
    // But Esc is: the run ends.
    CheckUserAbort();
}

// True only if the code in the reply is exactly "0". Another code is stored and shown as a device
// error, while a code that is not a number leaves LastErrorCode at its former value.
bool TQX210::ReadReply()
{
    const QByteArray terminator = ReplyTerminator(ProtocolVersion);
    QByteArray text = terminator;
    Read(text, 256, 0, true);
    if (text.isEmpty() || text == terminator)
        return false; // nothing came: no device error to show
    const TReplySplit split = SplitReply(text, ProtocolVersion);
    if (!split.CodeText.isEmpty()) {
        bool ok = false;
        const int code = split.CodeText.trimmed().toInt(&ok);
        if (ok)
            LastErrorCode = code;
    }
    LastErrorCommand = split.Command;
    if (split.CodeText == "0")
        return true;
    ShowDeviceError(LastErrorCommand, LastErrorCode);
    return false;
}

// Packets are collected only where they can go out without an exchange in between: status checking
// and the two wrapped protocols need an answer per packet, so there Send keeps writing at once.
// Buffer and sequence list start empty either way.
void TQX210::BeginBatch()
{
    if (!StatusCheck && ProtocolVersion != pvEnvelope && ProtocolVersion != pvChunks)
        Batching = true;
    OutputBuffer.clear();
    OutputSecrets.clear();
    FErrorDlg->ClearSequences();
}

// The collected packets leave in one write. If batching was not turned on, they have gone out
// already and nothing is written here.
void TQX210::EndBatch()
{
    if (Batching)
        WriteBuffer(0);
    CancelBatch();
}

// During a batch the result is false, because Send has only collected the prepared text.
bool TQX210::SendSequence(const QByteArray &Text)
{
    return Send(PrepareSequence(Text, CharacterSet), 0, 0);
}

bool TQX210::SendSequence(const QByteArray &Text, const QList<TSecretField> &Secrets)
{
    const QByteArray prepared = PrepareSequence(Text, CharacterSet);
    if (Secrets.isEmpty() || prepared == Text)
        return Send(prepared, 0, 0, Secrets);
    // Recoded and framed anew, the ranges no longer fit the bytes: the whole text stays masked.
    return Send(prepared, 0, 0, {TSecretField{0, prepared.size()}});
}

// ---- status and errors ----

void TQX210::QueryStatusByte(char Code, unsigned char &Answer)
{
    // The answer can be a single byte, so anything left in the input would be taken for it. With
    // status checking on, the input is left alone.
    if (!StatusCheck)
        ClearInput();
    OutputBuffer = WrapControlByte(Code, ProtocolVersion, ChannelIndex);
    OutputSecrets.clear();
    WriteBuffer(0);
    if (ProtocolVersion != pvEnvelope) {
        // An empty text means no terminator, so the read ends after one byte; no answer gives 0.
        QByteArray text;
        Read(text, 1, 0, true);
        Answer = text.isEmpty() ? 0 : static_cast<unsigned char>(text[0]);
        return;
    }
    // Here two frames arrive: first the confirmation with ACK behind the header, then the frame
    // whose first data byte is the answer. If either is missing, Answer keeps the caller's value,
    // so callers set it beforehand.
    QByteArray text(1, EOT);
    Read(text, 256, 0, true);
    if (text.size() > HUGIN_HEADER_LENGTH && text[HUGIN_HEADER_LENGTH] == ACK) {
        text = QByteArray(1, EOT);
        Read(text, 256, 0, true);
        const QByteArray data = UnwrapHuginFrame(text);
        if (!data.isEmpty())
            Answer = static_cast<unsigned char>(data[0]);
        return;
    }
    ShowBox(TMessageKind::Error, rstrNoAck + "(" + TConverter::AnsiToStr(EscapeControlChars(text)) + ")");
}

// An invalid mode changes nothing and sends nothing. The flags are set before the command goes
// out, so the reply to that very command is already treated by the new mode.
void TQX210::SetErrorHandling(int Mode)
{
    const TErrorHandlingMode mode = ErrorHandlingMode(Mode, ProtocolVersion);
    if (!mode.Valid)
        return;
    StatusCheck = mode.StatusCheck;
    if (mode.ChangesFullStatusCheck)
        FullStatusCheck = mode.FullStatusCheck;
    DLEBeforeENQ = mode.DLEBeforeENQ;
    ReadReplies = mode.ReadReplies;
    SendErrorHandlingMode(mode.SentNumber);
}

void TQX210::SendErrorHandlingMode(int N)
{
    // Mode number 3, for example, is sent as "3#e".
    Send(QByteArray::number(N) + "#e", 3, 0);
}

// Asks for a status and appends its lines to List, keeping what is there. The flags have a
// precedence: UseU beats Alternative22, which beats Use23, so UseU together with Use23 sends the
// "#u" form.
void TQX210::ReadStatus(QStringList &List, bool Alternative22, bool Use23, bool UseU, bool SecondCurrency,
                        qint64 &ElapsedMs)
{
    if (!StatusCheck)
        ClearInput();
    const QByteArray command = UseU            ? IgnoredParameter + "#u"
                               : Alternative22 ? QByteArray("22#s")
                               : Use23         ? QByteArray("23#s")
                                               : IgnoredParameter + "#s";
    Send(command, sfFrame, 0);
    QByteArray text = ReplyTerminator(ProtocolVersion);
    QElapsedTimer clock;
    // The clock starts after the command was sent, so ElapsedMs covers just the wait for the
    // answer and its reading.
    clock.start();
    Read(text, 1024, 0, true);
    ElapsedMs = clock.elapsed();
    const TStatusParse parse = ParseStatus(text, ProtocolVersion, SecondCurrency, UseU);
    if (!parse.ChecksumMessage.isEmpty())
        console::ShowPlainMessage(parse.ChecksumMessage);
    // Kept in a member for CheckPrinterStatus, which decides by it whether to stop the run.
    LastErrorPresent = parse.LastErrorPresent;
    List += parse.Lines;
}

void TQX210::ReadTotalizers(QStringList &List, bool Alternative, bool Use23)
{
    QStringList lines;
    qint64 elapsed = 0;
    ReadStatus(lines, false, Use23, !Alternative, PrinterVersion == 1, elapsed);
    for (QString line : lines) {
        const qsizetype at = line.indexOf(QLatin1String("Totalizer "));
        if (at < 0)
            continue;
        // Takes the amount behind " = " and cuts trailing characters until a digit is last:
        // "Totalizer A = 123.45 PLN" becomes "123.45", then "123,45" where the local separator is
        // a comma. Lines without the label are skipped.
        line = line.mid(line.indexOf(QLatin1String(" = "), at) + 3);
        while (!line.isEmpty() && !line.back().isDigit())
            line.chop(1);
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            line[dot] = LocalDecimalSeparator();
        List << line;
    }
}

// Text keeps its former content if the status holds no cash line, so a caller that must notice
// this has to empty it first.
void TQX210::ReadCashInHand(QString &Text)
{
    QStringList lines;
    qint64 elapsed = 0;
    ReadStatus(lines, false, false, false, PrinterVersion == 1, elapsed);
    const QString label = QStringLiteral("Gotówka w kasie = ");
    for (const QString &line : lines)
        if (line.startsWith(label))
            Text = line.mid(label.size());
}

void TQX210::ReadTaxRateLetters(QString &Text, bool Alternative, bool Use23)
{
    QStringList lines;
    qint64 elapsed = 0;
    ReadStatus(lines, false, Use23, !Alternative, PrinterVersion == 1, elapsed);
    Text.clear();
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("PTU ")) && !line.contains(QStringLiteral("nieużywana")))
            Text += line.mid(4, 1);
}

void TQX210::CheckPrinterStatus()
{
    if (!StatusCheck)
        return;
    // The quick way: one status byte with bit 0x04 set ends the check, so 0x14 returns here. A
    // value such as 0x10, or the 0 that stands for no answer, leads on to the full status.
    if (!FullStatusCheck) {
        unsigned char answer = 0;
        if (DLEBeforeENQ)
            QueryStatusByte(DLE, answer);
        answer = 0;
        QueryStatusByte(ENQ, answer);
        if (answer & 0x04)
            return;
    }
    QStringList lines;
    qint64 elapsed = 0;
    ReadStatus(lines, false, true, false, PrinterVersion == 1, elapsed);
    FErrorDlg->CRInfoMem->setPlainText(lines.join("\n"));
    if (!LastErrorPresent)
        return;
    // Logging is off while the dialog is open, because operations started from it would otherwise
    // add their own sequences to the list being shown. The former state is restored afterwards.
    const bool logging = SequenceLog;
    EndSequenceLog();
    {
        TBusyGuard::TDispatchScope nested;
        FErrorDlg->exec();
    }
    SequenceLog = logging;
    // Thrown however the dialog was closed, so the run that met the error does not continue.
    throw EQX210Error(rstrPrinterError);
}

// Null stands for the printer's component. Over TCP that component takes no part in the transfer,
// so its last error says nothing and is not looked at. A user break gives false; the other errors
// end in an exception.
bool TQX210::CheckPortError(TYLQCommDevice *Port)
{
    TYLQCommDevice &port = Port ? *Port : COMPort;
    if (TCPMode && &port == &COMPort)
        return true;
    const int kind = port.LastErrorKind();
    if (kind == ekNone)
        return true;
    ClearInput();
    switch (kind) {
    case ekUserBreak:
        return false;
    case ekTimeout:
        throw EQX210CommError(rstrTransferTimeout);
    case ekSystem:
        throw EQX210CommError(rstrSystemError + QString::number(port.LastErrorCode()));
    default: {
        QString text = rstrPortError;
        for (const TPortErrorFlag &f : PortErrorFlags)
            if (port.LastErrorCode() & f.Flag)
                text += QLatin1String(f.Text);
        throw EQX210CommError(text);
    }
    }
}

void TQX210::EndSequenceLog()
{
    SequenceLog = false;
    FHost_->ResetStatusDisplays();
}

// Called by PortTransfer after a transfer failed. If the device vanished, the port is opened again
// and this returns normally: the interrupted operation is not repeated, the box asks the user to
// do that. Any other error ends in an exception.
void TQX210::COMPortError(TYLQCommDevice *Port)
{
    const int index = Port == &PC2COMPort ? 1 : 0;
    if (Port->DeviceGone()) {
        // The device went away under the open port: the port is opened again.
        ClosePort(index);
        SelectPort(PortName(index), index);
        ShowBox(TMessageKind::Warning, rstrRestartNeeded);
        return;
    }
    ShowTransferError(Port->LastErrorKind(), Port->LastErrorCode());
}

// Runs inside the component's transfer, so it only asks and sets the mark; PortTransfer throws
// once the transfer has returned. With "No" the transfer goes on.
void TQX210::COMPortUserBreak(TYLQCommDevice *, TYLQCommOperation &, bool &Cancel)
{
    Cancel = console::AskQuestion(QString(), rstrBreakQuestion, {TMessageButton::Yes, TMessageButton::No},
                                  TMessageButton::Yes) == TMessageButton::Yes;
    if (Cancel)
        FPendingBreak = true;
}

// ---- the error dialog ----

TQx210ErrorDlg::TQx210ErrorDlg(IQX210Host *Host, QWidget *Parent) : QDialog(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("Qx210ErrorDlg"));
    setWindowTitle(QStringLiteral("Błąd QX210"));
    // The controls get the dialog as parent, which deletes them with it.
    Label1 = new QLabel(QStringLiteral("Wysłane sekwencje sterujące :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SequencesMem = new QPlainTextEdit(this);
    SequencesMem->setObjectName(QStringLiteral("SequencesMem"));
    SequencesMem->setReadOnly(true);
    Label2 = new QLabel(QStringLiteral("Odebrane informacje kasowe :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CRInfoMem = new QPlainTextEdit(this);
    CRInfoMem->setObjectName(QStringLiteral("CRInfoMem"));
    CRInfoMem->setReadOnly(true);
    AbortBt = new QPushButton(QStringLiteral("Anuluj"), this);
    AbortBt->setObjectName(QStringLiteral("AbortBt"));
    ControlBt = new QPushButton(QStringLiteral("Sterowanie"), this);
    ControlBt->setObjectName(QStringLiteral("ControlBt"));
    SaveOperationsBT = new QPushButton(QStringLiteral("Zapisz..."), this);
    SaveOperationsBT->setObjectName(QStringLiteral("SaveOperationsBT"));
    SaveOperationsBT->setToolTip(QStringLiteral("Zapisz zarejestrowane operacje do pliku..."));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveOperationsBT);
    buttons->addStretch();
    buttons->addWidget(ControlBt);
    buttons->addWidget(AbortBt);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(SequencesMem);
    layout->addWidget(Label2);
    layout->addWidget(CRInfoMem);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(AbortBt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ControlBt, &QPushButton::clicked, this, [this] {
        // The operation that opened this dialog waits between two exchanges: the operations window may run
        // its own.
        TBusyGuard::TStepAside aside;
        try {
            FHost->ShowOperationsWindow();
        } catch (const Exception &e) {
            ShowBox(TMessageKind::Error, e.Message());
        }
    });
    connect(SaveOperationsBT, &QPushButton::clicked, this, [this] {
        QString name = FHost->ChooseSequenceFile();
        if (name.isEmpty())
            return;
        // A name without an extension gets one, so "log" is saved as "log.vhd" while "log.txt"
        // stays as typed. An empty name means the choice was cancelled.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".vhd");
        if (!SaveSequences(name))
            ShowBox(TMessageKind::Error, "Nie można zapisać pliku " + name + ".");
    });
    // Comes last, since it can only reach controls that already exist.
    console::TranslateControls(this);
}

// The real bytes go into the list and the masked form into the text box, so the window does not
// display what the ranges cover.
void TQx210ErrorDlg::AddSequence(const QByteArray &Bytes, const QList<TSecretField> &Secrets)
{
    FSequences << Bytes;
    SequencesMem->appendPlainText(TConverter::AnsiToStr(MaskedPrintable(Bytes, Secrets)));
}

// List and text box are emptied together, so they keep describing the same sequences.
void TQx210ErrorDlg::ClearSequences()
{
    FSequences.clear();
    SequencesMem->clear();
}

// Writes what the text box shows, hence the masked form and not the stored bytes. Every line, the
// last one included, ends in CR LF; false means the file could not be written.
bool TQx210ErrorDlg::SaveSequences(const QString &FileName) const
{
    QByteArray text;
    for (const QString &line : SequencesMem->toPlainText().split(QLatin1Char('\n')))
        text += TConverter::StrToAnsi(line) + "\r\n";
    return SaveWholeFile(FileName, text);
}
