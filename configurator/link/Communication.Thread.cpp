#include "Communication.Thread.h"

#include "Communication.HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTcpSocket>

#ifndef Q_OS_WIN
#include <poll.h>
#endif

TCommunicationThread::TCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer)
    : FReadBuffer(AReadBuffer), FSendBuffer(ASendBuffer), FReceiver(AReceiver)
{
}

TCommunicationThread::~TCommunicationThread()
{
    CloseDevice();
}

template <typename F> void TCommunicationThread::RunInThread(F &&Function)
{
    InvokeAndWait(FContext, std::forward<F>(Function));
}

void TCommunicationThread::run()
{
    QObject context;
    FContext = &context;
    HandOverRelease(&FStarted);
    FStarted.release();
    exec();
    // The device is closed and deleted in the thread that used it.
    FClosing = true;
    CloseInThread();
    FDevice = nullptr;
    HandOverRelease(this); // to the owner's wait()
}

bool TCommunicationThread::OpenDevice(QString &Error)
{
    start(QThread::HighestPriority);
    FStarted.acquire();
    HandOverAcquire(&FStarted);
    bool opened = false;
    RunInThread([&] {
        opened = OpenInThread(Error);
        if (opened) {
            // Before the event loop delivers the first chunk, so nothing that arrives after the open is lost.
            FReadBuffer->Clear();
            FSendBuffer->Clear();
        }
    });
    if (!opened)
        CloseDevice();
    return opened;
}

void TCommunicationThread::CloseDevice()
{
    if (!isRunning())
        return;
    quit();
    wait();
    HandOverAcquire(this);
}

void TCommunicationThread::Kick()
{
    if (FKickPending.exchange(true))
        return;
    QMetaObject::invokeMethod(FContext, THandOver([this] {
                                  FKickPending = false;
                                  SendPass();
                              }),
                              Qt::QueuedConnection);
}

bool TCommunicationThread::Purge()
{
    if (IsLost() || !isRunning())
        return !IsLost();
    RunInThread([this] {
        if (!IsLost())
            PurgeInThread();
    });
    return !IsLost();
}

QString TCommunicationThread::LostReason() const
{
    std::lock_guard lock(FLostReasonLock);
    return FLostReason;
}

void TCommunicationThread::Write(const QByteArray &) {}

bool TCommunicationThread::Read(QByteArray &)
{
    return false;
}

void TCommunicationThread::WatchDevice(QIODevice *Device)
{
    FDevice = Device;
    QObject::connect(Device, &QIODevice::readyRead, FContext, [this] { ReadPass(); });
}

void TCommunicationThread::ReadPass()
{
    QByteArray chunk;
    if (!Read(chunk))
        return;
    FReadBuffer->Append(chunk);
    if (FReceiver)
        QCoreApplication::postEvent(FReceiver, new QEvent(QEvent::Type(CommunicationDataEventType)));
}

void TCommunicationThread::SendPass()
{
    for (QByteArray unit = FSendBuffer->Extract(); !unit.isEmpty(); unit = FSendBuffer->Extract())
        Write(unit);
}

void TCommunicationThread::MarkLost(const QString &Reason)
{
    if (FClosing || FLost.load())
        return;
    ReadPass(); // whatever came before the failure still counts
    {
        std::lock_guard lock(FLostReasonLock);
        FLostReason = Reason;
    }
    FLost = true;
    if (FDevice)
        FDevice->close();
    FReadBuffer->Interrupt();
}

// TCP/IP

TTCPIPCommunicationThread::TTCPIPCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver,
                                                     TIOBuffer *ASendBuffer, const QString &AHost, int APort,
                                                     int AConnectionTimeout)
    : TCommunicationThread(AReadBuffer, AReceiver, ASendBuffer), FHost(AHost), FPort(APort),
      FConnectionTimeout(AConnectionTimeout)
{
}

bool TTCPIPCommunicationThread::OpenInThread(QString &Error)
{
    FConnection = new QTcpSocket;
    FConnection->connectToHost(FHost, quint16(FPort));
    if (!FConnection->waitForConnected(FConnectionTimeout)) {
        Error = FConnection->errorString();
        delete FConnection;
        FConnection = nullptr;
        return false;
    }
    // Set once connected: before connecting it would be dropped silently.
    FConnection->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    WatchDevice(FConnection);
    QObject::connect(FConnection, &QAbstractSocket::errorOccurred, FConnection,
                     [this](QAbstractSocket::SocketError) { MarkLost(FConnection->errorString()); });
    QObject::connect(FConnection, &QAbstractSocket::disconnected, FConnection,
                     [this] { MarkLost(QStringLiteral("disconnected")); });
    return true;
}

void TTCPIPCommunicationThread::CloseInThread()
{
    if (!FConnection)
        return;
    FConnection->disconnect();
    if (FConnection->state() != QAbstractSocket::UnconnectedState) {
        FConnection->disconnectFromHost();
        if (FConnection->state() != QAbstractSocket::UnconnectedState)
            FConnection->waitForDisconnected(1000);
    }
    delete FConnection;
    FConnection = nullptr;
}

void TTCPIPCommunicationThread::Write(const QByteArray &Buffer)
{
    if (!FConnection || FConnection->state() != QAbstractSocket::ConnectedState)
        return;
    FConnection->write(Buffer);
    FConnection->flush();
}

bool TTCPIPCommunicationThread::Read(QByteArray &Buffer)
{
    if (!FConnection)
        return false;
    Buffer = FConnection->readAll();
    return !Buffer.isEmpty();
}

// Serial

namespace {

// Whether the line of a port that reported a read error has really gone: hung up or failed, as a pulled
// adapter or a closed pseudo-terminal master shows it. A read notification whose bytes a purge of the input
// discarded first reads nothing, and the port reports that as a read error with a stale system message while
// the line is fine.
bool LineGone(QSerialPort *Port)
{
#ifndef Q_OS_WIN
    pollfd watched{static_cast<int>(Port->handle()), POLLIN, 0};
    if (::poll(&watched, 1, 0) < 0)
        return true;
    return (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    Q_UNUSED(Port);
    return true;
#endif
}

} // namespace

TCPortCommunicationThread::TCPortCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver,
                                                     TIOBuffer *ASendBuffer, const TSerialSettings &ASettings)
    : TCommunicationThread(AReadBuffer, AReceiver, ASendBuffer), FSettings(ASettings)
{
}

bool TCPortCommunicationThread::OpenInThread(QString &Error)
{
#ifndef Q_OS_WIN
    // POSIX terminals know one or two stop bits only; the serial port would quietly use one.
    if (FSettings.StopBits == QSerialPort::OneAndHalfStop) {
        Error = QStringLiteral("One and a half stop bits are not supported by this port");
        FOpenError = QSerialPort::UnsupportedOperationError;
        return false;
    }
#endif
    FComPort = new QSerialPort;
    FComPort->setPortName(FSettings.PortName);
    FComPort->setBaudRate(FSettings.BaudRate);
    FComPort->setDataBits(FSettings.DataBits);
    FComPort->setStopBits(FSettings.StopBits);
    FComPort->setParity(FSettings.Parity);
    FComPort->setFlowControl(FSettings.FlowControl);
    FOpenError = QSerialPort::NoError;
    if (!FComPort->open(QIODevice::ReadWrite)) {
        Error = FComPort->errorString();
        FOpenError = FComPort->error();
        delete FComPort;
        FComPort = nullptr;
        return false;
    }
    if (FSettings.FlowControl == QSerialPort::HardwareControl) {
        // Fails harmlessly on ports without modem lines (a pseudo-terminal).
        FComPort->setDataTerminalReady(true);
    }
    WatchDevice(FComPort);
    QObject::connect(FComPort, &QSerialPort::errorOccurred, FComPort,
                     [this](QSerialPort::SerialPortError error) {
                         switch (error) {
                         case QSerialPort::ReadError:
                             if (!LineGone(FComPort)) {
                                 FComPort->clearError();
                                 break;
                             }
                             MarkLost(FComPort->errorString());
                             break;
                         case QSerialPort::ResourceError:
                         case QSerialPort::WriteError:
                         case QSerialPort::DeviceNotFoundError:
                         case QSerialPort::UnknownError:
                             MarkLost(FComPort->errorString());
                             break;
                         default: // time-outs, settings the port does not support: the port stays usable
                             break;
                         }
                     });
    return true;
}

void TCPortCommunicationThread::CloseInThread()
{
    if (!FComPort)
        return;
    FComPort->disconnect();
    FComPort->close();
    delete FComPort;
    FComPort = nullptr;
}

void TCPortCommunicationThread::PurgeInThread()
{
    // Only what arrived is discarded: bytes queued for sending belong to a request the caller already
    // made (a packet written just before a status query would otherwise be lost unsent).
    if (FComPort && FComPort->isOpen())
        FComPort->clear(QSerialPort::Input);
}

void TCPortCommunicationThread::Write(const QByteArray &Buffer)
{
    // While the port is not open the unit is dropped.
    if (!FComPort || !FComPort->isOpen() || IsLost())
        return;
    FComPort->write(Buffer);
    FComPort->flush();
}

bool TCPortCommunicationThread::Read(QByteArray &Buffer)
{
    if (!FComPort || !FComPort->isOpen())
        return false;
    // Everything that arrived, never a part of it dropped.
    Buffer = FComPort->readAll();
    return !Buffer.isEmpty();
}
