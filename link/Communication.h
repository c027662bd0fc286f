#pragma once

#include "Common.Exception.h"
#include "Communication.IOBuffer.h"
#include "Communication.Logger.h"
#include "Communication.Thread.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

enum TCommunicationKind { ckUnknown, ckCOMPort, ckTCPIP };

extern QString rstrCOMPortIsNotOpen;
extern QString rstrCOMPortIsOpen;
extern QString rstrCOMPortIsClosed;
extern QString rstrTCPIPIsConnected;
extern QString rstrTCPIPIsDisconnected;
extern QString rstrReadCountOfBytesTimeout;
extern QString rstrReadToTerminatorTimeout;
extern QString rstrOr;
extern QString rstrCOMPortOpenFailed;
extern QString rstrCOMPortLost;
extern QString rstrTCPIPLost;
extern QString rstrLinkLost;
extern QString rstrRangeError;

// A serial port that did not open. The message names the port; beside it the exception keeps what the
// platform said: its error text, and whether it refused the open (the port is held by another program, or
// the user may not open it).
class ECanNotOpenCOMPort : public Exception {
public:
    using Exception::Exception;
    ECanNotOpenCOMPort(QString Message, QString PortError, bool Refused)
        : Exception(std::move(Message)), FPortError(std::move(PortError)), FRefused(Refused)
    {
    }
    const QString &PortError() const { return FPortError; }
    bool Refused() const { return FRefused; }

private:
    QString FPortError;
    bool FRefused = false;
};
// A TCP connection that is refused or times out; the message is the socket's own.
HALVOR_DECLARE_EXCEPTION(ETCPIPConnectError, Exception);
// A TCP port outside 0 to 65535.
HALVOR_DECLARE_EXCEPTION(ERangeError, Exception);
// The port or connection failed while open (a pulled USB adapter, a dropped connection); the device must be
// detected again.
HALVOR_DECLARE_EXCEPTION(ELinkLost, Exception);

// What the log shows of bytes received: given the bytes read, the bytes to log in their place (a request
// whose answers carry passwords hides them this way).
using TReceivedMasker = std::function<QByteArray(const QByteArray &)>;

// A link of a kind the library does not open itself (the console's hub channel): the I/O thread, not yet
// opened, the read time-out of the open link, and its log lines of opening and closing.
struct TOtherLink {
    std::unique_ptr<TCommunicationThread> Thread;
    int Timeout = 10000;
    QString OpenedLine, ClosedLine;
};

// How a program's link reads its string: which kind the string selects (ckTCPIP, ckCOMPort, or ckUnknown for
// a kind of the program's own), and how a link of that own kind is made. An empty KindOf keeps the
// library's choice ("TCP/IP" TCP, anything else serial).
struct TLinkPolicy {
    std::function<TCommunicationKind(const QString &ConfigString)> KindOf;
    std::function<TOtherLink(const QString &ConfigString, TIOBuffer *ReadBuffer, QObject *Receiver,
                             TIOBuffer *SendBuffer)>
        OpenOther;
};

// The one device link: a serial port or a TCP client, chosen by the link configuration string, with a send
// and a read buffer and an I/O thread per open link. All of it is driven from one thread (the main thread).
class TCommunication {
public:
    explicit TCommunication(QObject *AReceiver = nullptr);
    ~TCommunication();
    TCommunication(const TCommunication &) = delete;
    TCommunication &operator=(const TCommunication &) = delete;

    QString ConfigString() const { return FConfigString; }
    void SetConfigString(const QString &Value);
    void SetPolicy(TLinkPolicy Policy) { FPolicy = std::move(Policy); }

    // Opens what the string names. Raises ECanNotOpenCOMPort, ETCPIPConnectError or ERangeError.
    bool Open();
    // Closes whatever is open; always true. Never raises: when the close line cannot be written to the log
    // (a full disk, a removed stick), the device is closed all the same and the write failure is kept for
    // RaisePendingLogError.
    bool Close();
    // Queues the bytes for the I/O thread and logs them. The secret fields are logged masked.
    bool Write(const QByteArray &Buffer, const QList<TSecretField> &Secrets = {});
    // Waits for exactly Count bytes; the time-out is a silence limit restarted by every arriving chunk.
    bool Read(QByteArray &Buffer, int Count);
    // Waits for the bytes up to and including the first listed terminator that is present.
    bool Read(QByteArray &Buffer, const QList<QByteArray> &Terminators);
    // Until it is replaced or cleared, every received chunk (of Read and RemoveAllWaitingData) is logged as
    // the masker makes it; the line form, the shortening and the byte counts stay those of the bytes
    // received, and the caller always gets the bytes unchanged. An empty masker logs the bytes as they are.
    // A read that times out leaves its answer due: until a later read takes a whole frame, what arrives may
    // be that answer, so it is logged masked by the masker that was set when that request was written too;
    // a chunk that may answer either of several requests that timed out, or one that is no whole answer
    // while no masker is set, is logged as its command letters and its length only.
    void SetReceivedMasker(const TReceivedMasker &Masker) { FReceivedMasker = Masker; }
    void ClearReceivedMasker() { FReceivedMasker = nullptr; }
    TReceivedMasker ReceivedMasker() const { return FReceivedMasker; }
    void RemoveAllWaitingData();
    // Serial: discard the driver's buffers first. Raise ELinkLost on a lost serial link.
    void Clear();
    void ClearReadBuffer();
    void ClearBuffers();
    void ReplaceTimeout(int NewTimeout);
    void RestoreTimeout();

    int Timeout() const { return FTimeout; }
    void SetTimeout(int Value) { FTimeout = Value; }
    TCommunicationKind GetCommunicationKind() const { return FKind; }
    TCommunicationKind Kind() const { return FKind; }
    // An I/O thread is running and its device has not failed.
    bool IsOpen() const;
    // The device failed while open; cleared by the next Open.
    bool IsLost() const;
    // A log line of a close (or of the destruction) that could not be written is raised here once, as
    // EWriteError with the log's own message; afterwards nothing is pending.
    void RaisePendingLogError();
    void ClearPendingLogError() { FPendingLogError.clear(); }

private:
    bool Read(QByteArray &Buffer, int Count, const QList<QByteArray> &Terminators);
    void LogReceived(const QByteArray &Buffer);
    void AnswerTaken(const QList<QByteArray> &Terminators);
    void LogLost();
    void ReleaseThread() noexcept;
    // The parked thread when it is of kind T and can be opened again; else it is stopped and none is given.
    template <typename T> std::unique_ptr<T> TakeParked();
    void PurgeSerial();
    // What arrived between exchanges and waits in the port goes to the read buffer (before a clearing).
    void TakeArrived();

    QObject *FReceiver;
    QString FConfigString;
    int FLoggedBytesCount;
    TIOBuffer FReadBuffer;
    TIOBuffer FSendBuffer;
    std::unique_ptr<TCommunicationThread> FCommunicationThread;
    // The I/O thread of the last TCP or serial link closed, parked for the next open of that kind.
    std::unique_ptr<TCommunicationThread> FParkedThread;
    TCommunicationKind FKind = ckUnknown;
    int FTimeout = 10000;
    int FStoredTimeout = 10000;
    TReceivedMasker FReceivedMasker;
    // The masker set when the last request was written, and the answers left due by reads that timed out
    // (with the masker of the one request due).
    TReceivedMasker FLastWriteMasker;
    int FDueAnswers = 0;
    TReceivedMasker FDueMasker;
    QString FPendingLogError;
    TLinkPolicy FPolicy;
    QString FOtherClosedLine;
};

// Sets a received-bytes masker on the link for the guard's lifetime and gives back the one set before.
class TReceivedMaskGuard {
public:
    TReceivedMaskGuard(TCommunication *Link, const TReceivedMasker &Masker)
        : FLink(Link), FPrevious(Link->ReceivedMasker())
    {
        FLink->SetReceivedMasker(Masker);
    }
    ~TReceivedMaskGuard() { FLink->SetReceivedMasker(FPrevious); }
    TReceivedMaskGuard(const TReceivedMaskGuard &) = delete;
    TReceivedMaskGuard &operator=(const TReceivedMaskGuard &) = delete;

private:
    TCommunication *FLink;
    TReceivedMasker FPrevious;
};

// The process-wide link and its lock.
extern TCommunication *PC1Communication;
extern std::recursive_mutex PC1CriticalSection;

// Takes the lock (re-entrant) and lends PC1Communication. With a string: the outermost take applies it and
// opens the link; a nested take applies it and opens the link only when it is not open. A log write that
// failed in an earlier give-back is raised first (once). When the open raises, the link is closed again by
// an outermost take and the lock is given back before the exception passes on.
void EnterCommunication(const QString &ConfigString, TCommunication *&Communication);
TCommunication *EnterCommunication(const QString &ConfigString);
// Gives the link back; only the outermost give-back closes it. Never raises (see TCommunication::Close).
void LeaveCommunication() noexcept;

// EnterCommunication / LeaveCommunication as a scope.
class TCommunicationGuard {
public:
    explicit TCommunicationGuard(const QString &ConfigString = QString())
        : FCommunication(EnterCommunication(ConfigString))
    {
    }
    ~TCommunicationGuard() { LeaveCommunication(); }
    TCommunicationGuard(const TCommunicationGuard &) = delete;
    TCommunicationGuard &operator=(const TCommunicationGuard &) = delete;

    TCommunication *Communication() const { return FCommunication; }
    TCommunication *operator->() const { return FCommunication; }

private:
    TCommunication *FCommunication;
};

// Fills Ports with the machine's serial ports, in SortSerialPorts order.
void GetSystemSerialPorts(QStringList &Ports);
// "COM1" to "COM256" first, in numeric order (the first of duplicates); then the other names by their
// trailing number (0 to 256), equal numbers in name order, names without such a number last in list order.
QStringList SortSerialPorts(const QStringList &Names);
