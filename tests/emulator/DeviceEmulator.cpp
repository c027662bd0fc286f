/*
 * Plays a device on a TCP port and on pseudo-terminals, so that tests can talk to it, spoil its
 * answers and read back what it was asked. A worker in its own thread owns the sockets,
 * descriptors and timers; the public class reaches it through InvokeAndWait or through fields
 * guarded by m_mutex. A parser for each channel cuts the incoming bytes into requests, which
 * dispatch checks against faults and command rows. The answer is queued as pieces and sent in
 * order, with their delays. m_changed wakes the waiting calls when the transcript or a counter
 * moves.
 */
#include "DeviceEmulator.h"

#include "Communication.HandOver.h"
#include "Emulator.Pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <list>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace emulator;

// ---------------------------------------------------------------------------------------------------------------
// Faults

EmulatorFault EmulatorFault::silence(const QByteArray &selector, int times)
{
    // The other factories start from this one for the selector and the count. dispatch lowers a
    // positive times with each request the fault applies to and removes the fault at 0; a negative
    // times is not lowered, so the fault stays until clearFaults.
    EmulatorFault f;
    f.kind = Kind::Silence;
    f.selector = selector;
    f.times = times;
    return f;
}

EmulatorFault EmulatorFault::replaceAnswer(const QByteArray &selector, const QByteArray &bytes, int times)
{
    // The bytes replace whatever the command produced, an error included. The row's handler has
    // run by then, so what it did is not undone.
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::ReplaceAnswer;
    f.bytes = bytes;
    return f;
}

EmulatorFault EmulatorFault::badCheck(const QByteArray &selector, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::BadCheck;
    return f;
}

EmulatorFault EmulatorFault::brokenFrame(const QByteArray &selector, FrameBreak how, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::BrokenFrame;
    f.frameBreak = how;
    // Used by BytesAfterEnd; the other two breaks ignore them.
    f.bytes = "XX";
    return f;
}

EmulatorFault EmulatorFault::garbageBefore(const QByteArray &selector, const QByteArray &bytes, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::GarbageBefore;
    f.bytes = bytes;
    return f;
}

EmulatorFault EmulatorFault::deviceError(const QByteArray &selector, int code, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::DeviceError;
    // The code becomes the failure before the command table is asked, so the row's handler does
    // not run.
    f.code = code;
    return f;
}

EmulatorFault EmulatorFault::split(const QByteArray &selector, int chunkSize, int gapMs, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::Split;
    // dispatch walks the answer in steps of chunkSize, so a step of 0 would never reach its end.
    f.chunkSize = qMax(1, chunkSize);
    f.gapMs = gapMs;
    return f;
}

EmulatorFault EmulatorFault::late(const QByteArray &selector, int delayMs, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::Late;
    // The delay goes on the first piece. Together with a split it holds the whole answer back
    // once, and the later pieces keep their gapMs.
    f.delayMs = delayMs;
    return f;
}

EmulatorFault EmulatorFault::dropMidAnswer(const QByteArray &selector, int afterBytes, int times)
{
    EmulatorFault f = silence(selector, times);
    f.kind = Kind::DropMidAnswer;
    // Counted on the finished answer, garbage and chunk headers included, because the cut is made
    // last. With 0 nothing is sent and the channel closes.
    f.afterBytes = afterBytes;
    return f;
}

static const char *faultName(EmulatorFault::Kind kind)
{
    switch (kind) {
    case EmulatorFault::Kind::Silence:
        return "silence";
    case EmulatorFault::Kind::ReplaceAnswer:
        return "replaced answer";
    case EmulatorFault::Kind::BadCheck:
        return "bad check sent";
    case EmulatorFault::Kind::BrokenFrame:
        return "broken frame sent";
    case EmulatorFault::Kind::GarbageBefore:
        return "garbage before";
    case EmulatorFault::Kind::DeviceError:
        return "device error";
    case EmulatorFault::Kind::Split:
        return "split";
    case EmulatorFault::Kind::Late:
        return "late";
    case EmulatorFault::Kind::DropMidAnswer:
        return "dropped";
    }
    return "";
}

// Replaces the check characters of every checked frame in `bytes` by a wrong pair.
static void corruptChecks(QByteArray &bytes)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = bytes.indexOf("\x1bP", from);
        if (start < 0)
            return;
        const qsizetype end = bytes.indexOf("\x1b\\", start + 2);
        if (end < 0)
            return;
        const FramePayload p = splitCheck(bytes.mid(start + 2, end - start - 2));
        if (p.check == CheckState::Good) {
            const QByteArray right = checkCharacters(p.data);
            // XOR with a value other than 0 is sure to give a different pair: 3F becomes 65. The
            // padding keeps two digits, so 5B becomes 01 and not 1, and the positions found in
            // bytes stay right.
            const uint8_t wrong = static_cast<uint8_t>(right.toUInt(nullptr, 16) ^ 0x5A);
            bytes.replace(end - 2, 2, QByteArray::number(wrong, 16).toUpper().rightJustified(2, '0'));
        }
        from = end + 2;
    }
}

static void breakFrame(QByteArray &bytes, const EmulatorFault &f)
{
    switch (f.frameBreak) {
    case EmulatorFault::FrameBreak::MissingStart: {
        const qsizetype start = bytes.indexOf("\x1bP");
        // Just the ESC goes; the P and the text after it stay, so the program gets the data
        // without a start mark. Of several frames the first one is hit.
        if (start >= 0)
            bytes.remove(start, 1);
        break;
    }
    case EmulatorFault::FrameBreak::MissingEnd:
        if (bytes.endsWith("\x1b\\"))
            bytes.chop(2);
        break;
    case EmulatorFault::FrameBreak::BytesAfterEnd:
        bytes += f.bytes;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Parsing the incoming byte stream

namespace {

// The name of the timer that holds a pty open until the program has read a dropped answer's first bytes.
const QString PtyCloseWaitName = QStringLiteral("ptyCloseWait");

// Cuts the byte stream of one channel into requests and keeps its place between reads, so a frame
// may arrive in parts. Text has no end mark: what has gathered when a read ends outside a frame
// becomes one request. The owner has to run a timer while pending() is true and call expire() when
// it runs out, or an unfinished frame would be held without end.
class RequestParser {
public:
    void feed(const QByteArray &bytes, QList<EmulatorRequest> &out)
    {
        // Marks the requests added by this call with the console channel they came in on. The call
        // at the top of the loop runs before the next byte can change m_chunkChannel, so a frame
        // that ends one chunk is not given the channel of the following one.
        qsizetype tagged = out.size();
        const auto tag = [&] {
            for (; tagged < out.size(); ++tagged)
                out[tagged].chunkChannel = m_chunkChannel;
        };
        for (char c : bytes) {
            tag();
            // Protocol 3 on a console channel: the chunk headers are taken off, the data parsed as bare
            // bytes.
            if (m_headerLeft > 0) {
                // With two header bytes left, this one is the channel. For 0x0E the header is
                // rebuilt in m_text, as if it had come through ChunkChannel, and the channel is
                // cleared, so dispatch does not wrap the answer in chunks.
                if (m_headerLeft == 2 && c == '\x0e') {
                    // A power channel chunk: one text request, as below.
                    m_chunkChannel = 0;
                    m_headerLeft = 0;
                    m_text = QByteArray("\x12\x0e");
                    m_state = ChunkLength;
                    continue;
                }
                if (m_headerLeft == 2)
                    m_chunkChannel = c;
                // The cast keeps lengths above 127 positive: 0xFE means 254 data bytes, where a
                // signed char would give -2.
                if (m_headerLeft == 1)
                    m_nativeLeft = static_cast<unsigned char>(c);
                --m_headerLeft;
                continue;
            }
            if (m_chunkChannel) {
                // Data bytes of a chunk fall through to the states below, so one frame may run
                // across several chunks. When the count is used up, a DC2 opens another chunk and
                // any other byte ends the chunk mode.
                if (m_nativeLeft > 0) {
                    --m_nativeLeft;
                } else if (c == '\x12') {
                    m_headerLeft = 2;
                    continue;
                } else {
                    m_chunkChannel = 0; // bare bytes again
                }
            }
            switch (m_state) {
            case Idle:
                if (c == ESC) {
                    m_state = Esc;
                } else if (c == '\x12' && m_text.isEmpty()) {
                    // Protocol 3's chunk header (DC2, channel, length): the power channel 0x0E's chunk is one
                    // text request; the console channels' chunks are taken apart (above).
                    m_text += c;
                    m_state = ChunkChannel;
                } else if (c == STX) {
                    // Protocol 2's frame start, unless the next byte tells it is the STX inside the envelope
                    // of protocol 1 (followed by FS), which stays text.
                    m_state = StxStart;
                } else if (c == ENQ || c == DLE || c == SUB) {
                    // Text gathered so far goes out first, so that requests keep the order in
                    // which their bytes came.
                    flushText(out);
                    EmulatorRequest r;
                    r.kind = EmulatorRequestKind::Byte;
                    r.raw = r.data = QByteArray(1, c);
                    out.append(r);
                } else {
                    m_text += c;
                }
                break;
            case ChunkChannel:
                // The DC2 was stored as text before its meaning was known and is taken out again
                // here. The channel is known now, so one header byte, the length, is left.
                if (c == '\x0b' || c == '\x0c' || c == '\x90') {
                    m_text.chop(1);
                    m_chunkChannel = c;
                    m_headerLeft = 1;
                    m_state = Idle;
                    break;
                }
                m_text += c;
                m_state = c == '\x0e' ? ChunkLength : Idle;
                break;
            case ChunkLength:
                m_text += c;
                m_chunkLeft = static_cast<unsigned char>(c);
                // A length of 0 leaves no data to wait for, so the three header bytes are a
                // request by themselves.
                m_state = m_chunkLeft ? ChunkData : Idle;
                if (!m_chunkLeft)
                    flushText(out);
                break;
            case ChunkData:
                m_text += c;
                if (--m_chunkLeft == 0) {
                    flushText(out);
                    m_state = Idle;
                }
                break;
            case StxStart:
                if (c == FS) {
                    m_text += STX;
                    m_text += c;
                    m_state = Idle;
                    break;
                }
                // The byte that ruled out an FS already belongs to the frame, so it goes through
                // stxByte at once: an ETX ends an empty frame, and another STX breaks the one just
                // begun.
                flushText(out);
                m_frame = QByteArray(1, STX);
                m_state = InStx;
                stxByte(c, out);
                break;
            case InStx:
                stxByte(c, out);
                break;
            case Esc:
                if (c == 'P') {
                    flushText(out);
                    m_frame = "\x1bP";
                    m_state = InFrame;
                } else if (c == ESC) {
                    // Of two ESC in a row the first is text, while the second may still open a
                    // frame, so the state stays.
                    m_text += ESC;
                } else {
                    m_text += ESC;
                    m_text += c;
                    m_state = Idle;
                }
                break;
            case InFrame:
                if (c == ESC)
                    m_state = InFrameEsc;
                else
                    m_frame += c;
                break;
            case InFrameEsc:
                if (c == '\\') {
                    m_frame += "\x1b\\";
                    out.append(makeFrame(m_frame));
                    m_frame.clear();
                    m_state = Idle;
                } else if (c == 'P') {
                    // A start mark inside a frame means that the earlier one lost its end. It is
                    // reported as broken and the new one begins here, so one damaged frame does
                    // not swallow the next.
                    out.append(broken(m_frame));
                    m_frame = "\x1bP";
                    m_state = InFrame;
                } else if (c == ESC) {
                    // The first ESC is data; the second may still belong to an end or a start
                    // mark.
                    m_frame += ESC;
                } else {
                    m_frame += ESC;
                    m_frame += c;
                    m_state = InFrame;
                }
                break;
            }
        }
        tag();
        // In the other states the held bytes depend on what follows, so they wait for the next
        // read or for expire().
        if (m_state == Idle)
            flushText(out);
        tag();
    }

    // The header and the data of a console channel's chunk are counted apart from the state, which
    // may be Idle in the middle of a chunk.
    bool pending() const { return m_state != Idle || m_headerLeft > 0 || m_nativeLeft > 0; }

    // The frame time-out: an unfinished frame is dropped, a lone ESC becomes text.
    void expire(QList<EmulatorRequest> &out)
    {
        if (m_state == Esc) {
            m_text += ESC;
        } else if (m_state == StxStart) {
            // The STX was held back to see whether an FS follows. None came, so it is a broken
            // frame of one byte, given out after the text before it.
            flushText(out);
            out.append(broken(QByteArray(1, STX)));
        } else if (m_state == InStx) {
            out.append(broken(m_frame));
            m_frame.clear();
        } else if (m_state == InFrame || m_state == InFrameEsc) {
            if (m_state == InFrameEsc)
                m_frame += ESC;
            out.append(broken(m_frame));
            m_frame.clear();
        }
        m_state = Idle;
        flushText(out);
    }

private:
    static constexpr char FS = 0x1C;

    // One byte of a protocol 2 frame: ETX ends it, a new STX breaks it and starts the next; every other byte
    // (ESC included) is data.
    void stxByte(char c, QList<EmulatorRequest> &out)
    {
        if (c == ETX) {
            m_frame += ETX;
            out.append(makeStxFrame(m_frame));
            m_frame.clear();
            m_state = Idle;
        } else if (c == STX) {
            out.append(broken(m_frame));
            m_frame.clear();
            // Not InStx, because this STX may itself turn out to be the one that stands before an
            // FS.
            m_state = StxStart;
        } else {
            m_frame += c;
        }
    }

    void flushText(QList<EmulatorRequest> &out)
    {
        if (m_text.isEmpty())
            return;
        EmulatorRequest r;
        r.kind = EmulatorRequestKind::Text;
        r.raw = r.data = m_text;
        out.append(r);
        m_text.clear();
    }

    static EmulatorRequest broken(const QByteArray &bytes)
    {
        EmulatorRequest r;
        r.kind = EmulatorRequestKind::BrokenFrame;
        r.raw = r.data = bytes;
        return r;
    }

    // A command frame of its raw bytes and its text as the framing took it apart.
    static EmulatorRequest makeCommand(const QByteArray &bytes, const FramePayload &p)
    {
        EmulatorRequest r;
        r.kind = EmulatorRequestKind::Frame;
        r.raw = bytes;
        r.data = p.data;
        r.check = p.check;
        const CommandParts parts = splitCommand(p.data);
        r.params = parts.params;
        r.command = parts.command;
        r.rest = parts.rest;
        return r;
    }

    static EmulatorRequest makeFrame(const QByteArray &bytes)
    {
        // Two bytes go at each end, the ESC P and the ESC \, so a raw frame of 12 bytes leaves 8
        // for splitCheck.
        return makeCommand(bytes, splitCheck(bytes.mid(2, bytes.size() - 4)));
    }

    static EmulatorRequest makeStxFrame(const QByteArray &bytes)
    {
        const StxPayload p = splitStxFrame(bytes);
        EmulatorRequest r = makeCommand(bytes, p);
        r.stx = true;
        // Kept because uncheckedWhenServed cuts the text out of the raw bytes again and has to
        // know whether a CR follows the STX.
        r.stxCR = p.withCR;
        return r;
    }

    // Idle is the state in which gathered text is handed out when a read ends. Esc, InFrameEsc and
    // StxStart each stand for one byte whose meaning the next byte decides.
    enum State {
        Idle,
        Esc,
        InFrame,
        InFrameEsc,
        StxStart,
        InStx,
        ChunkChannel,
        ChunkLength,
        ChunkData
    } m_state = Idle;
    int m_chunkLeft = 0;
    // Protocol 3 on a console channel: its byte while chunks come, the header bytes still to take.
    char m_chunkChannel = 0;
    // 2 while the channel byte is due, 1 while the length is due, 0 outside a header.
    int m_headerLeft = 0;
    int m_nativeLeft = 0;
    QByteArray m_frame;
    QByteArray m_text;
};

// One write to a channel. delayMs is waited out before the bytes go, and drop closes the channel
// after them; the bytes may be empty when the piece is there just to close.
struct Piece {
    QByteArray bytes;
    int delayMs = 0;
    bool drop = false;
};

// One line the program can speak on, with the parser and the send queue that belong to it. Timers
// and notifiers hold its plain address, so they have to be deleted or disconnected before it is
// erased. The worker's thread alone uses it, so its fields need no lock.
struct Channel {
    EmulatorChannel kind = EmulatorChannel::Tcp;
    bool pc2 = false; // the pty of the second computer port
    QTcpSocket *socket = nullptr;
    int masterFd = -1;
    int slaveFd = -1;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QTimer *frameTimer = nullptr;
    QTimer *sendTimer = nullptr;
    RequestParser parser;
    std::deque<Piece> pieces;
    // Set by sendTimer for the piece at the front and cleared by pump when that piece goes, so
    // that the next one waits out its own delay.
    bool delayDone = false;
    bool closed = false;
    // Bytes the pty has not accepted yet; writeNotifier is enabled while there are some.
    QByteArray ptyOut;
    // The foreign protocols: bytes not yet taken, and the step of the DRAVEL exchange.
    QByteArray foreign;
    int dravelStep = 0;
};

// A speed_t is a code and not the rate itself, so the two are matched one by one: B9600 gives
// 9600. A code not listed gives -1, the value speedOfPty also returns when it cannot read the
// speed.
int baudOf(speed_t s)
{
    switch (s) {
    case B0:
        return 0;
    case B50:
        return 50;
    case B75:
        return 75;
    case B110:
        return 110;
    case B134:
        return 134;
    case B150:
        return 150;
    case B200:
        return 200;
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B1800:
        return 1800;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    case B500000:
        return 500000;
    case B576000:
        return 576000;
    case B921600:
        return 921600;
    case B1000000:
        return 1000000;
    case B1152000:
        return 1152000;
    case B1500000:
        return 1500000;
    case B2000000:
        return 2000000;
    default:
        return -1;
    }
}

int speedOfPty(int slaveFd)
{
    termios t{};
    // The line settings belong to the pty, not to a descriptor, so a speed the program sets on its
    // own descriptor can be read through the slave kept open here.
    if (slaveFd < 0 || tcgetattr(slaveFd, &t) != 0)
        return -1;
    return baudOf(cfgetospeed(&t));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The worker: lives in the emulator's thread and owns every socket, descriptor, notifier and timer.

class EmulatorWorker : public QObject {
public:
    explicit EmulatorWorker(DeviceEmulator *owner) : m_owner(owner) {}

    // Has to run in the worker's thread, so that the server, notifiers and timers belong to it.
    // After a false return, what was opened before the failure stays until stop().
    bool start(const DeviceEmulator::Options &options)
    {
        m_clock.start();
        if (options.tcp) {
            m_server = new QTcpServer(this);
            if (!m_server->listen(QHostAddress(options.listenAddress), options.tcpPort))
                return false;
            connect(m_server, &QTcpServer::newConnection, this, [this] { acceptConnections(); });
            std::lock_guard lock(m_owner->m_mutex);
            // Asked of the server and not of the options: with tcpPort 0 the system chooses the
            // port.
            m_owner->m_port = m_server->serverPort();
        }
        if (options.pty && openPty(false).isEmpty())
            return false;
        if (options.pc2Pty && openPty(true).isEmpty())
            return false;
        return true;
    }

    void stop()
    {
        // The ptys are destroyed at once and not through the event loop, which is about to end.
        closePty(false, true);
        closePty(true, true);
        // destroyPty erases from m_channels, so the loop runs over a copy of the pointers.
        std::vector<Channel *> all;
        for (auto &ch : m_channels)
            all.push_back(ch.get());
        for (Channel *c : all) {
            if (c->kind == EmulatorChannel::Pty) {
                destroyPty(c); // one whose queued close has not run yet
            } else {
                // Otherwise abort() would report the disconnection and queue a removeTcp for a
                // channel that is going anyway. The channel's timers are children of the socket
                // and are deleted with it.
                c->socket->disconnect(this);
                c->socket->abort();
                delete c->socket;
            }
        }
        // A pty close still waiting for the program to read is moot now; its timer goes here, in the
        // worker's thread, not with the worker after the thread has ended.
        qDeleteAll(findChildren<QTimer *>(PtyCloseWaitName, Qt::FindDirectChildrenOnly));
        m_channels.clear();
        for (const int fd : m_retiredSlaves)
            ::close(fd);
        m_retiredSlaves.clear();
        delete m_server;
        m_server = nullptr;
    }

    // Opens the printer pty, or with `pc2` the pty of the second computer port, in place of the one open.
    QString openPty(bool pc2)
    {
        // The old pty goes first, even if opening the new one then fails; the empty path tells the
        // caller about that.
        closePty(pc2);
        EmulatorPty pty;
        if (!openEmulatorPty(pty))
            return {};
        const int master = pty.master;
        const int slave = pty.slave;
        // readPty and writePty repeat until the descriptor has nothing more to give or take. A
        // blocking master would hold up the worker's thread there.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

        auto ch = std::make_unique<Channel>();
        ch->kind = EmulatorChannel::Pty;
        ch->pc2 = pc2;
        ch->masterFd = master;
        ch->slaveFd = slave;
        Channel *c = ch.get();
        ch->readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
        connect(ch->readNotifier, &QSocketNotifier::activated, this, [this, c] { readPty(c); });
        ch->writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
        // A pty with room is ready for writing all the time, so with nothing to send this notifier
        // would fire without pause. writePty enables it while bytes are left over.
        ch->writeNotifier->setEnabled(false);
        connect(ch->writeNotifier, &QSocketNotifier::activated, this, [this, c] { writePty(c); });
        makeTimers(c, this);
        ptySlot(pc2) = c;
        m_channels.push_back(std::move(ch));

        const QString path = pty.path;
        std::lock_guard lock(m_owner->m_mutex);
        (pc2 ? m_owner->m_pc2PtyPath : m_owner->m_ptyPath) = path;
        return path;
    }

    // Closes the pty. From inside a callback of the pty (a dropped answer) the notifiers and descriptors go
    // later, from the event loop, because a notifier must not be deleted in its own signal.
    void closePty(bool pc2, bool now = false)
    {
        Channel *&slot = ptySlot(pc2);
        if (!slot)
            return;
        Channel *c = slot;
        // With the slot empty and the channel marked closed, no new answer goes to it while its
        // destruction waits in the event loop, and openPty can fill the slot again at once.
        slot = nullptr;
        c->closed = true;
        c->readNotifier->setEnabled(false);
        c->writeNotifier->setEnabled(false);
        c->frameTimer->stop();
        c->sendTimer->stop();
        forgetPieces(c);
        {
            std::lock_guard lock(m_owner->m_mutex);
            (pc2 ? m_owner->m_pc2PtyPath : m_owner->m_ptyPath).clear();
        }
        if (now)
            destroyPty(c);
        else
            QMetaObject::invokeMethod(
                this, [this, c] { destroyPty(c); }, Qt::QueuedConnection);
    }

    void destroyPty(Channel *c)
    {
        // A queued call may find that stop() has already destroyed the channel. contains compares
        // addresses and does not look into c.
        if (!contains(c))
            return;
        delete c->readNotifier; // notifiers go before their descriptor
        delete c->writeNotifier;
        delete c->frameTimer;
        delete c->sendTimer;
        ::close(c->masterFd);
        // The closed master hangs the line up and takes the pty's name away; the slave kept open until the
        // emulator ends keeps its number too, so a test that opens the old name again finds no device
        // instead of the pty another test process was given under that number.
        m_retiredSlaves.push_back(c->slaveFd);
        eraseChannel(c);
    }

    // A speed of -1 stands for no pty as well as for a speed that cannot be read.
    int ptySpeed() const { return m_pty ? speedOfPty(m_pty->slaveFd) : -1; }
    void writeToPty(const QByteArray &bytes)
    {
        if (m_pty)
            write(m_pty, bytes);
    }

    // Bytes the device sends on its own: on every open channel of the printer port, or on the PC2 pty.
    void sendUnsolicited(const QByteArray &bytes, bool pc2)
    {
        // Written directly and not queued as pieces, so these bytes can overtake an answer that is
        // waiting out a delay. TCP channels have pc2 false and count as the printer port.
        for (auto &ch : m_channels)
            if (ch->pc2 == pc2 && !ch->closed)
                write(ch.get(), bytes);
    }

    void dropConnections()
    {
        // The ptys stay open. closeChannel does not erase the connections; that follows from the
        // event loop through removeTcp.
        std::vector<Channel *> tcp;
        for (auto &ch : m_channels)
            if (ch->kind == EmulatorChannel::Tcp)
                tcp.push_back(ch.get());
        for (Channel *c : tcp)
            closeChannel(c);
    }

private:
    void makeTimers(Channel *c, QObject *parent)
    {
        c->frameTimer = new QTimer(parent);
        c->frameTimer->setSingleShot(true);
        connect(c->frameTimer, &QTimer::timeout, this, [this, c] {
            // What the parser gives up on takes the same path as parsed requests, so a broken
            // frame gets its transcript entry too.
            QList<EmulatorRequest> requests;
            c->parser.expire(requests);
            process(c, requests);
        });
        c->sendTimer = new QTimer(parent);
        c->sendTimer->setSingleShot(true);
        // Qt's default timers may be about 5 percent off, which would blur the delays and gaps a
        // test asks for.
        c->sendTimer->setTimerType(Qt::PreciseTimer);
        connect(c->sendTimer, &QTimer::timeout, this, [this, c] {
            c->delayDone = true;
            pump(c);
        });
    }

    void acceptConnections()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Turns off the joining of small packets, so that the pieces of a split answer leave
            // separately.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto ch = std::make_unique<Channel>();
            ch->kind = EmulatorChannel::Tcp;
            ch->socket = socket;
            Channel *c = ch.get();
            // As children of the socket the timers are deleted together with it.
            makeTimers(c, socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, c] {
                if (!c->closed)
                    received(c, c->socket->readAll());
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, c] {
                // Removed from the event loop, never from inside a write or a signal of the socket itself.
                QMetaObject::invokeMethod(
                    this, [this, c] { removeTcp(c); }, Qt::QueuedConnection);
            });
            m_channels.push_back(std::move(ch));
            {
                std::lock_guard lock(m_owner->m_mutex);
                ++m_owner->m_accepted;
                ++m_owner->m_open;
            }
            m_owner->notifyAll();
        }
    }

    void removeTcp(Channel *c)
    {
        if (!contains(c))
            return;
        c->closed = true;
        // The timers live until the event loop deletes the socket, but their handlers hold c,
        // which is erased below. Disconnected, they can no longer reach it.
        c->frameTimer->disconnect(this);
        c->sendTimer->disconnect(this);
        forgetPieces(c);
        c->socket->disconnect(this);
        c->socket->deleteLater(); // takes its timers with it
        eraseChannel(c);
        {
            std::lock_guard lock(m_owner->m_mutex);
            --m_owner->m_open;
        }
        m_owner->notifyAll();
    }

    void readPty(Channel *c)
    {
        QByteArray bytes;
        char buffer[4096];
        for (;;) {
            // Reads until the pty is empty, so that what is waiting reaches the parser in one
            // call. Text has no end mark, and two calls would make two requests of it.
            const ssize_t n = ::read(c->masterFd, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                c->readNotifier->setEnabled(false); // the pty is gone; nothing more will come
            break;
        }
        if (!bytes.isEmpty())
            received(c, bytes);
    }

    void writePty(Channel *c)
    {
        while (!c->ptyOut.isEmpty()) {
            // The pty may take a part; just that part is removed and the rest waits for the write
            // notifier. An error other than a full pty discards the rest, as it could not be sent
            // later either.
            const ssize_t n = ::write(c->masterFd, c->ptyOut.constData(), c->ptyOut.size());
            if (n > 0) {
                c->ptyOut.remove(0, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                c->ptyOut.clear();
            break;
        }
        c->writeNotifier->setEnabled(!c->ptyOut.isEmpty());
    }

    void received(Channel *c, const QByteArray &bytes)
    {
        if (c->closed)
            return;
        // Bytes of the DRAVEL and XML modes do not reach the parser and leave no transcript entry.
        if (foreignProtocol(c, bytes))
            return;
        QList<EmulatorRequest> requests;
        c->parser.feed(bytes, requests);
        int frameTimeout;
        {
            std::lock_guard lock(m_owner->m_mutex);
            frameTimeout = m_owner->m_frameTimeoutMs;
        }
        // Started afresh by each read that leaves something unfinished, so the time-out counts
        // from the last bytes received and not from the start of the frame.
        if (c->parser.pending())
            c->frameTimer->start(frameTimeout);
        else
            c->frameTimer->stop();
        process(c, requests);
    }

    void process(Channel *c, QList<EmulatorRequest> &requests)
    {
        if (requests.isEmpty() || c->closed)
            return;
        // A later request on the PC2 pty is answered on this channel, if it is still open.
        if (!c->pc2)
            m_lastPrinter = c;
        const qint64 ns = m_clock.nsecsElapsed();
        const QDateTime now = QDateTime::currentDateTime();
        // The whole batch is dispatched before anything is sent, so a fault that closes the
        // channel after the first answer does not keep the other requests of the same read from
        // being handled. A channel is listed once, however many answers it gets.
        std::vector<Channel *> answered;
        for (EmulatorRequest &r : requests) {
            r.channel = c->kind;
            r.pc2 = c->pc2;
            Channel *out = answerChannel(c);
            dispatch(c, out, r, ns, now);
            if (out && std::find(answered.begin(), answered.end(), out) == answered.end())
                answered.push_back(out);
        }
        for (Channel *out : answered)
            pump(out);
    }

    // Where the answer to a request heard on `c` goes: `c` itself, except for the PC2 pty while the device
    // answers it on the printer channel (the one the program last spoke on, else the printer pty, else the
    // first TCP connection); nullptr when there is none.
    Channel *answerChannel(Channel *c)
    {
        if (!c->pc2)
            return c;
        {
            std::lock_guard lock(m_owner->m_mutex);
            if (m_owner->m_state.pc2AnswersOnItself)
                return c;
        }
        // A channel that is closing still has an object, so closed is checked here as well as the
        // pointer.
        if (m_lastPrinter && !m_lastPrinter->closed)
            return m_lastPrinter;
        if (m_pty && !m_pty->closed)
            return m_pty;
        for (auto &ch : m_channels)
            if (ch->kind == EmulatorChannel::Tcp && !ch->closed)
                return ch.get();
        return nullptr;
    }

    bool acceptsUnchecked(const EmulatorRequest &req) const
    {
        // Reads m_table without taking m_mutex, because dispatch holds it around this call.
        const EmulatorCommand *row = m_owner->m_table.find(req);
        return row && row->acceptsUncheckedFrames;
    }

    // Answers one request: decides what the device does, updates its state, records the transcript entry and
    // queues the answer's pieces on the channel.
    // A frame with a bad check that a row taking hex endings as text serves: the same frame unchecked.
    EmulatorRequest uncheckedWhenServed(const EmulatorRequest &req) const
    {
        // Four bytes are the two marks of an ESC P frame, the least the cut below can be made
        // from.
        if (req.kind != EmulatorRequestKind::Frame || req.check != CheckState::Bad || req.raw.size() < 4)
            return req;
        EmulatorRequest r = req;
        // The text between the frame's start (STX and its CR in protocol 2) and its end.
        const qsizetype head = req.stx ? (req.stxCR ? 2 : 1) : 2;
        r.data = req.raw.mid(head, req.raw.size() - head - (req.stx ? 1 : 2));
        r.check = CheckState::None;
        const CommandParts parts = splitCommand(r.data);
        r.params = parts.params;
        r.command = parts.command;
        r.rest = parts.rest;
        // The look-up has to use the text with its ending put back, since that is the command as
        // the row would serve it. Without such a row the request comes back unchanged and dispatch
        // refuses its bad check.
        const EmulatorCommand *row = m_owner->m_table.find(r);
        return row && row->takesHexEndingAsText ? r : req;
    }

    // The answer's pieces go on `out` (nullptr: nowhere to answer).
    void dispatch(Channel *c, Channel *out, const EmulatorRequest &received, qint64 ns, const QDateTime &now)
    {
        // Held from the look-up to the transcript entry, so a test sees the state and the entry of
        // a request change together. The row's handler runs under this lock too.
        std::unique_lock lock(m_owner->m_mutex);
        const EmulatorRequest req = uncheckedWhenServed(received);
        EmulatorState &state = m_owner->m_state;
        EmulatorTranscriptEntry e;
        e.elapsedNs = ns;
        e.time = now;
        e.request = req;
        QList<QByteArray> notes;

        if (c->kind == EmulatorChannel::Pty) {
            e.speed = speedOfPty(c->slaveFd);
            // Compared before the faults are looked at, so a request at the wrong speed uses none
            // of them up. It gets an entry but no answer. The PC2 pty is not held to the speed.
            if (!c->pc2 && m_owner->m_answerSpeed != 0 && e.speed != m_owner->m_answerSpeed) {
                e.note = "wrong speed";
                if (m_owner->m_recording)
                    m_owner->m_transcript.append(e);
                lock.unlock();
                m_owner->notifyAll();
                return;
            }
        }

        // Copies, because used-up faults are removed from m_faults just below and pointers into it
        // would not hold. Each fault that fits is counted down, though of two of the same kind the
        // first is the one that acts.
        QList<EmulatorFault> faults;
        for (EmulatorFault &f : m_owner->m_faults) {
            if (f.times == 0 || !req.selectedBy(f.selector))
                continue;
            // Skipped before the count goes down: this fault refuses a command, so other kinds of
            // request leave it for the next frame.
            if (f.kind == EmulatorFault::Kind::DeviceError && req.kind != EmulatorRequestKind::Frame)
                continue;
            faults.append(f);
            if (f.times > 0)
                --f.times;
        }
        m_owner->m_faults.removeIf([](const EmulatorFault &f) { return f.times == 0; });
        auto fault = [&faults](EmulatorFault::Kind kind) -> const EmulatorFault * {
            for (const EmulatorFault &f : faults)
                if (f.kind == kind)
                    return &f;
            return nullptr;
        };

        const bool isCommand = req.kind == EmulatorRequestKind::Frame;
        const EmulatorCommand *row = nullptr;
        QByteArray answer;
        std::optional<int> failure;
        // The first branch that fits decides. row is set by the look-up near the end, so a request
        // refused earlier keeps it null and is recorded as not executed.
        if (req.kind == EmulatorRequestKind::BrokenFrame) {
            notes << "broken frame";
        } else if (isCommand && req.check == CheckState::Bad) {
            notes << "bad check";
            failure = state.badCheckError;
        } else if (isCommand && req.check == CheckState::None && m_owner->m_strict &&
                   !acceptsUnchecked(req)) {
            notes << "no check";
            failure = state.badCheckError;
        } else if (const EmulatorFault *f = isCommand ? fault(EmulatorFault::Kind::DeviceError) : nullptr) {
            notes << "device error";
            failure = f->code;
        } else if (isCommand && state.dailyReportRequired != EmulatorState::DailyReport::NotRequired &&
                   state.dailyReportCommands.contains(req.command)) {
            notes << "daily report required";
            failure = 8;
        } else if ((row = m_owner->m_table.find(req))) {
            EmulatorExchange x(req, state);
            row->handler(x);
            answer = x.answer;
            failure = x.failure;
            e.row = row->name;
        } else {
            notes << "no row";
            if (isCommand)
                failure = state.unknownCommandError;
        }

        // A handler may have written an answer before it set a failure; a refused request does not
        // send it.
        if (failure)
            answer.clear();
        // Once ends with the first #r that a row carries out without a failure; a refused #r
        // leaves the requirement in place.
        if (isCommand && req.command == "#r" && row && !failure &&
            state.dailyReportRequired == EmulatorState::DailyReport::Once)
            state.dailyReportRequired = EmulatorState::DailyReport::NotRequired;
        // The count is loaded whether or not the command succeeded.
        if (isCommand && !state.busyAfter.isEmpty() && req.selectedBy(state.busyAfter))
            state.busyEnqLeft = state.busyEnqQueries;
        // A status query tells the last result and must not become it, so rows marked statusQuery
        // leave both fields alone.
        if (isCommand && !(row && row->statusQuery)) {
            state.lastCommandOK = !failure;
            // With keepErrorUntilRead a later success does not wipe an error: after code 5 and a
            // success lastError is still 5, and without the flag it is 0.
            if (failure || !state.keepErrorUntilRead)
                state.lastError = failure.value_or(0);
            // In modes 2 and 3 the device replies to every command with its error code first, in mode 4 to
            // the commands that send no answer.
            if (state.errorMode == 2 || state.errorMode == 3 || (state.errorMode == 4 && answer.isEmpty()))
                answer.prepend(
                    req.answerFrame(QByteArray::number(failure.value_or(0)) + "#Z" + req.command, false));
        }
        e.executed = row && !failure;
        e.failure = failure;

        // What goes on the wire.
        if (const EmulatorFault *f = fault(EmulatorFault::Kind::ReplaceAnswer))
            answer = f->bytes;
        if (fault(EmulatorFault::Kind::BadCheck))
            corruptChecks(answer);
        if (const EmulatorFault *f = fault(EmulatorFault::Kind::BrokenFrame))
            breakFrame(answer, *f);
        if (fault(EmulatorFault::Kind::Silence))
            answer.clear();
        if (const EmulatorFault *f = fault(EmulatorFault::Kind::GarbageBefore))
            answer.prepend(f->bytes);
        // Protocol 3: back in chunks of at most 254 bytes on the channel the request came in (an answer a row
        // made in chunks itself goes as it is).
        if (req.chunkChannel && !answer.isEmpty() && answer[0] != '\x12') {
            QByteArray chunks;
            // 600 bytes go as chunks of 254, 254 and 92, each behind three header bytes, 609 in
            // all. The size is kept within 254, so it fits the one length byte.
            for (qsizetype at = 0; at < answer.size(); at += 254) {
                const QByteArray piece = answer.mid(at, 254);
                chunks += '\x12';
                chunks += req.chunkChannel;
                chunks += static_cast<char>(piece.size());
                chunks += piece;
            }
            answer = chunks;
        }

        // How and when it goes.
        const EmulatorFault *drop = fault(EmulatorFault::Kind::DropMidAnswer);
        if (drop)
            answer.truncate(drop->afterBytes);
        std::vector<Piece> pieces;
        const EmulatorFault *late = fault(EmulatorFault::Kind::Late);
        const EmulatorFault *split = fault(EmulatorFault::Kind::Split);
        const int firstDelay = late ? late->delayMs : 0;
        if (split) {
            // 7 bytes in chunks of 3 give pieces of 3, 3 and 1. The first waits for the Late
            // delay, if there is one, and the others for gapMs.
            for (qsizetype i = 0; i < answer.size(); i += split->chunkSize)
                pieces.push_back(
                    {answer.mid(i, split->chunkSize), i == 0 ? firstDelay : split->gapMs, false});
        } else if (!answer.isEmpty()) {
            pieces.push_back({answer, firstDelay, false});
        }
        // pump closes the channel after sending a piece, so an answer with no bytes left needs an
        // empty piece to carry the drop.
        if (drop) {
            if (pieces.empty())
                pieces.push_back({QByteArray(), firstDelay, true});
            pieces.back().drop = true;
        }
        // The device error was noted where it was chosen as the failure.
        for (const EmulatorFault &f : faults)
            if (f.kind != EmulatorFault::Kind::DeviceError)
                notes << faultName(f.kind);
        if (out != c)
            notes << (out ? "answered on the printer channel" : "no printer channel");
        // The answer is cleared along with the pieces, so the transcript shows that nothing was
        // sent.
        if (!out) {
            pieces.clear();
            answer.clear();
        }

        e.answer = answer;
        e.note = notes.join(", ");
        if (m_owner->m_recording)
            m_owner->m_transcript.append(e);
        // Counted under the same lock as the transcript entry, so a test that waits for the
        // request and then for idle cannot get in between and see a count of 0.
        m_owner->m_pendingPieces += static_cast<int>(pieces.size());
        lock.unlock();
        m_owner->notifyAll();
        // The queue is used in the worker's thread alone, so it is filled after the lock is
        // released.
        for (Piece &p : pieces)
            out->pieces.push_back(std::move(p));
    }

    // The DRAVEL and XML modes: true when the bytes were taken by one of them.
    bool foreignProtocol(Channel *c, const QByteArray &bytes)
    {
        std::unique_lock lock(m_owner->m_mutex);
        // Looked up at each read, because a test may change the protocol and the exchange itself
        // switches it to Native; later reads then go to the request parser.
        const DeviceEmulator::Protocol protocol = m_owner->m_protocol;
        if (protocol == DeviceEmulator::Protocol::Native)
            return false;
        // At the wrong speed the bytes are reported as taken but neither kept nor answered.
        if (c->kind == EmulatorChannel::Pty && m_owner->m_answerSpeed != 0 &&
            speedOfPty(c->slaveFd) != m_owner->m_answerSpeed)
            return true;
        c->foreign += bytes;
        QList<QByteArray> answers;
        if (protocol == DeviceEmulator::Protocol::XML)
            xmlStep(c, answers);
        else
            dravelSteps(c, answers);
        m_owner->m_pendingPieces += int(answers.size());
        lock.unlock();
        // These answers go through the same queue as the others, so waitForIdle covers them too.
        for (const QByteArray &a : answers)
            c->pieces.push_back({a, 0, false});
        pump(c);
        return true;
    }

    void xmlStep(Channel *c, QList<QByteArray> &answers)
    {
        static const QByteArray end("</pakiet>");
        // Whole packets are taken off the front as their end tag turns up, and an unfinished one
        // waits in c->foreign. The packet that sets 5 to 1 is stored and switches the device to
        // Native without an answer.
        for (qsizetype at = c->foreign.indexOf(end); at >= 0; at = c->foreign.indexOf(end)) {
            const QByteArray packet = c->foreign.left(at + end.size());
            c->foreign.remove(0, packet.size());
            if (packet.contains("<dle_pl/>")) {
                answers << QByteArray("<pakiet><dle_pl online=\"tak\" brak_papieru=\"nie\" "
                                      "blad_urzadzenia=\"nie\"/></pakiet>");
            } else if (packet.contains("<ustaw identyfikator=\"5\">1</ustaw>")) {
                m_owner->m_protocolStore = packet;
                m_owner->m_protocol = DeviceEmulator::Protocol::Native;
            }
        }
    }

    // Takes a whole frame (STX ... ETX and four check digits) from the front; empty while it is incomplete.
    static QByteArray takeDravelFrame(QByteArray &bytes)
    {
        const qsizetype start = bytes.indexOf('\x02');
        if (start < 0)
            return {};
        const qsizetype end = bytes.indexOf('\x03', start);
        // The ETX and four digits make five bytes: with the ETX at index 10 the buffer must hold
        // 15. Bytes ahead of the STX are removed together with the frame.
        if (end < 0 || bytes.size() < end + 5)
            return {};
        const QByteArray frame = bytes.mid(start, end + 5 - start);
        bytes.remove(0, end + 5);
        return frame;
    }

    void dravelSteps(Channel *c, QList<QByteArray> &answers)
    {
        // A read goes in turns, the program first: ENQ, ACK, request frame, ACK, EOT, ENQ, ACK,
        // record frame, ACK, EOT. A request with 1 at index 6 leads to Storing instead, where the
        // next frame is kept and not answered.
        enum { Idle, Request, ReadDone, Sending, Sent, Storing };
        // Goes on while a step takes bytes. An incomplete frame takes none, which ends the loop
        // until the next read.
        for (bool progress = true; progress && !c->foreign.isEmpty();) {
            progress = false;
            const char first = c->foreign.front();
            // Takes the front byte if it is the one this step waits for, and marks the progress
            // that keeps the loop going.
            auto takeByte = [&](char wanted) {
                if (first != wanted)
                    return false;
                c->foreign.remove(0, 1);
                return progress = true;
            };
            switch (c->dravelStep) {
            case Idle:
                if (takeByte('\x05')) {
                    answers << QByteArray("\x06");
                    c->dravelStep = Request;
                } else {
                    c->foreign.remove(0, 1); // DLE and the closing EOT go unanswered
                    progress = true;
                }
                break;
            case Request: {
                const QByteArray frame = takeDravelFrame(c->foreign);
                if (frame.isEmpty())
                    break;
                progress = true;
                answers << QByteArray("\x06");
                c->dravelStep = frame.size() > 6 && frame[6] == '1' ? Storing : ReadDone;
                break;
            }
            case ReadDone:
                if (takeByte('\x04')) {
                    answers << QByteArray("\x05");
                    c->dravelStep = Sending;
                }
                break;
            case Sending:
                if (takeByte('\x06')) {
                    answers << DeviceEmulator::dravelRecordFrame(m_owner->m_dravelPair);
                    c->dravelStep = Sent;
                }
                break;
            case Sent:
                if (takeByte('\x06')) {
                    answers << QByteArray("\x04");
                    c->dravelStep = Idle;
                }
                break;
            case Storing: {
                const QByteArray frame = takeDravelFrame(c->foreign);
                if (frame.isEmpty())
                    break;
                progress = true;
                m_owner->m_protocolStore = frame;
                const int pair = m_owner->m_dravelPair;
                // Positions count from 1 at the STX, so position 11 is read at indexes 10 and 11.
                // The characters 0A there end the DRAVEL mode; a pair of 0 leaves it on.
                if (pair > 0 && frame.mid(pair - 1, 2) == "0A")
                    m_owner->m_protocol = DeviceEmulator::Protocol::Native;
                c->dravelStep = Idle;
                break;
            }
            }
            // While a frame is awaited the bytes stay, as they may be its beginning. In the other
            // steps an unexpected byte would hold up the exchange for good.
            if (!progress && c->dravelStep != Request && c->dravelStep != Storing) {
                c->foreign.remove(0, 1); // a byte out of turn
                progress = true;
            }
        }
    }

    // Sends the queued pieces of a channel in order, waiting out the delays.
    void pump(Channel *c)
    {
        while (!c->pieces.empty() && !c->closed) {
            Piece &front = c->pieces.front();
            // When pump is called again during a delay it leaves the running timer alone, so
            // further requests do not push the waiting piece back.
            if (front.delayMs > 0 && !c->delayDone) {
                if (!c->sendTimer->isActive())
                    c->sendTimer->start(front.delayMs);
                return;
            }
            c->delayDone = false;
            // Off the queue before it is sent: this piece is counted down here, and forgetPieces,
            // which a drop leads to, counts down just those still queued.
            const Piece piece = std::move(front);
            c->pieces.pop_front();
            write(c, piece.bytes);
            {
                std::lock_guard lock(m_owner->m_mutex);
                --m_owner->m_pendingPieces;
            }
            m_owner->notifyAll();
            if (piece.drop) {
                closeChannel(c);
                return;
            }
        }
    }

    void write(Channel *c, const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        if (c->kind == EmulatorChannel::Tcp) {
            c->socket->write(bytes);
            // Hands the bytes to the system at once, so that a piece is not joined with the next
            // one in Qt's buffer.
            c->socket->flush();
        } else {
            c->ptyOut += bytes;
            writePty(c);
        }
    }

    void closeChannel(Channel *c)
    {
        if (c->kind == EmulatorChannel::Pty) {
            closePtyAfterRead(c);
            return;
        }
        if (c->closed)
            return;
        // Marked first, so that pump and the read handler leave the channel alone while Qt sends
        // what is still buffered. The disconnected signal then queues removeTcp.
        c->closed = true;
        forgetPieces(c);
        c->socket->disconnectFromHost();
    }

    // Closing the master throws away what the program has not read yet, so a dropped answer's first bytes are
    // given (up to a second) to reach the program before the pty goes.
    void closePtyAfterRead(Channel *c)
    {
        c->closed = true;
        c->readNotifier->setEnabled(false);
        auto *wait = new QTimer(this);
        wait->setObjectName(PtyCloseWaitName);
        QElapsedTimer clock;
        clock.start();
        connect(wait, &QTimer::timeout, this, [this, c, wait, clock] {
            if (ptySlot(c->pc2) == c && clock.elapsed() < 1000) {
                int waiting = 0;
                // Data counts as unread while some is still waiting here or in the slave's input
                // queue, whose size TIOCINQ gives.
                if (!c->ptyOut.isEmpty() || (ioctl(c->slaveFd, TIOCINQ, &waiting) == 0 && waiting > 0))
                    return;
            }
            wait->stop();
            wait->deleteLater();
            if (ptySlot(c->pc2) == c)
                closePty(c->pc2);
        });
        wait->start(5);
    }

    void forgetPieces(Channel *c)
    {
        // The pieces also leave the pending count, or waitForIdle would wait for some that will
        // not be sent any more.
        if (c->pieces.empty())
            return;
        {
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_pendingPieces -= static_cast<int>(c->pieces.size());
        }
        c->pieces.clear();
        m_owner->notifyAll();
    }

    bool contains(Channel *c) const
    {
        // Compares addresses without looking into c, so it may be asked about a channel that is
        // already gone.
        for (const auto &ch : m_channels)
            if (ch.get() == c)
                return true;
        return false;
    }

    void eraseChannel(Channel *c)
    {
        // answerChannel follows this pointer, so it is cleared before the channel it names is
        // freed.
        if (m_lastPrinter == c)
            m_lastPrinter = nullptr;
        m_channels.remove_if([c](const std::unique_ptr<Channel> &ch) { return ch.get() == c; });
    }

    // Gives the elapsedNs of the transcript entries, counted from start().
    QElapsedTimer m_clock;
    QTcpServer *m_server = nullptr;
    std::list<std::unique_ptr<Channel>> m_channels;
    std::vector<int> m_retiredSlaves; // slaves of closed ptys, closed when the emulator stops
    // A reference, so that openPty and closePty can set the slot as well as read it, with the same
    // code for both ports.
    Channel *&ptySlot(bool pc2) { return pc2 ? m_pc2 : m_pty; }

    DeviceEmulator *m_owner;
    Channel *m_pty = nullptr;
    Channel *m_pc2 = nullptr;
    // The printer-port channel the program last spoke on: where answers to the PC2 port go.
    Channel *m_lastPrinter = nullptr;
};

// ---------------------------------------------------------------------------------------------------------------
// The public face

DeviceEmulator::DeviceEmulator() : DeviceEmulator(Options()) {}

// Qt runs no event loop in any thread before an application object exists. A benchmark built on
// BENCHMARK_MAIN() has none, so the first emulator makes one that lives for the rest of the process.
static void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps using argc and argv as long as it lives, so they are static.
    static int argc = 1;
    static char name[] = "device_emulator";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

DeviceEmulator::DeviceEmulator(const Options &options) : m_table(EmulatorCommandTable::standard())
{
    ensureApplication();
    m_thread.setObjectName(QStringLiteral("DeviceEmulator"));
    // Made without a parent, because Qt does not move an object that has one to another thread.
    m_worker = new EmulatorWorker(this);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    bool started = false;
    // Waits for start to finish, so the references to options and started stay valid and the port
    // and paths are known when the constructor returns.
    InvokeAndWait(m_worker, [this, &options, &started] { started = m_worker->start(options); });
    if (!started)
        qWarning("DeviceEmulator: could not listen on %s:%u or open a pty", qPrintable(options.listenAddress),
                 unsigned(options.tcpPort));
}

DeviceEmulator::~DeviceEmulator()
{
    // The order matters: stop() frees sockets and notifiers in the thread they belong to, which
    // needs its event loop still running. Then the thread ends, and the worker can be deleted from
    // here.
    InvokeAndWait(m_worker, [this] { m_worker->stop(); });
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

quint16 DeviceEmulator::tcpPort() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

QString DeviceEmulator::ptyPath() const
{
    std::lock_guard lock(m_mutex);
    return m_ptyPath;
}

QString DeviceEmulator::reopenPty()
{
    QString path;
    // The old pty is closed in either case and an empty path means that no new one opened. The
    // caller has to use the returned path, as the new pty may have another name.
    InvokeAndWait(m_worker, [this, &path] { path = m_worker->openPty(false); });
    return path;
}

QString DeviceEmulator::pc2PtyPath() const
{
    std::lock_guard lock(m_mutex);
    return m_pc2PtyPath;
}

QString DeviceEmulator::reopenPc2Pty()
{
    QString path;
    InvokeAndWait(m_worker, [this, &path] { path = m_worker->openPty(true); });
    return path;
}

void DeviceEmulator::sendXoff()
{
    // Goes to the printer pty; with none open it does nothing.
    sendToPty(QByteArray(1, '\x13'));
}

void DeviceEmulator::sendXon()
{
    sendToPty(QByteArray(1, '\x11'));
}

void DeviceEmulator::sendUnsolicited(const QByteArray &bytes, Port port)
{
    InvokeAndWait(m_worker, [this, bytes, port] { m_worker->sendUnsolicited(bytes, port == Port::Pc2); });
}

void DeviceEmulator::sendToPty(const QByteArray &bytes)
{
    InvokeAndWait(m_worker, [this, bytes] { m_worker->writeToPty(bytes); });
}

void DeviceEmulator::setProtocol(Protocol protocol, int dravelPair)
{
    // Takes effect with the next bytes read. dravelPair is the position, counted from 1 at the
    // STX, of the two characters that the record frame sets and the stored frame is checked for.
    std::lock_guard lock(m_mutex);
    m_protocol = protocol;
    m_dravelPair = dravelPair;
}

DeviceEmulator::Protocol DeviceEmulator::protocol() const
{
    std::lock_guard lock(m_mutex);
    return m_protocol;
}

QByteArray DeviceEmulator::protocolStore() const
{
    std::lock_guard lock(m_mutex);
    return m_protocolStore;
}

QByteArray DeviceEmulator::dravelRecordFrame(int dravelPair)
{
    // Frame positions count from 1 at the STX: the text starts at 2.
    QByteArray text = QByteArray("A#00 ") + QByteArray(20, '2');
    // 5 characters and 20 digits make a text of 25, at frame positions 2 to 26. For pair 11 the
    // characters 0 and 1 go to text indexes 9 and 10, which are frame positions 11 and 12. Another
    // value than 11 to 19 leaves the digits as they are.
    if (dravelPair >= 11 && dravelPair <= 19) {
        text[dravelPair - 2] = '0';
        text[dravelPair - 1] = '1';
    }
    const QByteArray body = text + '\x03';
    quint16 check = 0;
    // Each byte is shifted by its index modulo 9 and XORed in, the ETX included and the STX not.
    // A#0 gives 41, then 41 ^ 46 = 07, then 07 ^ C0 = C7. A shift of at most 8 keeps a byte within
    // 16 bits, hence four digits.
    for (qsizetype i = 0; i < body.size(); ++i)
        check ^= quint16(quint32(quint8(body[i])) << (i % 9));
    return '\x02' + body + QByteArray::number(check, 16).toUpper().rightJustified(4, '0');
}

void DeviceEmulator::setAnswerSpeed(int baud)
{
    // 0 turns the comparison off, and the pty is answered at any speed.
    std::lock_guard lock(m_mutex);
    m_answerSpeed = baud;
}

int DeviceEmulator::ptySpeed() const
{
    int speed = -1;
    InvokeAndWait(m_worker, [this, &speed] { speed = m_worker->ptySpeed(); });
    return speed;
}

EmulatorState DeviceEmulator::state() const
{
    std::lock_guard lock(m_mutex);
    // A copy taken under the lock; requests handled later do not change it.
    return m_state;
}

void DeviceEmulator::withState(const std::function<void(EmulatorState &)> &change)
{
    // The change runs with the lock held, so no request is dispatched halfway through it.
    std::lock_guard lock(m_mutex);
    change(m_state);
}

void DeviceEmulator::addCommand(const EmulatorCommand &row)
{
    std::lock_guard lock(m_mutex);
    // The row goes in front of the standard ones.
    m_table.addFirst(row);
}

void DeviceEmulator::addFault(const EmulatorFault &fault)
{
    // The fault acts from the next dispatched request on; an answer already queued is not touched.
    std::lock_guard lock(m_mutex);
    m_faults.append(fault);
}

void DeviceEmulator::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

QList<EmulatorTranscriptEntry> DeviceEmulator::transcript() const
{
    std::lock_guard lock(m_mutex);
    return m_transcript;
}

QList<QByteArray> DeviceEmulator::requestKeys() const
{
    std::lock_guard lock(m_mutex);
    QList<QByteArray> keys;
    // One key for each recorded entry, in the order of arrival, those left without an answer
    // included.
    for (const EmulatorTranscriptEntry &e : m_transcript)
        keys << e.request.key();
    return keys;
}

void DeviceEmulator::setTranscriptEnabled(bool on)
{
    // While this is off, requests are still answered but waitForRequests gets nothing to count.
    std::lock_guard lock(m_mutex);
    m_recording = on;
}

void DeviceEmulator::clearTranscript()
{
    // waitForRequests counts from 0 again afterwards.
    std::lock_guard lock(m_mutex);
    m_transcript.clear();
}

bool DeviceEmulator::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Counts transcript entries, all those since the last clearing and not just new ones. Returns
    // false when the time runs out first.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_transcript.size() >= count; });
}

bool DeviceEmulator::waitForIdle(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // True at once if nothing has been queued yet, so a test should wait for its request first.
    // The count covers pieces, not bytes the pty has still to accept.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_pendingPieces == 0; });
}

void DeviceEmulator::setFrameTimeout(int ms)
{
    // Used the next time the frame timer is started; one already running keeps its time.
    std::lock_guard lock(m_mutex);
    m_frameTimeoutMs = ms;
}

int DeviceEmulator::connectionsAccepted() const
{
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

int DeviceEmulator::openConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool DeviceEmulator::waitForConnections(int accepted, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // Counts the connections accepted so far, so one that has closed again still counts.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_accepted >= accepted; });
}

void DeviceEmulator::dropConnections()
{
    InvokeAndWait(m_worker, [this] { m_worker->dropConnections(); });
}

void DeviceEmulator::notifyAll()
{
    // The worker calls this after it has released m_mutex, so a woken waiter can take the lock at
    // once.
    m_changed.notify_all();
}

void DeviceEmulator::setStrict(bool on)
{
    // While on, a command frame without check characters fails with badCheckError, unless its row
    // accepts unchecked frames.
    std::lock_guard lock(m_mutex);
    m_strict = on;
}

bool DeviceEmulator::strict() const
{
    std::lock_guard lock(m_mutex);
    return m_strict;
}
