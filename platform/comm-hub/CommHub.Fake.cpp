#include "CommHub.Fake.h"

#include <QHostAddress>
#include <QTcpSocket>

TFakeCommLink::TFakeCommLink(QStringList *Calls, int ChannelNumber)
    : FCalls(Calls), FChannelNumber(ChannelNumber)
{
}

TFakeCommLink::~TFakeCommLink() = default;

void TFakeCommLink::WriteString(const QByteArray &Text)
{
    FCalls->append(QStringLiteral("WriteString %1 ").arg(FChannelNumber) + QString::fromLatin1(Text));
    FWritten += Text;
    if (FSocket) {
        FSocket->write(Text);
        FSocket->flush();
    }
}

bool TFakeCommLink::ReadByte(quint8 &B)
{
    FCalls->append(QStringLiteral("ReadByte %1").arg(FChannelNumber));
    if (FIncoming.isEmpty())
        return false;
    B = static_cast<quint8>(FIncoming.front());
    FIncoming.remove(0, 1);
    return true;
}

void TFakeCommLink::Reset()
{
    FCalls->append(QStringLiteral("Reset %1").arg(FChannelNumber));
    FIncoming.clear();
}

void TFakeCommLink::QueueBytes(const QByteArray &Bytes)
{
    if (Bytes.isEmpty())
        return;
    FIncoming += Bytes;
    if (FDataArrived)
        FDataArrived();
}

bool TFakeCommLink::BridgeTo(quint16 Port, int TimeoutMs)
{
    FSocket = std::make_unique<QTcpSocket>();
    connect(FSocket.get(), &QTcpSocket::readyRead, this, [this] { QueueBytes(FSocket->readAll()); });
    FSocket->connectToHost(QHostAddress::LocalHost, Port);
    if (!FSocket->waitForConnected(TimeoutMs)) {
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
    if (!ConnectError.isEmpty())
        throw EOleError(ConnectError);
    auto link = std::make_shared<TFakeCommLink>(&Calls, ChannelNumber);
    if (BridgePort != 0 && !link->BridgeTo(BridgePort))
        throw EOleError(QStringLiteral("The channel's device does not answer"));
    Links << link;
    return link;
}

void TFakeCommHub::Disconnect(const std::shared_ptr<IKAVRCommLink> &Link)
{
    for (qsizetype i = 0; i < Links.size(); ++i)
        if (Links[i] == Link) {
            Calls << QStringLiteral("Disconnect %1").arg(Links[i]->ChannelNumber());
            Links.removeAt(i);
            return;
        }
    Calls << QStringLiteral("Disconnect unknown");
}
