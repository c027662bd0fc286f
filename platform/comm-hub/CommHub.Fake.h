#pragma once

// A port hub for tests: it records every call, hands out links whose received bytes a test queues (or that
// a bridge to the device emulator fills), and raises from Connect when told to.

#include "KAVRCommHubSrv_TLB.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

class QTcpSocket;

class TFakeCommLink : public QObject, public IKAVRCommLink {
    Q_OBJECT
public:
    TFakeCommLink(QStringList *Calls, int ChannelNumber);
    ~TFakeCommLink() override;

    void WriteString(const QByteArray &Text) override;
    bool ReadByte(quint8 &B) override;
    void Reset() override;
    void SetDataArrived(std::function<void()> Handler) override { FDataArrived = std::move(Handler); }

    // Bytes the channel "received"; the data-arrived handler is called.
    void QueueBytes(const QByteArray &Bytes);
    // Everything written, in order.
    const QByteArray &Written() const { return FWritten; }
    qsizetype Waiting() const { return FIncoming.size(); }
    int ChannelNumber() const { return FChannelNumber; }

    // Sends what is written to 127.0.0.1:Port and queues what comes back; false when the connection fails.
    bool BridgeTo(quint16 Port, int TimeoutMs = 5000);

private:
    QStringList *FCalls;
    int FChannelNumber;
    QByteArray FWritten;
    QByteArray FIncoming;
    std::function<void()> FDataArrived;
    std::unique_ptr<QTcpSocket> FSocket;
};

class TFakeCommHub : public IKAVRCommHub {
public:
    std::shared_ptr<IKAVRCommLink> Connect(int ChannelNumber, const QString &ChannelName, bool Master,
                                           const QString &ClientName) override;
    void Disconnect(const std::shared_ptr<IKAVRCommLink> &Link) override;

    // Connect raises EOleError with this text while it is not empty.
    QString ConnectError;
    // New links are bridged to this emulator port when it is not 0.
    quint16 BridgePort = 0;

    // "Connect 3 KRT-KRP master=0 client=Halvor Pl", "WriteString 3 <bytes>", "ReadByte 3", "Reset 3",
    // "Disconnect 3".
    QStringList Calls;
    QList<std::shared_ptr<TFakeCommLink>> Links;
};
