/*
 * Opens the link that a config string describes and exchanges requests and answers over it, with a
 * log line for each step. TCommunication shares a send and a read buffer with the link's I/O
 * thread: Write queues and sends, Read waits for a whole answer, and a close parks the thread of a
 * TCP or serial link for the next open. Callers reach the one shared object through
 * EnterCommunication and LeaveCommunication, which hold a recursive lock between them; the
 * outermost pair opens and closes the device. A read that times out leaves an answer due, and that
 * decides how later received bytes are shown in the log. The end of the file lists the serial
 * ports in a fixed order.
 */
#include "Communication.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

// Format fills the placeholders of these texts by position, so a changed wording must keep their
// order: the port, for example, comes before the host.
QString rstrCOMPortIsNotOpen = QStringLiteral("Nie powiodło sie otwarcie portu szeregowego %s.");
QString rstrCOMPortOpenFailed = QStringLiteral("Błąd: nie powiodło się otwarcie portu szeregowego %s (%s)");
QString rstrCOMPortIsOpen = QStringLiteral("Port szeregowy został otwarty. Parametry: %s");
QString rstrCOMPortIsClosed = QStringLiteral("Port szeregowy %s został zamknięty");
QString rstrTCPIPIsConnected = QStringLiteral("Nawiązano połączenie z portem %d hosta %s");
QString rstrTCPIPIsDisconnected = QStringLiteral("Zakończono połączenie z portem %d hosta %s");
QString rstrReadCountOfBytesTimeout =
    QStringLiteral("Błąd: nie powiodło się odczytanie %d b, w czasie %d ms");
QString rstrReadToTerminatorTimeout =
    QStringLiteral("Błąd: nie powiodło się odczytanie danych kończących się \"%s\", w czasie %d ms");
QString rstrOr = QStringLiteral(" lub ");
QString rstrCOMPortLost = QStringLiteral("Błąd: utracono połączenie z portem szeregowym %s (%s)");
QString rstrTCPIPLost = QStringLiteral("Błąd: utracono połączenie z portem %d hosta %s (%s)");
QString rstrLinkLost = QStringLiteral("Utracono połączenie z drukarką. Konieczne jest ponowne jej wykrycie.");
QString rstrRangeError = QStringLiteral("Range check error");

// Recursive, because a thread that holds the link may enter it again.
std::recursive_mutex PC1CriticalSection;
TCommunication *PC1Communication = nullptr;

namespace {

// Replaces the "%s" and "%d" placeholders of a message, in order, with the arguments.
QString Format(QString Text, const QStringList &Args)
{
    // The search goes on behind the inserted text, so a "%s" inside an argument is not filled: "%s
    // (%s)" with "a%d" and "b" gives "a%d (b)". Arguments without a placeholder are dropped, and
    // placeholders without an argument stay.
    qsizetype at = 0;
    for (const QString &arg : Args) {
        static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
        const QRegularExpressionMatch m = placeholder.match(Text, at);
        if (!m.hasMatch())
            break;
        Text.replace(m.capturedStart(), 2, arg);
        at = m.capturedStart() + arg.size();
    }
    return Text;
}

QString BytesCount(qsizetype Count)
{
    // The converter takes 32 bits, so a larger count is shown as the largest 32-bit value instead
    // of wrapping round.
    return TConverter::IntToStrSep(int32_t(std::min<qsizetype>(Count, std::numeric_limits<int32_t>::max())),
                                   QLatin1Char(' '));
}

TSerialSettings SerialSettingsOf(const QString &cs)
{
    TSerialSettings s;
    s.PortName = ExtractedCOMPortName(cs);
    s.BaudRate = ExtractedCOMPortSpeed(cs);
    s.DataBits = ExtractedCOMPortDataBits(cs);
    s.StopBits = ExtractedCOMPortStopBits(cs);
    s.Parity = ExtractedCOMPortParity(cs);
    s.FlowControl = ExtractedCOMPortFlowControl(cs);
    return s;
}

bool IsTCPIP(const QString &cs)
{
    return GetConnectionType(cs) == ctTCPIP;
}

} // namespace

TCommunication::TCommunication(QObject *AReceiver)
    : FReceiver(AReceiver),
      FConfigString(QStringLiteral("PortName=TCP/IP;Host=127.0.0.1;Port=6001;ConnectionTimeout=10000;")),
      FLoggedBytesCount(std::numeric_limits<int>::max())
{
    for (TIOBuffer *buffer : {&FReadBuffer, &FSendBuffer}) {
        buffer->SetSTX(QByteArray("\x1bP"));
        buffer->SetETX(QByteArray("\x1b\\"));
    }
}

TCommunication::~TCommunication()
{
    // ReleaseThread may move the live thread into FParkedThread, so the parked one is dropped
    // after it. Both must be gone before the members are destroyed, as the threads hold pointers
    // to the two buffers.
    ReleaseThread();
    FParkedThread.reset();
}

template <typename T> std::unique_ptr<T> TCommunication::TakeParked()
{
    // The slot is emptied whatever follows. Claim comes after the type check and must succeed
    // before the thread is used again, since a parked thread can end by itself at any moment.
    std::unique_ptr<TCommunicationThread> parked = std::move(FParkedThread);
    if (parked && dynamic_cast<T *>(parked.get()) && parked->Claim())
        return std::unique_ptr<T>(static_cast<T *>(parked.release()));
    return nullptr; // a thread of another kind, or one that ended, is stopped here
}

void TCommunication::SetConfigString(const QString &Value)
{
    FConfigString = Value;
    FLoggedBytesCount = ExtractedDecreaseLogSize(Value) ? 1024 : std::numeric_limits<int>::max();
}

bool TCommunication::Open()
{
    // The old link is given back first and the new thread becomes a member only after its device
    // is open, so an open that fails leaves no link. Answers still due belonged to the old link
    // and are forgotten with it.
    ReleaseThread();
    FDueAnswers = 0;
    QString error;
    const TCommunicationKind kind = FPolicy.KindOf           ? FPolicy.KindOf(FConfigString)
                                    : IsTCPIP(FConfigString) ? ckTCPIP
                                                             : ckCOMPort;
    if (kind == ckUnknown) {
        if (!FPolicy.OpenOther)
            throw Exception(rstrRangeError);
        TOtherLink link = FPolicy.OpenOther(FConfigString, &FReadBuffer, FReceiver, &FSendBuffer);
        if (!link.Thread || !link.Thread->OpenDevice(error))
            throw Exception(error);
        // The thread and its kind are stored before the log line is written. If that line raises,
        // the open device already belongs to this object and ReleaseThread can close it. The TCP
        // and serial branches keep the same order.
        FCommunicationThread = std::move(link.Thread);
        FKind = ckUnknown;
        FTimeout = link.Timeout;
        FOtherClosedLine = link.ClosedLine;
        Log(link.OpenedLine);
    } else if (kind == ckTCPIP) {
        const QString host = ExtractedTCPIPHost(FConfigString);
        const int port = ExtractedTCPIPPort(FConfigString);
        if (port < 0 || port > 65535)
            throw ERangeError(rstrRangeError);
        const int connectionTimeout = ExtractedTCPIPConnectionTimeout(FConfigString);
        std::unique_ptr<TTCPIPCommunicationThread> thread = TakeParked<TTCPIPCommunicationThread>();
        if (thread)
            thread->SetTarget(host, port, connectionTimeout);
        else
            thread = std::make_unique<TTCPIPCommunicationThread>(&FReadBuffer, FReceiver, &FSendBuffer, host,
                                                                 port, connectionTimeout);
        if (!thread->OpenDevice(error))
            throw ETCPIPConnectError(error);
        FCommunicationThread = std::move(thread);
        FKind = ckTCPIP;
        FTimeout = ExtractedTCPIPTimeout(FConfigString);
        Log(Format(rstrTCPIPIsConnected, {QString::number(port), host}));
    } else {
        const TSerialSettings settings = SerialSettingsOf(FConfigString);
        std::unique_ptr<TCPortCommunicationThread> thread = TakeParked<TCPortCommunicationThread>();
        if (thread)
            thread->SetSettings(settings);
        else
            thread =
                std::make_unique<TCPortCommunicationThread>(&FReadBuffer, FReceiver, &FSendBuffer, settings);
        if (!thread->OpenDevice(error)) {
            Log(Format(rstrCOMPortOpenFailed, {settings.PortName, thread->OpenFailure()}));
            // The last argument tells the caller whether the port refused access, as opposed to
            // failing in another way.
            throw ECanNotOpenCOMPort(Format(rstrCOMPortIsNotOpen, {settings.PortName}), error,
                                     thread->OpenError() == QSerialPort::PermissionError);
        }
        FCommunicationThread = std::move(thread);
        FKind = ckCOMPort;
        FTimeout = ExtractedCOMPortReadTimeout(FConfigString);
        Log(Format(rstrCOMPortIsOpen, {FConfigString}));
    }
    return true;
}

bool TCommunication::Close()
{
    ReleaseThread();
    return true;
}

void TCommunication::ReleaseThread() noexcept
{
    if (!FCommunicationThread)
        return;
    // From here on IsOpen is false, while the local pointer keeps the thread alive for the close
    // lines, which read the host or port name from it.
    std::unique_ptr<TCommunicationThread> thread = std::move(FCommunicationThread);
    // The device is closed either way; the thread of a TCP or serial link waits for the next open.
    const bool parked = FKind != ckUnknown && thread->Park();
    if (!parked)
        thread->CloseDevice();
    // Units that were not sent must not reach the next device. The read buffer is left alone, so a
    // Read can still take what arrived until the next successful open empties it.
    FSendBuffer.Clear();
    // The device is closed by now; a close line that the log cannot take must not stop the give-back (it
    // runs in destructors). The first such failure is kept until it is raised.
    try {
        if (auto *tcp = dynamic_cast<TTCPIPCommunicationThread *>(thread.get()))
            Log(Format(rstrTCPIPIsDisconnected, {QString::number(tcp->Port()), tcp->Host()}));
        else if (auto *serial = dynamic_cast<TCPortCommunicationThread *>(thread.get()))
            Log(Format(rstrCOMPortIsClosed, {serial->PortName()}));
        else
            Log(FOtherClosedLine);
    } catch (const std::exception &e) {
        if (FPendingLogError.isEmpty())
            FPendingLogError = QString::fromUtf8(e.what());
    } catch (...) {
        if (FPendingLogError.isEmpty())
            FPendingLogError = QStringLiteral("Stream write error");
    }
    if (parked)
        FParkedThread = std::move(thread);
}

void TCommunication::RaisePendingLogError()
{
    if (FPendingLogError.isEmpty())
        return;
    // The text is cleared before the throw, so one failure is raised once.
    const QString message = std::exchange(FPendingLogError, QString());
    throw EWriteError(message);
}

bool TCommunication::IsOpen() const
{
    if (!FCommunicationThread)
        return false;
    // A connection the device ended after its last answer shows so once what waits in it is taken.
    if (FCommunicationThread->DirectIO())
        FCommunicationThread->TakeArrived();
    return !FCommunicationThread->IsLost();
}

bool TCommunication::IsLost() const
{
    return FCommunicationThread && FCommunicationThread->IsLost();
}

bool TCommunication::Write(const QByteArray &Buffer, const QList<TSecretField> &Secrets)
{
    // Kept for the case that the answer to this request comes too late: Read hands this masker on
    // to FDueMasker when it times out.
    FLastWriteMasker = FReceivedMasker;
    FSendBuffer.Append(Buffer);
    if (FCommunicationThread)
        FCommunicationThread->Send();
    if (!Logger) // the line is not made for nobody
        return true;
    QString line = QStringLiteral("-> ") + TConverter::StrToPrintable(MaskSecretFields(Buffer, Secrets));
    if (Buffer.size() >= 2)
        line += QStringLiteral(" (") + BytesCount(Buffer.size()) + QStringLiteral(" bytes)");
    Log(line);
    return true;
}

bool TCommunication::Read(QByteArray &Buffer, int Count)
{
    return Read(Buffer, Count, {});
}

bool TCommunication::Read(QByteArray &Buffer, const QList<QByteArray> &Terminators)
{
    return Read(Buffer, TIOBuffer::MaxCount, Terminators);
}

namespace {

// A read of the link's owner on a link with direct I/O, for its scope.
class TDirectRead {
public:
    // A null Thread makes the whole object do nothing, so Read can create one for links without
    // direct I/O too.
    explicit TDirectRead(TCommunicationThread *Thread) : FThread(Thread)
    {
        if (FThread)
            FThread->BeginRead();
    }
    ~TDirectRead() { End(); }
    void End()
    {
        // The pointer is cleared as it is used, so the destructor after an explicit End does not
        // end the read twice.
        if (FThread)
            std::exchange(FThread, nullptr)->EndRead();
    }
    TDirectRead(const TDirectRead &) = delete;
    TDirectRead &operator=(const TDirectRead &) = delete;

private:
    TCommunicationThread *FThread;
};

} // namespace

bool TCommunication::Read(QByteArray &Buffer, int Count, const QList<QByteArray> &Terminators)
{
    using Clock = std::chrono::steady_clock;
    // The timeout limits silence, not the whole read. With 2000 ms and chunks after 1500 and 3000
    // ms, the wait ends at 5000 ms. A negative timeout counts as 0.
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(FTimeout, 0));
    // An answer that is already complete is taken without pulling the descriptor out of the
    // thread's watch.
    Buffer = FReadBuffer.Extract(Count, Terminators);
    if (!Buffer.isEmpty()) {
        LogReceived(Buffer);
        AnswerTaken(Terminators);
        return true;
    }
    // With direct I/O this thread reads the descriptor itself until the answer is there.
    TCommunicationThread *direct =
        FCommunicationThread && FCommunicationThread->DirectIO() ? FCommunicationThread.get() : nullptr;
    TDirectRead reading(direct);
    for (;;) {
        // Looks again now that the read has begun: the thread may have appended a chunk after the
        // first look, and waiting for new data would then miss an answer that is already there.
        Buffer = FReadBuffer.Extract(Count, Terminators);
        if (!Buffer.isEmpty()) {
            // Ended before the logging, so that the thread can watch the descriptor again while
            // the line is written. If something raises earlier, the destructor ends the read.
            reading.End();
            LogReceived(Buffer);
            AnswerTaken(Terminators);
            return true;
        }
        // Tested after the extraction, so an answer that was complete before the device failed is
        // still returned. A lost link leaves no answer due, unlike a timeout.
        if (IsLost()) {
            reading.End();
            LogLost();
            return false;
        }
        // Each arriving chunk restarts the silence limit; the loss of the device ends the wait too.
        if (direct ? direct->ReceiveDirect(deadline) : FReadBuffer.WaitForNewData(deadline))
            deadline = Clock::now() + std::chrono::milliseconds(std::max(FTimeout, 0));
        else
            break;
    }
    reading.End();
    // One last look: a chunk may have come in with the deadline.
    Buffer = FReadBuffer.Extract(Count, Terminators);
    if (!Buffer.isEmpty()) {
        LogReceived(Buffer);
        AnswerTaken(Terminators);
        return true;
    }
    // The answer may still come, after this read has given up.
    if (++FDueAnswers == 1)
        FDueMasker = FLastWriteMasker;
    if (Terminators.isEmpty()) {
        Log(QStringLiteral("<- ") +
            Format(rstrReadCountOfBytesTimeout, {QString::number(Count), QString::number(FTimeout)}));
    } else {
        QStringList printable;
        for (const QByteArray &t : Terminators)
            printable << TConverter::StrToPrintable(t);
        Log(QStringLiteral("<- ") +
            Format(rstrReadToTerminatorTimeout, {printable.join(rstrOr), QString::number(FTimeout)}));
    }
    return false;
}

void TCommunication::AnswerTaken(const QList<QByteArray> &Terminators)
{
    // A whole frame read: the device answers in order, so no answer of an earlier request is due any more.
    if (!Terminators.isEmpty())
        FDueAnswers = 0;
}

namespace {

// The command letters of an answer: the first command symbol followed by letters ("^c", "@EPAR", "#p").
QByteArray CommandLetters(const QByteArray &Bytes)
{
    static const QByteArray symbols("#$@?^&%!");
    // A symbol without a letter after it is passed over: in "&1@EPAR;" the "&" is followed by a
    // digit, so the result is "@EPAR". The last byte is not tried as a symbol because no letter
    // can follow it.
    for (qsizetype i = 0; i + 1 < Bytes.size(); ++i) {
        if (!symbols.contains(Bytes[i]))
            continue;
        qsizetype end = i + 1;
        // The cast is needed because isalpha is undefined for negative values, which bytes above
        // 127 have where char is signed.
        while (end < Bytes.size() && std::isalpha(static_cast<unsigned char>(Bytes[end])))
            ++end;
        if (end > i + 1)
            return Bytes.mid(i, end - i);
    }
    return {};
}

} // namespace

void TCommunication::LogReceived(const QByteArray &Buffer)
{
    if (!Logger)
        return;
    // An answer of a request whose read timed out may be in it (see SetReceivedMasker).
    if (FDueAnswers > 0 && (FDueMasker || FDueAnswers > 1) && Buffer.size() > 1) {
        // An answer counts as whole when it ends with ESC and a backslash, the end mark set in the
        // constructor, or with the byte 3.
        const bool whole = Buffer.endsWith(QByteArray("\x1b\\")) || Buffer.endsWith('\x03');
        // A part of an answer outside the exchange that set the masker may not show what the masker looks
        // for.
        if (FDueAnswers > 1 || (!whole && !FReceivedMasker)) {
            // Logs only the command letters and the size. This happens when two or more answers
            // are due, or when one is due and a piece without an end mark arrives while no current
            // masker is set.
            Log(QStringLiteral("<- [") + QString::fromLatin1(CommandLetters(Buffer)) + QStringLiteral("] (") +
                BytesCount(Buffer.size()) + QStringLiteral(" bytes)"));
            return;
        }
    }
    // The masker decides only which bytes are shown; whether the line is shortened and the counts it gives
    // follow the bytes received, as for a masked write.
    QByteArray shown = FReceivedMasker ? FReceivedMasker(Buffer) : Buffer;
    // The bytes may answer the current request or the late one, so both maskers are applied, one
    // after the other.
    if (FDueAnswers == 1 && FDueMasker)
        shown = FDueMasker(shown);
    QString line = QStringLiteral("<- ");
    // Above the limit only the two ends are shown: with a limit of 1024, an answer of 5000 bytes
    // is logged as its first 100, a note of 4800 bytes not logged, and its last 100. Otherwise the
    // whole text is shown, and a single byte goes without a count.
    if (Buffer.size() <= 1)
        line += TConverter::StrToPrintable(shown);
    else if (Buffer.size() > FLoggedBytesCount)
        line += TConverter::StrToPrintable(shown.left(100)) + QStringLiteral(" < ") +
                BytesCount(Buffer.size() - 200) + QStringLiteral(" not logged bytes > ") +
                TConverter::StrToPrintable(shown.right(100)) + QStringLiteral(" (") +
                BytesCount(Buffer.size()) + QStringLiteral(" bytes)");
    else
        line += TConverter::StrToPrintable(shown) + QStringLiteral(" (") + BytesCount(Buffer.size()) +
                QStringLiteral(" bytes)");
    Log(line);
}

void TCommunication::LogLost()
{
    // Needs a thread, which Read ensures by asking IsLost first. A link that is neither TCP nor
    // serial gets no line here.
    const QString reason = FCommunicationThread->LostReason();
    if (auto *tcp = dynamic_cast<TTCPIPCommunicationThread *>(FCommunicationThread.get()))
        Log(QStringLiteral("<- ") +
            Format(rstrTCPIPLost, {QString::number(tcp->Port()), tcp->Host(), reason}));
    else if (auto *serial = dynamic_cast<TCPortCommunicationThread *>(FCommunicationThread.get()))
        Log(QStringLiteral("<- ") + Format(rstrCOMPortLost, {serial->PortName(), reason}));
}

void TCommunication::RemoveAllWaitingData()
{
    // Each pause lets what is on its way arrive: with direct I/O this thread takes it from the port.
    TCommunicationThread *direct =
        FCommunicationThread && FCommunicationThread->DirectIO() ? FCommunicationThread.get() : nullptr;
    const auto pause = [direct] {
        if (!direct) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        TDirectRead reading(direct);
        // ReceiveDirect also returns true for a lost link, so without the second test this loop
        // would spin until the millisecond is over. The end is fixed beforehand, so arriving
        // chunks do not prolong the pause.
        while (direct->ReceiveDirect(end) && !direct->IsLost()) {
        }
    };
    pause();
    // Ends with the first pause that brings nothing. A device that keeps sending therefore keeps
    // this loop running, and what is thrown away still appears in the log.
    for (QByteArray chunk = FReadBuffer.ExtractAll(); !chunk.isEmpty(); chunk = FReadBuffer.ExtractAll()) {
        LogReceived(chunk);
        pause();
    }
}

void TCommunication::PurgeSerial()
{
    if (IsTCPIP(FConfigString))
        return;
    // The cast gives null when no link is open or the link is of another kind, and there is then
    // nothing to purge.
    auto *serial = dynamic_cast<TCPortCommunicationThread *>(FCommunicationThread.get());
    if (serial && !serial->Purge())
        throw ELinkLost(rstrLinkLost);
}

void TCommunication::TakeArrived()
{
    if (FCommunicationThread && FCommunicationThread->DirectIO())
        FCommunicationThread->TakeArrived();
}

void TCommunication::Clear()
{
    // The order matters: what waits in the descriptor is moved into the read buffer and the port
    // driver is emptied before the buffers are cleared, or old bytes could turn up afterwards.
    // When the purge finds the link lost it raises, and the buffers keep their contents.
    TakeArrived();
    PurgeSerial();
    FReadBuffer.Clear();
    FSendBuffer.Clear();
}

void TCommunication::ClearReadBuffer()
{
    TakeArrived();
    PurgeSerial();
    FReadBuffer.Clear();
}

void TCommunication::ClearBuffers()
{
    // Unlike Clear, this leaves the port driver's own buffers alone, so a lost serial link does
    // not raise here.
    TakeArrived();
    FReadBuffer.Clear();
    FSendBuffer.Clear();
}

void TCommunication::ReplaceTimeout(int NewTimeout)
{
    // There is one stored value, so replacements do not nest: from 5000, replacing with 100 and
    // then with 200 makes RestoreTimeout return to 100.
    FStoredTimeout = FTimeout;
    FTimeout = NewTimeout;
}

void TCommunication::RestoreTimeout()
{
    FTimeout = FStoredTimeout;
}

// The link's lock

namespace {

// Counts the open EnterCommunication calls of the thread that holds the lock; the device is closed
// when it falls to 0.
int EnterDepth = 0; // guarded by PC1CriticalSection

// Makes the shared object when this file's globals are initialised, so initialisers elsewhere
// cannot rely on it. It must stay below the message texts and the lock: globals of one file are
// destroyed in reverse order, and the close in this destructor still needs the texts.
struct TLinkUnit {
    TLinkUnit() { PC1Communication = new TCommunication(nullptr); }
    ~TLinkUnit()
    {
        delete PC1Communication;
        PC1Communication = nullptr;
    }
};
TLinkUnit LinkUnit;

} // namespace

void EnterCommunication(const QString &ConfigString, TCommunication *&Communication)
{
    Communication = EnterCommunication(ConfigString);
}

TCommunication *EnterCommunication(const QString &ConfigString)
{
    // On success the lock stays held, and the same thread must call LeaveCommunication once for
    // each call. When this function raises, it has already undone the count and the lock, so no
    // leave may follow.
    PC1CriticalSection.lock();
    ++EnterDepth;
    try {
        // A close line that could not be written is reported here, at the next entry, because
        // LeaveCommunication cannot raise.
        PC1Communication->RaisePendingLogError();
        // An empty string enters the link as it is: nothing is opened, and a nested caller uses
        // the device that the outer one opened.
        if (!ConfigString.isEmpty()) {
            PC1Communication->SetConfigString(ConfigString);
            // The outermost entry opens the device anew. A nested one replaces the config string
            // but keeps a device that is still open, and reopens it only when it was closed or
            // lost.
            if (EnterDepth == 1 || !PC1Communication->IsOpen())
                PC1Communication->Open();
        }
    } catch (...) {
        // An open that raised after the device was opened (its log line failed) leaves nothing open; the
        // failure passing on now already tells that the log cannot be written.
        if (--EnterDepth == 0) {
            // This close may store a log failure of its own, so the pending error is cleared after
            // it and not before.
            PC1Communication->Close();
            PC1Communication->ClearPendingLogError();
        }
        PC1CriticalSection.unlock();
        throw;
    }
    return PC1Communication;
}

void LeaveCommunication() noexcept
{
    // The device is closed while the lock is still held, so the next thread to enter finds it
    // released.
    if (--EnterDepth == 0)
        PC1Communication->Close();
    PC1CriticalSection.unlock();
}

// Serial ports

QStringList SortSerialPorts(const QStringList &Names)
{
    QStringList rest = Names;
    QStringList result;
    for (int n = 1; n <= 256; ++n) {
        // The whole name must match, so looking for COM1 does not find COM10. Of two equal names
        // only the first is taken here; the other stays in the rest.
        const qsizetype at = rest.indexOf(QStringLiteral("COM") + QString::number(n));
        if (at >= 0)
            result << rest.takeAt(at);
    }
    static const QRegularExpression trailingNumber(QStringLiteral("(\\d+)$"));
    auto numberOf = [](const QString &name) {
        const QRegularExpressionMatch m = trailingNumber.match(name);
        bool ok = false;
        // Names without a trailing number, with one above 256 or with one too large for an int all
        // give -1 and so count as unnumbered.
        const int n = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
        return ok && n <= 256 ? n : -1;
    };
    std::stable_sort(rest.begin(), rest.end(), [&](const QString &a, const QString &b) {
        const int na = numberOf(a), nb = numberOf(b);
        if (na < 0 || nb < 0)
            return na >= 0 && nb < 0; // numbered names before the others, which keep their order
        // Compares by number first and by name for equal numbers: ttyUSB10, ttyUSB2, ttyS2 becomes
        // ttyS2, ttyUSB2, ttyUSB10.
        return na != nb ? na < nb : a < b;
    });
    return result + rest;
}

void GetSystemSerialPorts(QStringList &Ports)
{
    QStringList names;
    // Takes the system location, which on Linux is the device path such as /dev/ttyUSB0, so there
    // the order comes from the trailing number.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    Ports = SortSerialPorts(names);
}
