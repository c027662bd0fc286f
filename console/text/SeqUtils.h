#pragma once

// Helpers of the console's recorded operations and command frames over its 8-bit device text (Windows-1250,
// one character per byte). StdUtils.h holds the other half; where both units offer a routine the two differ
// only in the messages of their failures. The recorded operations themselves are SeqUtils.Sequences.h, the
// form-description text of a control SeqUtils.FormText.h.

#include "Common.Conversions.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

class QIODevice;

// ---- tokens and separators ----

// Takes the next token of the text given before: the text up to the first Separator, which is consumed;
// without a Separator (or with an empty one) the whole rest, which empties the buffer. The buffer is not
// NextToken's: the two tokenizers can take two answers apart side by side.
QByteArray ExtractToken(const QByteArray &Separator);
QByteArray ExtractToken(const QByteArray &Text, const QByteArray &Separator);

// Separator put into packet numbers; none (0) by default. The operations window and the document editors set
// "." while they build packets and reset it afterwards (TPacketDecimalScope).
extern char PacketDecimalSeparator;

class TPacketDecimalScope {
public:
    explicit TPacketDecimalScope(char Separator = '.') { PacketDecimalSeparator = Separator; }
    ~TPacketDecimalScope() { PacketDecimalSeparator = 0; }
    TPacketDecimalScope(const TPacketDecimalScope &) = delete;
    TPacketDecimalScope &operator=(const TPacketDecimalScope &) = delete;
};

// Number text for a packet: every "," and every local decimal separator becomes the packet separator ("."
// while none is set), since the device reads "." only.
QByteArray ToPacketDecimal(const QByteArray &Text);
// Amount in ten-thousandths: blanks trimmed, trailing non-digits dropped, the first "." or "," read as the
// decimal separator in every locale; 0 for a text that is not a number.
int64_t TextToAmount(const QByteArray &Text);
// Whether the two number texts (the first "." of each read as the decimal separator) are equal numbers; false
// when either is not a number.
bool SameNumber(const QByteArray &A, const QByteArray &B);
// Tax-rate field of a packet: a single blank, "Z" or "ZW" give Exempt, an empty value gives Empty, anything
// else its trimmed upper-case form.
QByteArray TaxRateField(const QByteArray &Value, const QByteArray &Exempt, const QByteArray &Empty);

// ---- hexadecimal ----

// Value 0..15 of a hexadecimal digit; raises EConvertError "Invalid hex char(#" + code + ")".
int HexDigitValue(char C);
// 32-bit value of the digits (more than eight keep the low 32 bits); the empty text gives 0. Raises
// EConvertError "Invalid hex string(" + Text + ")".
int32_t HexToInt(const QByteArray &Text);
// Upper-case digit of 0..15; raises EConvertError "Invalid ByteToHex conversion" for 16 or more.
char NibbleToHexDigit(int Value);
QByteArray StrToHexDigits(const QByteArray &Text);
// Pairs of digits to bytes (odd last digit ignored); raises EConvertError "Invalid hex string(" + Text + ")".
QByteArray HexDigitsToStr(const QByteArray &Text);

// ---- printable form ----

// Blank to "z" as they are, the control bytes of the short name table by name ("<ESC>", "<CR>", 09 as
// "<WCK>"), every other byte as "<#$hh>". The form of the link traffic and of the ".opr" files.
QByteArray EscapeControlChars(const QByteArray &Text);
// The reverse; a tag with bad digits vanishes, "<#$>" gives NUL, a tag without ">" removes the rest.
QByteArray UnescapeControlChars(const QByteArray &Text);

// ---- checksums ----

// FF XOR every byte of the text.
unsigned char XorChecksum(const QByteArray &Text);
// XorChecksum as two upper-case hexadecimal digits.
QByteArray PacketChecksumHex(const QByteArray &Text);

// ---- lists, streams, fields ----

// Limit -1: the number of lines (0 without a list); else the smaller of lines and limit, or with Force the
// limit itself.
int LimitedLineCount(const QStringList *Lines, int Limit, bool Force);
QString LineAt(int Index, const QStringList *Lines, const QString &Default);
// The text after Key (found ignoring case) up to the first Terminator or the end; empty without the key.
QByteArray ExtractBetween(const QByteArray &Text, const QByteArray &Key, const QByteArray &Terminator);

// A 32-bit little-endian length and the bytes.
bool WriteStreamString(QIODevice &Stream, const QByteArray &Text);
// Reads what WriteStreamString wrote. False (stream left where it stopped) when the length or the bytes are
// missing, and for a negative length or one beyond the bytes the stream holds: a damaged file cannot make it
// allocate gigabytes.
bool ReadStreamString(QIODevice &Stream, QByteArray &Text);

// "a.b.c.d", each part a byte padded to three digits; a part that is missing or no number is 0.
QByteArray FormatIPAddress(const QByteArray &Text);
QByteArray PadNumber(int64_t Value, int Width);
// Removes the last two characters of a text longer than one character.
void CutLastTwoChars(QByteArray &Text);
