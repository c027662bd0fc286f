#pragma once

#include "Communication.IOBuffer.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QSemaphore>
#include <QSerialPort>
#include <QString>
#include <QThread>

#include <atomic>
#include <mutex>

class QTcpSocket;

// Event posted to a link's receiver after each received chunk (the WM_USER + 100 of the original program).
constexpr int CommunicationDataEventType = 1124;

// The I/O thread of one open link. It owns the port or socket (created, used, closed and deleted inside the
// thread) and runs an event loop: queued units of the send buffer are written as soon as the link kicks it,
// and every chunk the device sends is appended to the read buffer, which wakes the waiting reader. Nothing
// polls; an idle link sleeps in the event loop.
//
// When the port or connection fails (a resource or read error, end of file, a dropped connection), the
// thread keeps what arrived, closes the device, marks the link lost and wakes the reader.
class TCommunicationThread : public QThread {
public:
    TCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer);
    ~TCommunicationThread() override;

    // Owner side. OpenDevice starts the thread and opens the device in it; on failure the thread is stopped
    // and Error holds the device's message. On success both buffers were emptied before the first byte
    // could be read.
    bool OpenDevice(QString &Error);
    // Closes the device in its thread and stops the thread. Safe to call more than once.
    void CloseDevice();
    // Schedules a send pass (after a write to the send buffer). Cheap when one is already scheduled.
    void Kick();
    // Discards what the port driver holds in both directions (serial); false when the link is lost.
    bool Purge();

    bool IsLost() const { return FLost.load(); }
    QString LostReason() const;

protected:
    void run() override;

    // Worker side; the descendants open and close their device here.
    virtual bool OpenInThread(QString &Error) = 0;
    virtual void CloseInThread() = 0;
    virtual void PurgeInThread() {}
    // Writes one unit; reads whatever has arrived (true when something was read).
    virtual void Write(const QByteArray &Buffer);
    virtual bool Read(QByteArray &Buffer);

    // Hooks the device's readyRead to the read pass.
    void WatchDevice(QIODevice *Device);
    void ReadPass();
    void SendPass();
    // Keeps what arrived, closes the device, marks the link lost and wakes the reader.
    void MarkLost(const QString &Reason);
    // The worker's own object: a queued call to it runs in the thread (a device without QIODevice signals).
    QObject *Context() const { return FContext; }

    QIODevice *FDevice = nullptr;
    TIOBuffer *FReadBuffer;
    TIOBuffer *FSendBuffer;
    QPointer<QObject> FReceiver;

private:
    template <typename F> void RunInThread(F &&Function);

    QObject *FContext = nullptr;
    QSemaphore FStarted;
    std::atomic<bool> FKickPending{false};
    std::atomic<bool> FLost{false};
    bool FClosing = false; // worker side only
    mutable std::mutex FLostReasonLock;
    QString FLostReason;
};

class TTCPIPCommunicationThread : public TCommunicationThread {
public:
    TTCPIPCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer,
                              const QString &AHost, int APort, int AConnectionTimeout);
    // Stops the thread while this object's overrides still exist.
    ~TTCPIPCommunicationThread() override { CloseDevice(); }
    QString Host() const { return FHost; }
    int Port() const { return FPort; }

protected:
    bool OpenInThread(QString &Error) override;
    void CloseInThread() override;
    void Write(const QByteArray &Buffer) override;
    bool Read(QByteArray &Buffer) override;

private:
    QTcpSocket *FConnection = nullptr;
    QString FHost;
    int FPort;
    int FConnectionTimeout;
};

// What a serial link is opened with.
struct TSerialSettings {
    QString PortName;
    qint32 BaudRate = 57600;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::FlowControl FlowControl = QSerialPort::NoFlowControl;
};

class TCPortCommunicationThread : public TCommunicationThread {
public:
    TCPortCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer,
                              const TSerialSettings &ASettings);
    ~TCPortCommunicationThread() override { CloseDevice(); }
    QString PortName() const { return FSettings.PortName; }
    // Why the last OpenDevice failed (NoError after a successful one).
    QSerialPort::SerialPortError OpenError() const { return FOpenError; }

protected:
    bool OpenInThread(QString &Error) override;
    void CloseInThread() override;
    void PurgeInThread() override;
    void Write(const QByteArray &Buffer) override;
    bool Read(QByteArray &Buffer) override;

private:
    QSerialPort *FComPort = nullptr;
    TSerialSettings FSettings;
    QSerialPort::SerialPortError FOpenError = QSerialPort::NoError;
};
