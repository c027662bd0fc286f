#pragma once

// A port hub for tests: it records every call, hands out links whose received bytes a test queues (or that
// a bridge to the device emulator fills), and raises from Connect when told to.

#include "KAVRCommHubSrv_TLB.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>

class QTcpSocket;
class TFakeCommChannel;

class TFakeCommLink : public QObject, public IKAVRCommLink {
    Q_OBJECT
public:
    TFakeCommLink(QStringList *Calls, int ChannelNumber, QString Name = QString(),
                  std::shared_ptr<TFakeCommChannel> AChannel = nullptr);
    ~TFakeCommLink() override;

    void WriteString(const QByteArray &Text) override;
    bool ReadByte(quint8 &B) override;
    void Reset() override;
    void SetDataArrived(std::function<void()> Handler) override;
    QString LinkName() override { return FName; }
    std::shared_ptr<IKAVRCommChannel> Channel() override;
    // The string calls may come from another thread than the one that queues bytes.
    void WriteStr(const QString &Text) override;
    QString ReadStr(int Timeout, bool &Success) override;

    // Bytes the channel "received"; the data-arrived handler is called.
    void QueueBytes(const QByteArray &Bytes);
    // Everything written, in order.
    const QByteArray &Written() const { return FWritten; }
    qsizetype Waiting() const { return FIncoming.size(); }
    int ChannelNumber() const { return FChannelNumber; }

    // Sends what is written to 127.0.0.1:Port and queues what comes back; false when the connection fails.
    bool BridgeTo(quint16 Port, int TimeoutMs = 5000);

private:
    void Record(const QString &Call);

    QStringList *FCalls;
    int FChannelNumber;
    QString FName;
    std::weak_ptr<TFakeCommChannel> FChannel;
    std::mutex FLock;
    std::condition_variable FArrived;
    QByteArray FWritten;
    QByteArray FIncoming;
    std::function<void()> FDataArrived;
    std::unique_ptr<QTcpSocket> FSocket;
};

class TFakeCommChannel : public IKAVRCommChannel {
public:
    TFakeCommChannel(int ID, QString Name) : FID(ID), FName(std::move(Name)) {}
    int ChannelID() override { return FID; }
    QString ChannelName() override { return FName; }
    std::shared_ptr<IKAVRCommLink> MasterLink() override { return Master.lock(); }
    std::shared_ptr<IKAVRCommLink> SlaveLink() override { return Slave.lock(); }

    std::weak_ptr<TFakeCommLink> Master, Slave;

private:
    int FID;
    QString FName;
};

class TFakeCommHub : public IKAVRCommHub {
public:
    std::shared_ptr<IKAVRCommLink> Connect(int ChannelNumber, const QString &ChannelName, bool Master,
                                           const QString &ClientName) override;
    void Disconnect(const std::shared_ptr<IKAVRCommLink> &Link) override;
    int ChannelCount() override { return int(Channels.size()); }
    std::shared_ptr<IKAVRCommChannel> ChannelAt(int Index) override;

    // Connect raises EOleError with this text while it is not empty.
    QString ConnectError;
    // New links are bridged to this emulator port when it is not 0.
    quint16 BridgePort = 0;

    // "Connect 3 KRT-KRP master=0 client=Halvor Pl", "WriteString 3 <bytes>", "ReadByte 3", "Reset 3",
    // "WriteStr 3 <text>", "Disconnect 3". ReadStr is not recorded (a reader calls it on every arrival).
    QStringList Calls;
    // Made by the first Connect to their number, in that order.
    QList<std::shared_ptr<TFakeCommChannel>> Channels;
    QList<std::shared_ptr<TFakeCommLink>> Links;
};
