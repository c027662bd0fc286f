#pragma once

#include <QByteArray>

// Byte-level pieces of the device protocol as the emulated device sees them. Written here on purpose instead
// of borrowed from the programs' link code, so that a fault in that code cannot hide itself in the tests.
namespace emulator {

inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char ENQ = 0x05;
inline constexpr char DLE = 0x10;
inline constexpr char SUB = 0x1A;
inline constexpr char ESC = 0x1B;
inline constexpr char CR = 0x0D;
inline constexpr char ACK = 0x06;

// The two check characters of a packet: XOR of its bytes starting from 0xFF, two upper-case hex digits.
QByteArray checkCharacters(const QByteArray &data);

// ESC "P" data [check characters] ESC "\".
QByteArray frame(const QByteArray &data, bool withCheck = true);

// What the device makes of the bytes between ESC "P" and ESC "\".
enum class CheckState {
    None, // the packet ends in no pair of hex digits: sent without check characters
    Good, // the last two bytes are hex digits that match the rest
    Bad   // the last two bytes are hex digits that do not match the rest
};

struct FramePayload {
    QByteArray data; // without the check characters
    CheckState check = CheckState::None;
};

FramePayload splitCheck(const QByteArray &payload);

// Protocol 2's frame: STX, CR (left out when withCR is false), data, [check characters], ETX. Its check
// characters are the XOR of every byte from STX to the end of the data, starting from 0, as two upper-case
// hex digits; `head` is those bytes.
QByteArray stxCheckCharacters(const QByteArray &head);
QByteArray stxFrame(const QByteArray &data, bool withCheck = true, bool withCR = true);

// What the device makes of a whole STX ... ETX frame: the CR after STX, when there is one, is no part of the
// data; two hex digits before ETX are the check characters, compared ignoring case.
struct StxPayload : FramePayload {
    bool withCR = false;
};

StxPayload splitStxFrame(const QByteArray &frame);

// Parameters before the command identifier, the identifier and what follows it: "50$i" gives "50", "$i", "";
// "1;25;01;02#r" gives "1;25;01;02", "#r", ""; "10;0;0^f0/0/0/0/\r" gives "10;0;0", "^f", "0/0/0/0/\r".
struct CommandParts {
    QByteArray params;
    QByteArray command;
    QByteArray rest;
};

CommandParts splitCommand(const QByteArray &data);

} // namespace emulator
