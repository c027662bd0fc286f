/*
 * Gives the link library the console's rules through a policy and adds links that run over a
 * channel of the hub. CreateConsoleCommunication installs the policy, whose KindOf sorts a
 * configuration string by its port name and whose OpenOther opens hub links. OpenHubLink reads the
 * settings, connects, and hands the link to a thread object that carries bytes between it and the
 * buffers. The thread shares ownership of hub and link, and its destruction gives the link back.
 */
#include "ConsoleCommunication.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "FiscalPrinter.ErrorList.h"
#include "Translation.h"

namespace console {

// The TCP/IP and hub captions are more than texts on screen: translated, they are the PortName
// values by which GetConnectionType knows a string, so changing one changes which stored strings
// are recognised.
QString rstrConnectionTCPIP = QStringLiteral("TCP/IP");
QString rstrConnectionRS232 = QStringLiteral("Port szeregowy");
QString rstrConnectionKAVRCommHub = QStringLiteral("KAVRCommHub");
// The first %s takes the link's name and the second the channel's; OpenHubLink passes them in this
// order.
QString rstrKAVRCommHubIsConnected =
    QStringLiteral("Nawiązano połączenie %s za pośrednictwem KAVRCommHub na kanale %s");
QString rstrKAVRCommHubIsDisconnected = QStringLiteral("Zakończono połączenie za pośrednictwem KAVRCommHub");

// COM1 matches neither caption, so a new link starts as a serial one.
const QString ConsoleInitialConfigString =
    QStringLiteral("PortName=COM1;DataBits=8;Speed=115200;Parity=N;StopBits=1;FlowControl=N;ReadTimeout="
                   "10000;WriteTimeout=500;");

namespace {

std::function<std::shared_ptr<IKAVRCommHub>()> &HubSource()
{
    static std::function<std::shared_ptr<IKAVRCommHub>()> source;
    return source;
}

// Only a whole decimal number is accepted: "12a" throws EConvertError with the text in its message
// and does not turn into 0.
int IntValue(const QString &ConfigString, const char *Key, const char *Default)
{
    const QString text = ExtractedValue(ConfigString, QLatin1String(Key), QLatin1String(Default));
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QString(rstrInvalidInteger).replace(QLatin1String("%s"), text));
    return value;
}

TOtherLink OpenHubLink(const QString &cs, TIOBuffer *ReadBuffer, QObject *Receiver, TIOBuffer *SendBuffer)
{
    // Every number is read before the hub is asked, so a bad one leaves no link behind.
    const int channelID = ExtractedHubChannelID(cs);
    const int timeout = ExtractedKAVRCommHubTimeout(cs);
    const QString channelName = ExtractedHubChannelName(cs);
    const QString linkName = ExtractedHubLinkName(cs);
    const bool master = ExtractedConnectToHubAsMaster(cs);
    // Without a source set, the test is false and ObtainCommHub supplies the hub.
    std::shared_ptr<IKAVRCommHub> hub = HubSource() ? HubSource()() : ObtainCommHub();
    std::shared_ptr<IKAVRCommLink> link = hub->Connect(channelID, channelName, master, linkName);
    // A null link is raised as an error here, so the thread below is never created without one.
    if (!link)
        throw EOleError(FormatMessage(QStringLiteral("Channel %s \"%s\" gave no link"),
                                      {QString::number(channelID), channelName}));
    TOtherLink result;
    // Shows the name the link itself reports, which need not be the one asked for in the string.
    result.OpenedLine = FormatMessage(rstrKAVRCommHubIsConnected, {link->LinkName(), channelName});
    result.ClosedLine = rstrKAVRCommHubIsDisconnected;
    result.Timeout = timeout;
    result.Thread = std::make_unique<TKAVRCommHubCommunicationThread>(ReadBuffer, Receiver, SendBuffer, hub,
                                                                      link, channelID, master);
    return result;
}

} // namespace

TConsoleConnectionType GetConnectionType(const QString &ConfigString)
{
    const QString name = ExtractedValue(ConfigString, QStringLiteral("PortName"), QString());
    // The comparison is case-sensitive, so "tcp/ip" counts as a serial port.
    if (name == TranslateText(rstrConnectionTCPIP))
        return cctTCPIP;
    if (name == TranslateText(rstrConnectionKAVRCommHub))
        return cctKAVRCommHub;
    return cctRS232;
}

int ExtractedHubChannelID(const QString &ConfigString)
{
    return IntValue(ConfigString, "HubChannelID", "1");
}

QString ExtractedHubChannelName(const QString &ConfigString)
{
    return ExtractedValue(ConfigString, QStringLiteral("HubChannelName"), QStringLiteral("PRNChannel"));
}

QString ExtractedHubLinkName(const QString &ConfigString)
{
    return ExtractedValue(ConfigString, QStringLiteral("HubLinkName"), QStringLiteral("PRNLink"));
}

// A missing key means master; a value other than "1" means slave.
bool ExtractedConnectToHubAsMaster(const QString &ConfigString)
{
    return ExtractedValue(ConfigString, QStringLiteral("ConnectToHubAsMaster"), QStringLiteral("1")) ==
           QLatin1String("1");
}

int ExtractedKAVRCommHubTimeout(const QString &ConfigString)
{
    return IntValue(ConfigString, "KAVRCommHubTimeout", "1000");
}

// Affects links opened afterwards; a running thread keeps the hub it was given.
void SetConsoleCommHubSource(std::function<std::shared_ptr<IKAVRCommHub>()> Source)
{
    HubSource() = std::move(Source);
}

TLinkPolicy ConsoleLinkPolicy()
{
    TLinkPolicy policy;
    policy.KindOf = [](const QString &cs) {
        switch (console::GetConnectionType(cs)) {
        case cctTCPIP:
            return ckTCPIP;
        // The hub is neither a TCP nor a COM port link, so it is reported as ckUnknown, and
        // OpenOther is there to open it.
        case cctKAVRCommHub:
            return ckUnknown;
        default:
            return ckCOMPort;
        }
    };
    policy.OpenOther = &OpenHubLink;
    return policy;
}

std::unique_ptr<TCommunication> CreateConsoleCommunication(QObject *Receiver)
{
    auto link = std::make_unique<TCommunication>(Receiver);
    // The policy is set before the string, so the link already has the console's rules when it
    // receives one.
    link->SetPolicy(ConsoleLinkPolicy());
    link->SetConfigString(ConsoleInitialConfigString);
    return link;
}

// ---- the hub's I/O thread ----

TKAVRCommHubCommunicationThread::TKAVRCommHubCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver,
                                                                 TIOBuffer *ASendBuffer,
                                                                 std::shared_ptr<IKAVRCommHub> AHub,
                                                                 std::shared_ptr<IKAVRCommLink> ALink,
                                                                 int AChannelID, bool AMaster)
    : TCommunicationThread(AReadBuffer, AReceiver, ASendBuffer), FHub(std::move(AHub)),
      FLink(std::move(ALink)), FChannelID(AChannelID), FMaster(AMaster)
{
}

// CloseDevice is called here and not left to the base class: once this destructor has finished,
// the overrides of this class can no longer be reached and FLink is gone.
TKAVRCommHubCommunicationThread::~TKAVRCommHubCommunicationThread()
{
    CloseDevice();
    if (!FHub)
        return;
    // The channel of our number hands its link of our role back; a hub that fails here changes nothing
    // for the caller, whose link is closed either way.
    try {
        // The count is read once, before the loop. The break after the matching channel means the
        // list is not walked further once Disconnect may have changed it.
        for (int i = 0, n = FHub->ChannelCount(); i < n; ++i) {
            const std::shared_ptr<IKAVRCommChannel> channel = FHub->ChannelAt(i);
            if (channel && channel->ChannelID() == FChannelID) {
                const std::shared_ptr<IKAVRCommLink> link =
                    FMaster ? channel->MasterLink() : channel->SlaveLink();
                if (link)
                    FHub->Disconnect(link);
                break;
            }
        }
    } catch (const std::exception &) {
    }
}

// Reading is queued to the context object, so ReadPass runs in that object's thread whichever
// thread the notification arrives on.
bool TKAVRCommHubCommunicationThread::OpenInThread(QString &)
{
    QObject *context = Context();
    FLink->SetDataArrived([this, context] {
        QMetaObject::invokeMethod(
            context, [this] { ReadPass(); }, Qt::QueuedConnection);
    });
    // Bytes that came before the notification was set are read now.
    QMetaObject::invokeMethod(
        context, [this] { ReadPass(); }, Qt::QueuedConnection);
    return true;
}

// The callback holds this object's pointer, so it must be removed before the object goes.
void TKAVRCommHubCommunicationThread::CloseInThread()
{
    if (FLink)
        FLink->SetDataArrived(nullptr);
}

// Each byte becomes one character of the same value, for example 0x9C becomes U+009C, and Read
// turns it back. A failure marks the link as lost and does not leave the method as a standard
// exception.
void TKAVRCommHubCommunicationThread::Write(const QByteArray &Buffer)
{
    try {
        FLink->WriteStr(QString::fromLatin1(Buffer));
    } catch (const std::exception &e) {
        MarkLost(QString::fromUtf8(e.what()));
    }
}

// False means either nothing to read or a failure; only the failure marks the link as lost. Buffer
// is changed only when bytes have arrived.
bool TKAVRCommHubCommunicationThread::Read(QByteArray &Buffer)
{
    bool success = false;
    QString text;
    try {
        text = FLink->ReadStr(-1, success);
    } catch (const std::exception &e) {
        MarkLost(QString::fromUtf8(e.what()));
        return false;
    }
    if (!success || text.isEmpty())
        return false;
    // Characters stand for bytes; anything above U+00FF is not a byte and keeps its low eight bits.
    Buffer.resize(text.size());
    // For example, U+0141 is stored as 0x41.
    for (qsizetype i = 0; i < text.size(); ++i)
        Buffer[i] = char(text[i].unicode() & 0xFF);
    return true;
}

} // namespace console
