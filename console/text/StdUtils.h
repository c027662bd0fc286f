#pragma once

// Text helpers of the console's frames over its 8-bit device text (Windows-1250, one character per byte):
// answer tokens, decimal separators, hexadecimal forms, the printable form of control bytes, field padding
// and the recoding between Windows-1250 and the device code pages.

#include "Common.Conversions.h"

#include <QByteArray>
#include <QChar>
#include <cstdint>

// ---- tokens and separators ----

// Takes the next token of the text given before (the rest of an answer): the text up to the first Separator,
// which is consumed; without a Separator (or with an empty one) the whole rest, which empties the buffer.
QByteArray NextToken(const QByteArray &Separator);
// Stores Text as the new rest first, dropping what was left of the previous text.
QByteArray NextToken(const QByteArray &Text, const QByteArray &Separator);

// The locale's decimal separator (the one people type in edits).
QChar LocalDecimalSeparator();
// The first local decimal separator replaced by ".".
QByteArray DecimalToDot(const QByteArray &Text);
// The first "." and then the first "," replaced by the local decimal separator.
QByteArray ToLocalDecimal(const QByteArray &Text);

int CountChar(char C, const QByteArray &Text);
// Digits grouped in threes from the right with a blank: 1234 -> "1 234".
QByteArray GroupThousands(int64_t Value);

// ---- hexadecimal ----

// Text of hexadecimal digits (any case, an optional leading "-") to a 64-bit value. False for an empty text
// or a character that is not a digit; Value then holds what the valid digits give.
bool TryHexToInt64(const QByteArray &Text, int64_t &Value);
// As TryHexToInt64; raises EConvertError "Invalid hex string (" + Text + ")".
int64_t HexToInt64(const QByteArray &Text);
// Every byte as two upper-case hexadecimal digits.
QByteArray StrToHex(const QByteArray &Text);
QByteArray BytesToHex(const void *Buffer, int Length);
// Pairs of hexadecimal digits to bytes; an odd last digit is ignored. Raises EConvertError
// "Invalid hex string (" + pair + ")" for a bad pair.
QByteArray HexToStr(const QByteArray &Text);

// ---- printable form ----

// Blank to "z" as they are, bytes 00 to 1F by their names ("<NUL>" ... "<US>", 09 as "<WCK>"), every other
// byte as "<#$hh>".
QByteArray StrToPrintable(const QByteArray &Text);
// The reverse: names (and "<RVI>" for "@") back to their bytes, then the "<#$hh>" tags from the left; a tag
// with bad digits vanishes, one without ">" removes the rest of the text.
QByteArray PrintableToStr(const QByteArray &Text);
// NUL bytes removed at the end, then at the start.
QByteArray TrimNUL(const QByteArray &Text);

// ---- padding ----

// Pads Text with PadChar to Length: Mode 1 on the left, Mode 2 on both sides (an odd difference puts the
// extra character on the right), any other mode on the right; with Cut a longer text is cut to Length.
QByteArray PadStr(const QByteArray &Text, int Length, int Mode, char PadChar, bool Cut);

// ---- code pages ----

// Character sets of the recoding table: 0 Windows-1250, 1 Mazovia, 2 ISO-8859-2, 3 CP852.
enum TRecodeColumn { rcWindows1250 = 0, rcMazovia = 1, rcISO8859_2 = 2, rcCP852 = 3 };

// Recodes the bytes 80 to FF of Text from the Source character set to the Target one; bytes below 80 stay.
// From Windows-1250 a byte indexes the table directly; from another set the first row whose Source column
// holds the byte decides, and a byte no row holds stays. A character the target lacks becomes a blank. With
// Oem the text first goes from Windows-1250 to the system's OEM code page (CP852).
QByteArray RecodeText(const QByteArray &Text, int Source, int Target, bool Oem = false);
// The table cell: the byte of the Windows-1250 byte 80 + Row in the given Column.
unsigned char RecodeTableCell(int Row, int Column);
