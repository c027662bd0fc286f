#pragma once

#include "Emulator.Commands.h"
#include "Emulator.State.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// A fault the device shows on the wire for the requests its selector names ("*" any, a key such as "50$i" or
// "ENQ", or a command identifier such as "$i"), for `times` requests (-1: until cleared).
struct EmulatorFault {
    enum class Kind {
        Silence,       // no answer
        ReplaceAnswer, // `bytes` instead of the answer (garbage from a device of another kind)
        BadCheck,      // the check characters of every checked frame in the answer are wrong
        BrokenFrame,   // the answer frame is broken (see FrameBreak)
        GarbageBefore, // `bytes` before the answer
        DeviceError,   // the command is not executed; the device reports `code` through "#n"
        Split,         // the answer in chunks of `chunkSize` bytes, `gapMs` apart
        Late,          // the answer leaves `delayMs` after the request
        DropMidAnswer, // `afterBytes` of the answer, then the connection (or the pty) is closed
    };
    enum class FrameBreak {
        MissingStart, // the leading ESC is left out
        MissingEnd,   // the closing ESC "\" is left out
        BytesAfterEnd // `bytes` (default "XX") follow the closing ESC "\"
    };

    Kind kind = Kind::Silence;
    QByteArray selector = "*";
    int times = -1;
    int code = 0;
    QByteArray bytes;
    FrameBreak frameBreak = FrameBreak::MissingEnd;
    int chunkSize = 1;
    int gapMs = 0;
    int delayMs = 0;
    int afterBytes = 0;

    static EmulatorFault silence(const QByteArray &selector = "*", int times = -1);
    static EmulatorFault replaceAnswer(const QByteArray &selector, const QByteArray &bytes, int times = -1);
    static EmulatorFault badCheck(const QByteArray &selector, int times = -1);
    static EmulatorFault brokenFrame(const QByteArray &selector, FrameBreak how, int times = -1);
    static EmulatorFault garbageBefore(const QByteArray &selector, const QByteArray &bytes, int times = -1);
    static EmulatorFault deviceError(const QByteArray &selector, int code, int times = -1);
    static EmulatorFault split(const QByteArray &selector, int chunkSize, int gapMs, int times = -1);
    static EmulatorFault late(const QByteArray &selector, int delayMs, int times = -1);
    static EmulatorFault dropMidAnswer(const QByteArray &selector, int afterBytes, int times = -1);
};

// One request in the transcript, with what the device made of it.
struct EmulatorTranscriptEntry {
    qint64 elapsedNs = 0; // since the emulator started, when the request's last byte had been read
    QDateTime time;       // wall-clock time of the same moment
    EmulatorRequest request;
    QByteArray row;             // name of the row that answered; empty when none did
    QByteArray answer;          // the bytes the device sent back (after faults), in all chunks
    int speed = 0;              // pty: the line speed set on the pty at that moment; TCP: 0
    QByteArray note;            // "bad check", "wrong speed", "no row", "broken frame", faults applied, ...
    bool executed = false;      // the command ran (a row answered and no device error)
    std::optional<int> failure; // the device error the command ended with
};

class EmulatorWorker;

// The device peer of the end-to-end tests. It runs in its own thread, listens on 127.0.0.1 (an ephemeral port
// unless one is given; another listen address only inside a test's own network namespace) and serves a
// pseudo-terminal, parses what it receives, answers from its command table, keeps a device state and a
// transcript, and injects faults on demand. Every member may be called from any thread except the emulator's
// own (the command rows run there and must not call back into this class).
class DeviceEmulator {
public:
    struct Options {
        bool tcp = true;
        quint16 tcpPort = 0; // 0: an ephemeral port
        bool pty = true;
        // A second pty, the device's second computer port (PC2); see EmulatorState::pc2AnswersOnItself.
        bool pc2Pty = false;
        // The address the TCP server listens on: the loopback address unless a test that made a network
        // namespace of its own puts the device on an address there.
        QString listenAddress = QStringLiteral("127.0.0.1");
    };

    DeviceEmulator();
    explicit DeviceEmulator(const Options &options);
    ~DeviceEmulator();
    DeviceEmulator(const DeviceEmulator &) = delete;
    DeviceEmulator &operator=(const DeviceEmulator &) = delete;

    quint16 tcpPort() const;
    QString ptyPath() const; // the slave side, for the program to open; empty without a pty
    // Opens a new pty after a fault closed it (or in place of the current one); returns its path.
    QString reopenPty();
    // The PC2 pty's slave side (empty without one), and a new one in its place.
    QString pc2PtyPath() const;
    QString reopenPc2Pty();

    // Flow control as a device sends it: XOFF (DC3) stops what the program writes on the pty, XON (DC1) lets
    // it go on. Returns once the byte has been handed to the pty.
    void sendXoff();
    void sendXon();

    // The protocol the device speaks. Native is the one of every other member here. DRAVEL (the cash-register
    // protocol): ENQ -> ACK, a request frame -> ACK; after the read request EOT -> ENQ, ACK -> the record's
    // frame (with "01" at frame position dravelPair, one of 11, 13, ..., 19, or nowhere for 0), ACK -> EOT;
    // the frame after the write request is stored, and the device turns native when its pair reads "0A".
    // XML: "<pakiet><dle_pl/></pakiet>" -> a status packet; the switch packet with 1 stores it and turns the
    // device native. Outside native mode DLE goes unanswered.
    enum class Protocol { Native, Dravel, XML };
    void setProtocol(Protocol protocol, int dravelPair = 13);
    Protocol protocol() const;
    // What the foreign protocol's write stored (the DRAVEL frame, the XML switch packet); empty before.
    QByteArray protocolStore() const;
    // The DRAVEL record frame the device sends for dravelPair.
    static QByteArray dravelRecordFrame(int dravelPair);

    // The device answers on the pty only while the pty is set to this speed (0: at any speed).
    void setAnswerSpeed(int baud);
    int ptySpeed() const;

    // Device state.
    EmulatorState state() const;
    void withState(const std::function<void(EmulatorState &)> &change);

    // A row that is tried before the standard ones (a test's own answer to a command).
    void addCommand(const EmulatorCommand &row);

    // Faults, tried in the order they were added.
    void addFault(const EmulatorFault &fault);
    void clearFaults();

    // Transcript of every request, oldest first.
    QList<EmulatorTranscriptEntry> transcript() const;
    QList<QByteArray> requestKeys() const;
    void clearTranscript();
    // Benchmarks running millions of exchanges switch the transcript off (the waits below then see nothing).
    void setTranscriptEnabled(bool on);
    // Waits until the transcript holds at least `count` entries; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 10000) const;
    // Waits until the last answer has left completely (delayed and split answers included).
    bool waitForIdle(int timeoutMs = 10000) const;

    // Strict (the default): a frame without check characters is recorded as "no check" and not executed (it
    // fails like one with a wrong check), unless the row that serves it accepts unchecked frames.
    void setStrict(bool on);
    bool strict() const;

    // How long an unfinished frame may wait for its next byte before the device drops it (default 1000 ms).
    void setFrameTimeout(int ms);

    // TCP connections accepted so far, and those open now.
    int connectionsAccepted() const;
    int openConnections() const;
    bool waitForConnections(int accepted, int timeoutMs = 10000) const;
    // Bytes the device sends without a request (a notification's ENQ): through the printer port, on every
    // open connection and the printer pty; or through the PC2 port, on the PC2 pty.
    enum class Port { Printer, Pc2 };
    void sendUnsolicited(const QByteArray &bytes, Port port = Port::Printer);
    // Closes every open connection at once, as a device that is switched off.
    void dropConnections();

private:
    friend class EmulatorWorker;

    void sendToPty(const QByteArray &bytes);

    void notifyAll();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    EmulatorState m_state;
    EmulatorCommandTable m_table;
    QList<EmulatorFault> m_faults;
    QList<EmulatorTranscriptEntry> m_transcript;
    bool m_recording = true;
    int m_answerSpeed = 0;
    Protocol m_protocol = Protocol::Native;
    int m_dravelPair = 13;
    QByteArray m_protocolStore;
    int m_frameTimeoutMs = 1000;
    bool m_strict = true;
    int m_accepted = 0;
    int m_open = 0;
    int m_pendingPieces = 0;
    quint16 m_port = 0;
    QString m_ptyPath;
    QString m_pc2PtyPath;

    QThread m_thread;
    EmulatorWorker *m_worker = nullptr;
};
