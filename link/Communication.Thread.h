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
#include <chrono>
#include <mutex>

class QSocketNotifier;
class QTcpSocket;

// Event posted to a link's receiver after each received chunk (the WM_USER + 100 of the original program).
constexpr int CommunicationDataEventType = 1124;

// The I/O thread of one open link. It owns the port or socket (created, opened, closed and deleted inside the
// thread) and runs an event loop; an idle link sleeps in it.
//
// A TCP socket or a serial port on this platform is moved by its descriptor ("direct I/O"): once the device
// is open, the thread switches the device's own notifiers off, so the device object never reads or writes and
// its buffers stay empty. The link's owner then writes each unit of the send buffer to the descriptor itself,
// and a waiting reader polls and reads the descriptor itself, so an exchange wakes no other thread. Between
// operations the thread watches the descriptor (through an epoll set that a request takes the descriptor out
// of, and that it goes back into once the owner's exchanges pause) and appends whatever arrives. Whoever
// reads holds the read token from the read to the append, so chunks reach the read buffer in the order they
// arrived; whoever writes holds the write lock, so units go out in order. What the descriptor does not take
// at once is written by the thread when it becomes writable.
//
// Other devices (no descriptor) move their bytes in the thread: queued units are written as soon as the link
// kicks it, and every chunk the device sends is appended to the read buffer, which wakes the waiting reader.
//
// When the port or connection fails (a resource or read error, end of file, a dropped connection), what
// arrived before is kept, the link is marked lost and the reader woken; the device is closed by the close.
class TCommunicationThread : public QThread {
public:
    TCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer);
    ~TCommunicationThread() override;

    // Owner side. OpenDevice starts the thread (or takes a parked one) and opens the device in it; on failure
    // the thread is stopped and Error holds the device's message. On success both buffers were emptied
    // before the first byte could be read.
    bool OpenDevice(QString &Error);
    // Closes the device in its thread and stops the thread. Safe to call more than once.
    void CloseDevice();
    // Closes the device in its thread and leaves the thread waiting for the next OpenDevice, so that a link
    // taken again and again (each page refresh opens and closes it) does not start a thread each time. A
    // thread parked for ParkedFor milliseconds ends by itself. False (and nothing parked) when the thread
    // does not run.
    bool Park();
    // Whether a parked thread can still be opened again (it has not ended by itself).
    bool Claim();
    // How long a parked thread waits before it ends (10 s; tests shorten it).
    static void SetParkedFor(int Milliseconds) { ParkedFor = Milliseconds; }
    // Sends the units of the send buffer: written at once with direct I/O, else a send pass is scheduled
    // in the thread (cheap when one is already scheduled).
    void Send();
    void Kick();
    // Discards what the port driver holds in both directions (serial); false when the link is lost.
    bool Purge();

    // Whether the owner moves the bytes itself (see above). Fixed by OpenDevice.
    bool DirectIO() const { return FFd >= 0; }
    // A read of the owner with direct I/O: from BeginRead to EndRead the thread does not watch the
    // descriptor, and ReceiveDirect waits on it. ReceiveDirect returns true when bytes were appended to the
    // read buffer or the link was lost, false when the deadline passed first.
    void BeginRead();
    void EndRead();
    bool ReceiveDirect(std::chrono::steady_clock::time_point Deadline);
    // Direct I/O: takes into the read buffer what arrived while the descriptor was kept out of the thread's
    // watch between the exchanges of a busy owner (bytes the thread would have taken by now), so that a
    // clearing of the read buffer discards them as before. Does nothing otherwise.
    void TakeArrived();

    bool IsLost() const { return FLost.load(); }
    QString LostReason() const;

protected:
    void run() override;

    // Worker side; the descendants open and close their device here.
    virtual bool OpenInThread(QString &Error) = 0;
    virtual void CloseInThread() = 0;
    virtual void PurgeInThread() {}
    // Direct I/O: whether the descriptor is a terminal line (else a stream socket), and the purge of its
    // input (read token held).
    virtual bool IsLine() const { return false; }
    virtual void PurgeDirect() {}
    // Writes one unit; reads whatever has arrived (true when something was read).
    virtual void Write(const QByteArray &Buffer);
    virtual bool Read(QByteArray &Buffer);

    // Hooks the device's readyRead to the read pass.
    void WatchDevice(QIODevice *Device);
    // Switches Device to direct I/O on its descriptor Fd (in the thread, right after the open); false when
    // the device cannot be moved so (it is then watched as before).
    bool StartDirectIO(QIODevice *Device, int Fd);
    void ReadPass();
    void SendPass();
    // Keeps what arrived, closes the device, marks the link lost and wakes the reader.
    void MarkLost(const QString &Reason);
    // The worker's object of the open device: a queued call to it runs in the thread (a device without
    // QIODevice signals). Made with each open and deleted with the close, so that nothing queued for one
    // open device reaches the next.
    QObject *Context() const { return FContext; }

    QIODevice *FDevice = nullptr;
    TIOBuffer *FReadBuffer;
    TIOBuffer *FSendBuffer;
    QPointer<QObject> FReceiver;

    // The descriptor of direct I/O, -1 without.
    int FFd = -1;

private:
    template <typename F> void RunInThread(F &&Function);

    // Direct I/O.
    void StopDirectIO();
    void WatchDirect();
    void WritableDirect();
    // Reads what has arrived into the read buffer (read token held); true when something was appended.
    bool PullDirect();
    // Writes the pending bytes and then the units of the send buffer until the descriptor takes no more
    // (write lock held).
    void FlushDirect();
    void Arm();
    void Disarm();

    // Closes the device in the thread and forgets the state of its open (thread side).
    void CloseOpenInThread();

    static inline std::atomic<int> ParkedFor{10000}; // ms
    QObject *FThreadContext = nullptr;               // lives as long as the thread
    QObject *FContext = nullptr;                     // lives as long as the open device (thread side)
    QSemaphore FStarted;
    std::mutex FParkLock;
    bool FParked = false;    // park lock held: parked and not claimed
    bool FRetired = false;   // park lock held: the parked thread ended by itself
    quint64 FParkNumber = 0; // park lock held
    std::atomic<bool> FKickPending{false};
    std::atomic<bool> FLost{false};
    std::atomic<bool> FClosing{false}; // set by the thread when it closes the device
    mutable std::mutex FLostReasonLock;
    QString FLostReason;

    int FEpoll = -1;
    std::mutex FArmLock;
    bool FArmed = false;               // arm lock held: the descriptor is in the epoll set
    bool FHeldBack = false;            // arm lock held: out of the set only until the owner's exchanges pause
    QSocketNotifier *FWatch = nullptr; // thread side: the epoll set is readable
    QSocketNotifier *FWriteWatch = nullptr; // thread side: the descriptor takes pending bytes
    std::mutex FReadToken;
    QByteArray FChunk; // read token held
    std::mutex FWriteLock;
    QByteArray FPending; // write lock held: the rest of a unit the descriptor did not take
};

class TTCPIPCommunicationThread : public TCommunicationThread {
public:
    TTCPIPCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer,
                              const QString &AHost, int APort, int AConnectionTimeout);
    // Stops the thread while this object's overrides still exist.
    ~TTCPIPCommunicationThread() override { CloseDevice(); }
    QString Host() const { return FHost; }
    int Port() const { return FPort; }
    // What the next OpenDevice connects to (a parked thread taken for another open).
    void SetTarget(const QString &AHost, int APort, int AConnectionTimeout)
    {
        FHost = AHost;
        FPort = APort;
        FConnectionTimeout = AConnectionTimeout;
    }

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

// The lock file that opening a serial port takes, as the serial port class names it: "LCK.." and the port's
// name without "/dev/", each "/" made "_", in the first of the lock folders that is readable and either holds
// the file already or is writable. Empty when no folder can hold it.
QString SerialPortLockFilePath(const QString &PortName);
// Who holds the lock file of a serial port, in words for the link log: the file, the process number, the
// program's name and host, and whether that process still runs. Empty when there is no lock file.
QString SerialPortLockHolder(const QString &PortName);

class TCPortCommunicationThread : public TCommunicationThread {
public:
    TCPortCommunicationThread(TIOBuffer *AReadBuffer, QObject *AReceiver, TIOBuffer *ASendBuffer,
                              const TSerialSettings &ASettings);
    ~TCPortCommunicationThread() override { CloseDevice(); }
    QString PortName() const { return FSettings.PortName; }
    // What the next OpenDevice opens (a parked thread taken for another open).
    void SetSettings(const TSerialSettings &ASettings) { FSettings = ASettings; }
    // Why the last OpenDevice failed (NoError after a successful one).
    QSerialPort::SerialPortError OpenError() const { return FOpenError; }
    // What the link log says of the last failed OpenDevice: the port's error text and, for a port that
    // refused the open, who holds its lock file.
    QString OpenFailure() const { return FOpenFailure; }

protected:
    bool OpenInThread(QString &Error) override;
    void CloseInThread() override;
    void PurgeInThread() override;
    bool IsLine() const override { return true; }
    void PurgeDirect() override;
    void Write(const QByteArray &Buffer) override;
    bool Read(QByteArray &Buffer) override;

private:
    QSerialPort *FComPort = nullptr;
    TSerialSettings FSettings;
    QSerialPort::SerialPortError FOpenError = QSerialPort::NoError;
    QString FOpenFailure;
};
