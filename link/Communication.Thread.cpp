#include "Communication.Thread.h"

#include "Communication.HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#ifndef Q_OS_WIN
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/epoll.h>
#include <sys/socket.h>
#endif

namespace {

#ifndef Q_OS_WIN
QString SystemError(int Code)
{
    return QString::fromLocal8Bit(std::strerror(Code));
}

// Whether a terminal line has gone: hung up or failed, as a pulled adapter or a closed pseudo-terminal master
// shows it.
bool LineGone(int Fd)
{
    pollfd watched{Fd, POLLIN, 0};
    if (::poll(&watched, 1, 0) < 0)
        return true;
    return (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
#endif

// The largest chunk one read takes.
constexpr qsizetype ChunkSize = 65536;

// How long after a write without a read the thread watches the descriptor again (ms).
constexpr int ServeAgainAfter = 50;

} // namespace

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
    InvokeAndWait(FThreadContext, std::forward<F>(Function));
}

void TCommunicationThread::run()
{
    QObject context;
    FThreadContext = &context;
    HandOverRelease(&FStarted);
    FStarted.release();
    exec();
    // The device is closed and deleted in the thread that used it.
    CloseOpenInThread();
    HandOverRelease(this); // to the owner's wait()
}

void TCommunicationThread::CloseOpenInThread()
{
    FClosing = true;
    StopDirectIO();
    CloseInThread();
    FDevice = nullptr;
    // Calls and timers queued for this open (the write's check, a pending write watch) go with it.
    delete FContext;
    FContext = nullptr;
    FFd = -1;
    FEpoll = -1;
    {
        std::lock_guard lock(FArmLock);
        FArmed = false;
        FHeldBack = false;
    }
    std::lock_guard lock(FWriteLock);
    FPending.clear();
}

bool TCommunicationThread::OpenDevice(QString &Error)
{
    if (!isRunning()) {
        start(QThread::HighestPriority);
        FStarted.acquire();
        HandOverAcquire(&FStarted);
    }
    // The state of an earlier open of a parked thread (its device closed, nothing of it queued any more).
    FLost = false;
    FKickPending = false;
    {
        std::lock_guard lock(FLostReasonLock);
        FLostReason.clear();
    }
    bool opened = false;
    RunInThread([&] {
        FClosing = false;
        FContext = new QObject;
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

bool TCommunicationThread::Park()
{
    if (!isRunning())
        return false;
    RunInThread([this] {
        CloseOpenInThread();
        std::lock_guard lock(FParkLock);
        FParked = true;
        const quint64 number = ++FParkNumber;
        QTimer::singleShot(ParkedFor.load(), FThreadContext, [this, number] {
            std::lock_guard lock(FParkLock);
            if (!FParked || FParkNumber != number)
                return;
            FRetired = true;
            quit();
        });
    });
    return true;
}

bool TCommunicationThread::Claim()
{
    std::lock_guard lock(FParkLock);
    if (FRetired || !FParked)
        return false;
    FParked = false;
    return true;
}

void TCommunicationThread::CloseDevice()
{
    // A parked thread that ended by itself is still waited for: its end is handed over to the owner.
    if (!isRunning() && !isFinished())
        return;
    quit();
    wait();
    HandOverAcquire(this);
}

void TCommunicationThread::Send()
{
    if (!DirectIO()) {
        Kick();
        return;
    }
    // The answer to what goes out now is for the reader that follows: the descriptor leaves the thread's
    // watch before the first byte is written, so that a thread woken by the answer cannot take it while
    // the owner is on its way to the read (on a busy machine that costs the wait for the thread to run).
    // The read's end puts it back. Should no read follow, the thread puts it back itself a little later
    // and serves what came meanwhile (FKickPending marks that check as scheduled). While bytes keep being
    // appended the owner is still exchanging, and the check is made again later.
    Disarm();
    if (!FKickPending.exchange(true))
        // The posted call carries nothing but the thread: a call dropped with the thread's queue has
        // nothing to free that was made here.
        QMetaObject::invokeMethod(FContext, THandOver([this] {
                                      auto check = std::make_shared<std::function<void()>>();
                                      *check = [this, next = std::weak_ptr<std::function<void()>>(check)] {
                                          if (FReadBuffer->GetNewDataAppended()) {
                                              if (const auto again = next.lock())
                                                  QTimer::singleShot(ServeAgainAfter, FContext,
                                                                     [again] { (*again)(); });
                                              return;
                                          }
                                          FKickPending = false;
                                          std::unique_lock token(FReadToken, std::try_to_lock);
                                          if (token.owns_lock() && !IsLost())
                                              Arm(); // a read going on puts it back at its end
                                      };
                                      QTimer::singleShot(ServeAgainAfter, FContext, [check] { (*check)(); });
                                  }),
                                  Qt::QueuedConnection);
    std::lock_guard lock(FWriteLock);
    const bool waiting = !FPending.isEmpty();
    FlushDirect();
    // The rest goes when the descriptor takes it; the thread is asked to watch for that only once.
    if (!waiting && !FPending.isEmpty())
        QMetaObject::invokeMethod(FContext, THandOver([this] {
                                      std::lock_guard lock(FWriteLock);
                                      if (FWriteWatch && !FPending.isEmpty())
                                          FWriteWatch->setEnabled(true);
                                  }),
                                  Qt::QueuedConnection);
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
    if (DirectIO()) {
        std::lock_guard lock(FReadToken);
        if (!IsLost())
            PurgeDirect();
        return !IsLost();
    }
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
    // Whatever came before the failure still counts (with direct I/O it was read before the failure showed).
    if (!DirectIO())
        ReadPass();
    {
        std::lock_guard lock(FLostReasonLock);
        if (FLost.load())
            return;
        FLostReason = Reason;
        FLost = true;
    }
    if (DirectIO()) {
        // A failed descriptor stays readable: the thread stops watching it; the close closes it.
        Disarm();
    } else if (FDevice) {
        FDevice->close();
    }
    FReadBuffer->Interrupt();
}

// Direct I/O

bool TCommunicationThread::StartDirectIO(QIODevice *Device, int Fd)
{
#ifdef Q_OS_LINUX
    // Bytes the device has read already (during the connect) are delivered by it as before.
    if (Fd < 0 || Device->bytesAvailable() > 0)
        return false;
    // The device's own notifiers are what make it read and write by itself.
    QList<QSocketNotifier *> own;
    bool reads = false;
    for (QSocketNotifier *n : Device->findChildren<QSocketNotifier *>())
        if (n->socket() == Fd) {
            own << n;
            reads = reads || n->type() == QSocketNotifier::Read;
        }
    if (!reads)
        return false;
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = Fd;
    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, Fd, &event) != 0) {
        ::close(epoll);
        return false;
    }
    for (QSocketNotifier *n : own)
        n->setEnabled(false);
    FDevice = Device;
    FEpoll = epoll;
    FFd = Fd;
    FArmed = true;
    FChunk.resize(ChunkSize);
    FWatch = new QSocketNotifier(qintptr(epoll), QSocketNotifier::Read);
    QObject::connect(FWatch, &QSocketNotifier::activated, FContext, [this] { WatchDirect(); });
    FWriteWatch = new QSocketNotifier(qintptr(Fd), QSocketNotifier::Write);
    FWriteWatch->setEnabled(false);
    QObject::connect(FWriteWatch, &QSocketNotifier::activated, FContext, [this] { WritableDirect(); });
    return true;
#else
    Q_UNUSED(Device);
    Q_UNUSED(Fd);
    return false;
#endif
}

void TCommunicationThread::StopDirectIO()
{
#ifdef Q_OS_LINUX
    if (!DirectIO())
        return;
    // The notifiers go before their descriptors.
    delete FWatch;
    FWatch = nullptr;
    delete FWriteWatch;
    FWriteWatch = nullptr;
    ::close(FEpoll);
#endif
}

void TCommunicationThread::Arm()
{
#ifdef Q_OS_LINUX
    std::lock_guard lock(FArmLock);
    FHeldBack = false;
    // A link marked lost stays out of the watch (MarkLost marks it before it takes the descriptor out).
    if (FArmed || IsLost())
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = FFd;
    FArmed = ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FFd, &event) == 0;
#endif
}

void TCommunicationThread::Disarm()
{
#ifdef Q_OS_LINUX
    std::lock_guard lock(FArmLock);
    FHeldBack = false;
    if (!FArmed)
        return;
    ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, FFd, nullptr);
    FArmed = false;
#endif
}

void TCommunicationThread::BeginRead()
{
    // Out of the thread's watch first, so that the thread is not woken while the token is held.
    Disarm();
    FReadToken.lock();
}

void TCommunicationThread::EndRead()
{
    FReadToken.unlock();
    // While the check a write scheduled is pending, the owner is exchanging: the next request takes the
    // descriptor out again at once, so it stays out and the check puts it back once the exchanges pause.
    // What arrives meanwhile waits in the descriptor; TakeArrived takes it where the thread would have.
    // The check clears FKickPending before it looks at the token, and this looks after the token is
    // given back, so one of the two always puts the descriptor back.
    if (FKickPending.load()) {
        std::lock_guard lock(FArmLock);
        if (!FArmed)
            FHeldBack = true;
        return;
    }
    Arm();
}

void TCommunicationThread::TakeArrived()
{
    {
        std::lock_guard lock(FArmLock);
        if (!FHeldBack)
            return;
    }
    std::lock_guard token(FReadToken);
    if (!IsLost())
        PullDirect();
}

bool TCommunicationThread::ReceiveDirect(std::chrono::steady_clock::time_point Deadline)
{
#ifndef Q_OS_WIN
    using namespace std::chrono;
    for (;;) {
        const auto left = duration_cast<nanoseconds>(Deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        const timespec wait{time_t(left / 1000000000), long(left % 1000000000)};
        pollfd watched{FFd, POLLIN, 0};
        const int ready = ::ppoll(&watched, 1, &wait, nullptr);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        if (PullDirect() || IsLost())
            return true;
        if (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // A descriptor that reports a failure but reads nothing more.
            MarkLost(watched.revents & POLLNVAL ? SystemError(EBADF) : SystemError(EIO));
            return true;
        }
        // Ready, yet nothing to read: not again at once.
        std::this_thread::sleep_for(milliseconds(1));
    }
#else
    Q_UNUSED(Deadline);
    return false;
#endif
}

bool TCommunicationThread::PullDirect()
{
#ifndef Q_OS_WIN
    bool appended = false;
    for (;;) {
        const ssize_t n = IsLine() ? ::read(FFd, FChunk.data(), size_t(FChunk.size()))
                                   : ::recv(FFd, FChunk.data(), size_t(FChunk.size()), 0);
        if (n > 0) {
            FReadBuffer->Append(QByteArray(FChunk.constData(), n));
            if (FReceiver)
                QCoreApplication::postEvent(FReceiver, new QEvent(QEvent::Type(CommunicationDataEventType)));
            appended = true;
            if (n < FChunk.size())
                break;
            continue;
        }
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            break;
        if (IsLine()) {
            // A terminal without data reads nothing; one whose line has gone reads nothing or fails.
            if (LineGone(FFd))
                MarkLost(SystemError(error ? error : EIO));
        } else if (n == 0) {
            MarkLost(QStringLiteral("The remote host closed the connection"));
        } else {
            MarkLost(SystemError(error));
        }
        break;
    }
    return appended;
#else
    return false;
#endif
}

void TCommunicationThread::WatchDirect()
{
#ifdef Q_OS_LINUX
    epoll_event events[4];
    if (::epoll_wait(FEpoll, events, 4, 0) <= 0)
        return; // a reader took the descriptor out of the watch meanwhile
    std::lock_guard lock(FReadToken);
    if (IsLost())
        Disarm();
    else
        PullDirect();
#endif
}

void TCommunicationThread::WritableDirect()
{
    std::lock_guard lock(FWriteLock);
    FlushDirect();
    if (FPending.isEmpty())
        FWriteWatch->setEnabled(false);
}

void TCommunicationThread::FlushDirect()
{
#ifndef Q_OS_WIN
    for (;;) {
        if (FPending.isEmpty())
            FPending = FSendBuffer->Extract();
        if (FPending.isEmpty())
            return;
        if (IsLost()) { // the unit is dropped
            FPending.clear();
            continue;
        }
        const ssize_t n = IsLine() ? ::write(FFd, FPending.constData(), size_t(FPending.size()))
                                   : ::send(FFd, FPending.constData(), size_t(FPending.size()), MSG_NOSIGNAL);
        if (n > 0) {
            FPending.remove(0, n);
            continue;
        }
        const int error = n < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (n == 0 || error == EAGAIN || error == EWOULDBLOCK)
            return; // the rest when the descriptor takes it
        MarkLost(SystemError(error));
    }
#endif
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
    if (!StartDirectIO(FConnection, int(FConnection->socketDescriptor())))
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

// Whether the line of a port that reported a read error has really gone. A read notification whose bytes a
// purge of the input discarded first reads nothing, and the port reports that as a read error with a stale
// system message while the line is fine.
bool LineGone(QSerialPort *Port)
{
#ifndef Q_OS_WIN
    return LineGone(static_cast<int>(Port->handle()));
#else
    Q_UNUSED(Port);
    return true;
#endif
}

} // namespace

QString SerialPortLockFilePath(const QString &PortName)
{
    static const QStringList folders{QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                                     QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                                     QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    QString name = PortName;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        const QString path = folder + name;
        if (info.isReadable() && (QFile::exists(path) || info.isWritable()))
            return path;
    }
    return {};
}

QString SerialPortLockHolder(const QString &PortName)
{
    const QString path = SerialPortLockFilePath(PortName);
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    qint64 pid = 0;
    QString host;
    QString program;
    if (!QLockFile(path).getLockInfo(&pid, &host, &program))
        return QStringLiteral("plik blokady %1 bez czytelnego właściciela").arg(path);
    QString state;
#ifndef Q_OS_WIN
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        state = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? QStringLiteral(", działa")
                                                                          : QStringLiteral(", nie działa");
#endif
    return QStringLiteral("plik blokady %1 należy do procesu %2 (%3) na %4%5")
        .arg(path, QString::number(pid), program.isEmpty() ? QStringLiteral("?") : program,
             host.isEmpty() ? QStringLiteral("?") : host, state);
}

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
        FOpenFailure = Error;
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
    FOpenFailure.clear();
    if (!FComPort->open(QIODevice::ReadWrite)) {
        Error = FComPort->errorString();
        FOpenError = FComPort->error();
        FOpenFailure = Error;
        // A refused open is either the device's own permissions or another holder's lock file: say whose.
        if (FOpenError == QSerialPort::PermissionError) {
            const QString holder = SerialPortLockHolder(FSettings.PortName);
            if (!holder.isEmpty())
                FOpenFailure += QStringLiteral("; ") + holder;
        }
        delete FComPort;
        FComPort = nullptr;
        return false;
    }
    if (FSettings.FlowControl == QSerialPort::HardwareControl) {
        // Fails harmlessly on ports without modem lines (a pseudo-terminal).
        FComPort->setDataTerminalReady(true);
    }
    if (!StartDirectIO(FComPort, int(FComPort->handle())))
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

void TCPortCommunicationThread::PurgeDirect()
{
#ifndef Q_OS_WIN
    // As PurgeInThread: what arrived is discarded, what is queued for sending stays.
    if (::tcflush(FFd, TCIFLUSH) != 0) {
        const int error = errno;
        if (LineGone(FFd))
            MarkLost(SystemError(error));
    }
#endif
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
