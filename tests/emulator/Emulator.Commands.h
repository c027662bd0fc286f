#pragma once

#include "Emulator.Protocol.h"
#include "Emulator.State.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

enum class EmulatorChannel { Tcp, Pty };

enum class EmulatorRequestKind {
    Byte,        // a single control byte outside a frame: ENQ, DLE, SUB
    Frame,       // ESC "P" ... ESC "\", or protocol 2's STX [CR] ... ETX
    Text,        // other bytes outside a frame, as they came in one read
    BrokenFrame, // a frame start that never ended (a new frame start or the frame time-out came first)
};

// One request as the device parsed it.
struct EmulatorRequest {
    EmulatorRequestKind kind = EmulatorRequestKind::Text;
    EmulatorChannel channel = EmulatorChannel::Tcp;
    bool pc2 = false; // heard on the second computer port (the PC2 pty)
    QByteArray raw;   // the bytes as received, frame bytes included
    QByteArray data;  // Frame: between ESC "P" and the check characters; otherwise the raw bytes
    emulator::CheckState check = emulator::CheckState::None;
    QByteArray params;  // Frame: the numeric parameters before the command identifier ("50" of "50$i")
    QByteArray command; // Frame: the command identifier ("$i"); empty when the data holds none
    QByteArray rest;    // Frame: everything after the identifier
    // Protocol 3: the channel byte of the chunks the request came in (0x0B, 0x0C or 0x90; raw and data hold
    // the bytes without the chunk headers), 0 when it came bare. The answer goes back in chunks of it.
    char chunkChannel = 0;
    // Protocol 2: the frame came as STX, CR (`stxCR`; the console leaves it out on request), data, check
    // characters, ETX. Its answer frames go back in the same form.
    bool stx = false;
    bool stxCR = false;

    // An answer frame in the request's framing: ESC "P" data [check] ESC "\", or STX [CR] data [check] ETX.
    QByteArray answerFrame(const QByteArray &data, bool withCheck = true) const
    {
        return stx ? emulator::stxFrame(data, withCheck, stxCR) : emulator::frame(data, withCheck);
    }

    bool isByte(char b) const { return kind == EmulatorRequestKind::Byte && raw.size() == 1 && raw[0] == b; }
    // "ENQ", "DLE", "SUB" or "0xNN" for a byte, params + command for a frame ("50$i"), "TEXT", "BROKEN".
    QByteArray key() const;
    // Whether a fault or row selector names this request: "*" or empty (any), the key or the command alone.
    bool selectedBy(const QByteArray &selector) const;
};

// A command row's view of one exchange: the request, the device state (lock held) and what it answers.
class EmulatorExchange {
public:
    EmulatorExchange(const EmulatorRequest &request, EmulatorState &state) : request(request), state(state) {}

    const EmulatorRequest &request;
    EmulatorState &state;

    // Bytes sent as they are (a status byte).
    void send(const QByteArray &bytes) { answer += bytes; }
    // A framed answer, by default with check characters ("#R", "#C" and "1#E" go without), in the framing the
    // request came in.
    void sendFrame(const QByteArray &data, bool withCheck = true)
    {
        answer += request.answerFrame(data, withCheck);
    }
    // The command was not executed: the device records the code for "#n" and clears "last command OK".
    void fail(int code) { failure = code; }

    QByteArray answer;
    std::optional<int> failure;
};

// One row of the command table: which requests it serves and how.
struct EmulatorCommand {
    QByteArray name; // shown in the transcript
    std::function<bool(const EmulatorRequest &)> matches;
    std::function<void(EmulatorExchange &)> handler;
    // Status queries (ENQ, DLE, SUB, "#n") leave "last command OK" and the last error as they are and get no
    // "#Z" reply in error modes 2 and 3.
    bool statusQuery = false;
    // In strict mode (the default) a frame without check characters is not executed; a row that serves such
    // frames (the console sends some unchecked) opts out.
    bool acceptsUncheckedFrames = false;
    // A frame sent without check characters whose text happens to end in two hex digits reads as one with a
    // bad check; a row that serves such frames (the display texts of "$d") takes them as unchecked, with the
    // two digits in its text. Other rows still refuse a bad check.
    bool takesHexEndingAsText = false;

    static EmulatorCommand onByte(char byte, const QByteArray &name,
                                  std::function<void(EmulatorExchange &)> handler);
    // A frame with this command identifier, whatever its parameters.
    static EmulatorCommand onFrame(const QByteArray &command,
                                   std::function<void(EmulatorExchange &)> handler);
    // A frame with exactly these parameters and this identifier ("50", "$i").
    static EmulatorCommand onFrame(const QByteArray &params, const QByteArray &command,
                                   std::function<void(EmulatorExchange &)> handler);
    // A frame whose text after its parameters starts with this identifier, whatever follows: the console's
    // packets put text fields straight after the identifier ("0@zTelewizor" is "@z" with the text
    // "Telewizor"), which the letter-greedy `command` would swallow. `rest` of the request still holds what
    // the split gave; a handler takes the fields from `identifierRest(request, identifier)`.
    static EmulatorCommand onIdentifier(const QByteArray &identifier,
                                        std::function<void(EmulatorExchange &)> handler);
    // Bytes outside a frame that hold `contains` (an XML probe, say).
    static EmulatorCommand onText(const QByteArray &contains,
                                  std::function<void(EmulatorExchange &)> handler);
    EmulatorCommand &asStatusQuery()
    {
        statusQuery = true;
        return *this;
    }
    EmulatorCommand &acceptingUncheckedFrames()
    {
        acceptsUncheckedFrames = true;
        return *this;
    }
    EmulatorCommand &takingHexEndingAsText()
    {
        takesHexEndingAsText = true;
        return *this;
    }
};

// What follows the identifier in a frame matched by onIdentifier.
QByteArray identifierRest(const EmulatorRequest &request, const QByteArray &identifier);

// The rows in the order they are tried; the first that matches answers.
class EmulatorCommandTable {
public:
    void add(EmulatorCommand row) { m_rows.append(std::move(row)); }
    void addFirst(EmulatorCommand row) { m_rows.prepend(std::move(row)); }
    const EmulatorCommand *find(const EmulatorRequest &request) const;
    // The handler of the row that serves a frame with these parameters and identifier (sent without check
    // characters), so a later row can wrap it; one that does nothing when no row does.
    std::function<void(EmulatorExchange &)> handlerOf(const QByteArray &params,
                                                      const QByteArray &command) const;
    qsizetype size() const { return m_rows.size(); }

    // Every area file registers a fill function once (EMULATOR_COMMANDS below); standard() runs them all, in
    // the order of the area names.
    using Fill = void (*)(EmulatorCommandTable &);
    static bool registerArea(const char *area, Fill fill);
    static EmulatorCommandTable standard();

private:
    QList<EmulatorCommand> m_rows;
};

// In an area file (Emulator.Commands.<Area>.cpp):
//     EMULATOR_COMMANDS(Clock) { table.add(EmulatorCommand::onFrame("#c", [](EmulatorExchange &x) {...})); }
// The library is an object library, so every area file is linked in and registers itself.
#define EMULATOR_COMMANDS(Area)                                                                              \
    static void emulatorFill##Area(EmulatorCommandTable &table);                                             \
    [[maybe_unused]] static const bool emulatorRegistered##Area =                                            \
        EmulatorCommandTable::registerArea(#Area, &emulatorFill##Area);                                      \
    static void emulatorFill##Area(EmulatorCommandTable &table)
