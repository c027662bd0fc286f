/*
 * Stands in for the port hub by keeping everything in memory. Written bytes are logged, collected
 * and, on a bridged link, also sent to a socket; received bytes enter through QueueBytes, from a
 * test or from that socket, and leave through ReadByte or ReadStr. The links write into the call
 * list of the hub that made them, so the hub must outlive them.
 */
#include "CommHub.Fake.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <chrono>
#include <utility>

TFakeCommLink::TFakeCommLink(QStringList *Calls, int ChannelNumber, QString Name,
                             std::shared_ptr<TFakeCommChannel> AChannel)
    : FCalls(Calls), FChannelNumber(ChannelNumber), FName(std::move(Name)), FChannel(AChannel)
{
}

void TFakeCommLink::Record(const QString &Call)
{
    std::lock_guard lock(FLock);
    FCalls->append(Call);
}

void TFakeCommLink::SetDataArrived(std::function<void()> Handler)
{
    std::lock_guard lock(FLock);
    FDataArrived = std::move(Handler);
}

std::shared_ptr<IKAVRCommChannel> TFakeCommLink::Channel()
{
    // Null once the channel is gone, or when the link was made without one.
    return FChannel.lock();
}

void TFakeCommLink::WriteStr(const QString &Text)
{
    Record(QStringLiteral("WriteStr %1 ").arg(FChannelNumber) + Text);
    // Characters above U+00FF have no Latin-1 byte and do not survive this conversion.
    const QByteArray bytes = Text.toLatin1();
    {
        std::lock_guard lock(FLock);
        FWritten += bytes;
    }
    // A socket may be used only on its own thread. The call runs at once on the link's thread and
    // is queued to it from any other, which is why the bytes are captured by value.
    if (FSocket)
        QMetaObject::invokeMethod(this, [this, bytes] {
            FSocket->write(bytes);
            FSocket->flush();
        });
}

QString TFakeCommLink::ReadStr(int Timeout, bool &Success)
{
    std::unique_lock lock(FLock);
    // A Timeout of 0 or -1 skips the wait. The predicate keeps a spurious wake-up from ending it
    // early.
    if (FIncoming.isEmpty() && Timeout > 0)
        FArrived.wait_for(lock, std::chrono::milliseconds(Timeout), [this] { return !FIncoming.isEmpty(); });
    const QByteArray bytes = std::exchange(FIncoming, QByteArray());
    Success = !bytes.isEmpty();
    return QString::fromLatin1(bytes);
}

TFakeCommLink::~TFakeCommLink() = default;

void TFakeCommLink::WriteString(const QByteArray &Text)
{
    Record(QStringLiteral("WriteString %1 ").arg(FChannelNumber) + QString::fromLatin1(Text));
    {
        std::lock_guard lock(FLock);
        FWritten += Text;
    }
    if (FSocket) {
        FSocket->write(Text);
        FSocket->flush();
    }
}

bool TFakeCommLink::ReadByte(quint8 &B)
{
    // Logged before the lock is taken: Record locks the same non-recursive mutex.
    Record(QStringLiteral("ReadByte %1").arg(FChannelNumber));
    std::lock_guard lock(FLock);
    if (FIncoming.isEmpty())
        return false;
    B = static_cast<quint8>(FIncoming.front());
    FIncoming.remove(0, 1);
    return true;
}

void TFakeCommLink::Reset()
{
    Record(QStringLiteral("Reset %1").arg(FChannelNumber));
    std::lock_guard lock(FLock);
    FIncoming.clear();
}

void TFakeCommLink::QueueBytes(const QByteArray &Bytes)
{
    if (Bytes.isEmpty())
        return;
    std::function<void()> handler;
    {
        std::lock_guard lock(FLock);
        FIncoming += Bytes;
        // Copied under the lock but called after it is released, because a handler that reads the
        // bytes locks FLock again.
        handler = FDataArrived;
    }
    FArrived.notify_all();
    if (handler)
        handler();
}

bool TFakeCommLink::BridgeTo(quint16 Port, int TimeoutMs)
{
    FSocket = std::make_unique<QTcpSocket>();
    connect(FSocket.get(), &QTcpSocket::readyRead, this, [this] { QueueBytes(FSocket->readAll()); });
    FSocket->connectToHost(QHostAddress::LocalHost, Port);
    if (!FSocket->waitForConnected(TimeoutMs)) {
        // A null socket marks a link without a bridge, so later writes are only collected.
        FSocket.reset();
        return false;
    }
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

std::shared_ptr<IKAVRCommLink> TFakeCommHub::Connect(int ChannelNumber, const QString &ChannelName,
                                                     bool Master, const QString &ClientName)
{
    Calls << QStringLiteral("Connect %1 %2 master=%3 client=%4")
                 .arg(ChannelNumber)
                 .arg(ChannelName)
                 .arg(Master ? 1 : 0)
                 .arg(ClientName);
    // Checked after the call is logged, so a refused attempt still shows in Calls.
    if (!ConnectError.isEmpty())
        throw EOleError(ConnectError);
    std::shared_ptr<TFakeCommChannel> channel;
    for (const auto &c : Channels)
        if (c->ChannelID() == ChannelNumber)
            channel = c;
    // A known number keeps its first name: connecting to 3 as "A" and then as "B" yields channel
    // "A" twice.
    if (!channel) {
        channel = std::make_shared<TFakeCommChannel>(ChannelNumber, ChannelName);
        Channels << channel;
    }
    auto link = std::make_shared<TFakeCommLink>(&Calls, ChannelNumber, ClientName, channel);
    if (BridgePort != 0 && !link->BridgeTo(BridgePort))
        throw EOleError(QStringLiteral("The channel's device does not answer"));
    (Master ? channel->Master : channel->Slave) = link;
    // The hub's owning reference; the channel holds the link only weakly.
    Links << link;
    return link;
}

void TFakeCommHub::Disconnect(const std::shared_ptr<IKAVRCommLink> &Link)
{
    for (qsizetype i = 0; i < Links.size(); ++i)
        if (Links[i] == Link) {
            Calls << QStringLiteral("Disconnect %1").arg(Links[i]->ChannelNumber());
            // Drops the hub's reference only; the link lives on while the caller holds it.
            Links.removeAt(i);
            return;
        }
    Calls << QStringLiteral("Disconnect unknown");
}

std::shared_ptr<IKAVRCommChannel> TFakeCommHub::ChannelAt(int Index)
{
    if (Index < 0 || Index >= Channels.size())
        throw EOleError(QStringLiteral("No channel at index %1").arg(Index));
    return Channels[Index];
}
