#pragma once

// The byte-level half of the console's link module: framing of packets in the four protocol variants, the
// envelope and channel chunks, the split of replies and status answers, the command-line link string and the
// error-handling modes. Plain functions of bytes, so they are tested without a port.

#include "Communication.Logger.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qx210 {

inline constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, DLE = 0x10,
                      DC2 = 0x12, NAK = 0x15, FS = 0x1C, ESC = 0x1B, CR = 0x0D, LF = 0x0A;

// Send flags.
inline constexpr int sfChecksum = 1; // append the two check digits
inline constexpr int sfFrame = 2;    // add the frame of the variant
inline constexpr int sfNoCR = 4;     // variant 2: no CR after STX

// Protocol variants.
inline constexpr int pvNative = 0;   // ESC "P" ... ESC "\"
inline constexpr int pvEnvelope = 1; // native frame inside an envelope with a 16-bit sum, acknowledged
inline constexpr int pvSTX = 2;      // STX CR ... XOR ETX
inline constexpr int pvChunks = 3;   // native frame cut into channel chunks

// Bytes with the ranges of secret fields in them (offsets into Bytes).
struct TWireText {
    QByteArray Bytes;
    QList<TSecretField> Secrets;
};

// The envelope of variant 1: SOH, "HalvorHS v.4.30", three blanks, STX, FS, "00T", Text, ETX, the 16-bit sum
// of every byte after SOH up to ETX as four hex digits, EOT. The first 24 bytes are the fixed header.
inline constexpr int HUGIN_HEADER_LENGTH = 24;
QByteArray WrapHuginFrame(const QByteArray &Text);
// The text between the fixed header and the following ETX.
QByteArray UnwrapHuginFrame(const QByteArray &Frame);
// Four upper-case hex digits of the sum modulo 65536 of the bytes.
QByteArray HuginSum(const QByteArray &Bytes);
// Checks an answer read up to EOT: everything before the first SOH dropped, the sum of the bytes after SOH
// through the byte before the last five compared with the four digits before EOT (ignoring case).
struct THuginCheck {
    bool HasEOT = false;
    bool SumOK = false;
    QByteArray Received, Computed;
    QByteArray Frame;        // the answer from its SOH on
    bool IsAckOrNak = false; // its 25th byte is ACK or NAK
};
THuginCheck CheckHuginFrame(const QByteArray &Answer);

// The channel byte of variant 3 for ChannelIndex 0..3 (0x0B, 0x0C, 0x0E, 0x90).
char ChannelByte(int ChannelIndex);
// Pieces of at most 254 bytes, each DC2, the channel byte, its length and the piece.
QByteArray WrapChannelChunks(const QByteArray &Text, int ChannelIndex);
// The data of the chunks, walked by their length bytes so a DC2 inside a piece stays. A text that is not a
// chain of chunks loses three bytes at every DC2 instead.
QByteArray UnwrapChannelChunks(const QByteArray &Text);

// Protocol 2's check digits: the XOR of the bytes from STX to the end of the text (STX, its CR when there is
// one, the text), starting from 0, as two upper-case hex digits.
QByteArray StxChecksumHex(const QByteArray &Bytes);
// Where the text of a protocol-2 frame whose STX stands at At begins: after the STX and the CR that may
// follow.
qsizetype StxTextStart(const QByteArray &Frame, qsizetype At = 0);

// Steps 2 to 4 of sending: check digits, the frame of the variant and the transport wrapping. Secrets are
// ranges of Text; they come back moved onto the framed bytes.
TWireText FramePacket(const QByteArray &Text, int Flags, int ProtocolVersion, int ChannelIndex = 0,
                      const QList<TSecretField> &Secrets = {});
// A single control byte as the variant carries it (envelope in variant 1, chunk in variant 3).
QByteArray WrapControlByte(char Code, int ProtocolVersion, int ChannelIndex = 0);
// The terminator a reply of the variant ends with: EOT (1), ETX (2), "\" (others).
QByteArray ReplyTerminator(int ProtocolVersion);

// Recorded traffic cut into its frames (ESC "P" to the next ESC "\"), the rest as the last item.
QByteArrayList SplitSequenceFrames(const QByteArray &Text);
// The text SendSequence writes: in character set 1 every item is recoded from Mazovia to ISO-8859-2 and
// framed anew (CR LF to CR, old frame and check digits dropped, fresh check digits); else unchanged.
QByteArray PrepareSequence(const QByteArray &Text, int CharacterSet);

// Text to the device code page: character set 1 ISO-8859-2, 2 Mazovia, 3 CP852, 0 unchanged.
QByteArray EncodeText(const QByteArray &Text, int CharacterSet);
// The reverse: device bytes in CharacterSet back to Windows-1250.
QByteArray DecodeText(const QByteArray &Text, int CharacterSet);

// A device reply: the code after "P" up to "#Z" and the command after "#Z" up to ETX (variant 2) or ESC.
struct TReplySplit {
    QByteArray CodeText;
    QByteArray Command;
};
TReplySplit SplitReply(const QByteArray &Reply, int ProtocolVersion);

// A status answer as labelled lines.
struct TStatusParse {
    QStringList Lines;
    bool LastErrorPresent = false;
    QString ChecksumMessage; // "Błędna suma kontrolna (...)" when the two check digits differ
};
// Raises EConvertError when the check digits of a "2" answer are not hexadecimal. UseU selects the markers of
// "#u" answers ("99.99" off, "98.99" exempt) instead of "101" and "100".
TStatusParse ParseStatus(const QByteArray &Answer, int ProtocolVersion, bool SecondCurrency, bool UseU);

// Key + "=" found anywhere (first plain occurrence), the value up to ";", "|" or the end, trimmed; Default
// when absent or empty.
QString ConfigValue(const QString &Text, const QString &Key, const QString &Default);
// Baud rate to the port component's speed index; 6 (9600) for a rate the table lacks.
int ConfigBaudIndex(int Rate);

// The flags of an error-handling mode and the number sent with "#e".
struct TErrorHandlingMode {
    bool Valid = false;
    bool StatusCheck = false;
    bool ChangesFullStatusCheck = false;
    bool FullStatusCheck = false;
    bool DLEBeforeENQ = false;
    bool ReadReplies = false;
    int SentNumber = 0;
};
TErrorHandlingMode ErrorHandlingMode(int Mode, int ProtocolVersion);

// The printable form with every secret range masked first.
QByteArray MaskedPrintable(const QByteArray &Bytes, const QList<TSecretField> &Secrets);

// A chain of protocol 3's chunks (DC2, channel, length, data, walked by the lengths to its end) taken apart,
// its secret ranges moved onto the data; a text that is no such chain comes back as it is.
TWireText UnwrapChunkChain(const TWireText &Wire);
// The whole packets of traffic as it was written, each with the secret ranges that fall in it (counted from
// the packet's start): a chain of chunks is taken apart first, then every ESC "P" ... ESC "" packet and
// every STX ... ETX packet is cut out in order; bytes outside packets are dropped.
QList<TWireText> WholePackets(const TWireText &Written);
// The place of a packet's own text in a whole packet: after ESC "P" up to the two check digits before
// ESC "", after STX (and its CR) up to the two check digits before ETX; the whole text otherwise.
TSecretField PacketText(const QByteArray &Packet);
// Where secrets stand in traffic as it was written when only a rule over one packet's own text is known (an
// empty rule knows nothing: every packet's text is masked whole). Bytes outside packets hold none.
using TPacketSecretRule = std::function<QList<TSecretField>(const QByteArray &PacketText)>;
QList<TSecretField> SecretsByPacketRule(const QByteArray &Written, const TPacketSecretRule &Rule);
// Secrets an answer rule finds in an answer as it was read: under protocol 3 in the data of its chunks, the
// ranges moved back onto the chunked bytes.
QList<TSecretField>
AnswerSecretsThroughChunks(const QByteArray &Answer,
                           const std::function<QList<TSecretField>(const QByteArray &)> &Rule);

} // namespace qx210
