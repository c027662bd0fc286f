#pragma once

#include "Common.Exception.h"

#include <QByteArray>
#include <QDateTime>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <cstdint>

// Raised by TConverter::StrToDateTime for a text that does not spell a date and time.
HALVOR_DECLARE_EXCEPTION(EInvalidDateTimeText, Exception);
// Conversion of a text to a number failed (bad hexadecimal or decimal digits).
HALVOR_DECLARE_EXCEPTION(EConvertError, Exception);
// Inflating zlib data failed, or the inflated data do not match their checksum.
HALVOR_DECLARE_EXCEPTION(EZDecompressionError, Exception);

extern QString rstrInvalidDateTimeText;
extern QString rstrInvalidHexString;
extern QString rstrInvalidUncompressedDataChecksum;

// A control character and the tag that stands for it in the printable form of device bytes.
struct TControlChar {
    char16_t Char;
    const char *Name;
};

// Searched in this order: the codes 0 to 31, then "@" (which the device documentation calls RVI).
inline constexpr std::array<TControlChar, 33> ControlChars{{
    {0, "<NUL>"},  {1, "<SOH>"},  {2, "<STX>"},  {3, "<ETX>"},  {4, "<EOT>"},  {5, "<ENQ>"},  {6, "<ACK>"},
    {7, "<BEL>"},  {8, "<BS>"},   {9, "<WCK>"},  {10, "<LF>"},  {11, "<VT>"},  {12, "<FF>"},  {13, "<CR>"},
    {14, "<SO>"},  {15, "<SI>"},  {16, "<DLE>"}, {17, "<DC1>"}, {18, "<DC2>"}, {19, "<DC3>"}, {20, "<DC4>"},
    {21, "<NAK>"}, {22, "<SYN>"}, {23, "<ETB>"}, {24, "<CAN>"}, {25, "<EM>"},  {26, "<SUB>"}, {27, "<ESC>"},
    {28, "<FS>"},  {29, "<GS>"},  {30, "<RS>"},  {31, "<US>"},  {64, "<RVI>"},
}};

// Stateless conversions used all over the program. Device data travel as byte strings (QByteArray, one byte
// per character); the program's own texts are QString. "Unknown date-time" is a null QDateTime.
class TConverter {
public:
    TConverter() = delete;

    // Text1 + Separator + Text2; an empty part is dropped together with the separator.
    static QString StrConcated(const QString &Text1, const QString &Text2, const QString &Separator);
    // Wraps Text into lines (joined by CR LF) that Canvas measures no wider than MaxWidth. A word wider than
    // MaxWidth by itself is cut between characters; each piece is a line of its own.
    static QString StrSplitted(const QString &Text, const QFontMetricsF &Canvas, double MaxWidth);

    // Inserts Sep before every third character from the end ("1234567" -> "1 234 567").
    static QString StrToStrSep(const QString &Str, QChar Sep);
    // Decimal form of Int grouped by StrToStrSep; a minus sign stays in front of the grouped digits.
    static QString IntToStrSep(int32_t Int, QChar Sep);

    // Hexadecimal text (optional leading "-", any letter case) of at most 32 bits; the digits form a 32-bit
    // two's-complement number ("FFFFFFFF" is -1). False for an empty text, a bad digit or more than 32 bits.
    static bool TryHexToInt(const QString &Hex, int64_t &Value);
    // As TryHexToInt; raises EConvertError for a text that is not hexadecimal.
    static int64_t HexToInt(const QString &Hex);

    // Every date-time read from a device, a file or a stream is built here: the date and the time as written,
    // bound to no time zone, so that no daylight-saving change can move or refuse it (2024-03-31 02:30 stays
    // 02:30 where that hour is skipped). An invalid date or time gives the unknown (null) date-time.
    static QDateTime DateTimeOf(const QDate &Date, const QTime &Time = QTime(0, 0));
    // "YYYY-MM-DD HH:NN:SS" or, with milliseconds, "YYYY-MM-DD HH:NN:SS,ZZZ". A null date-time gives an empty
    // text when UnknownDateTimeIfZero is set.
    static QString DateTimeToStr(const QDateTime &DateTime, bool WithMilliseconds,
                                 bool UnknownDateTimeIfZero);
    // Reads the two forms of DateTimeToStr; "" and "." give the unknown (null) date-time. Raises
    // EInvalidDateTimeText for anything else.
    static QDateTime StrToDateTime(const QString &Str);
    // Every ":" replaced by U+00B7, so the text can be part of a file name.
    static QString DateTimeStrToFileNameStr(const QString &DateTimeStr);

    // Printable form: blank to "z" as they are; control characters as their tags (or blanks when Masked);
    // every other character as "<#$" + two hex digits of its low byte + ">".
    static QString StrToPrintable(const QString &Text, bool Masked = false);
    static QString StrToPrintable(const QByteArray &Bytes, bool Masked = false);
    // Inverse of the printable form: tags and "<#$..>" tokens become their characters; a token with bad
    // digits vanishes, an unterminated token removes the rest of the text.
    static QString PrintableToStr(const QString &Text);

    // Program text to device bytes and back. Characters outside the Polish letters use the system's ANSI code
    // page (Windows-1250).
    static QByteArray WinToMazovia(const QString &Text);
    static QByteArray WinToCP852(const QString &Text);
    static QByteArray WinToISO8859_2(const QString &Text);
    static QString MazoviaToWin(const QByteArray &Text);
    static QString CP852ToWin(const QByteArray &Text);
    static QString ISO8859_2ToWin(const QByteArray &Text);

    // The system's ANSI code page (Windows-1250): text to bytes (a character it lacks gives "?") and back.
    static QByteArray StrToAnsi(const QString &Text);
    static QString AnsiToStr(const QByteArray &Bytes);

    // One byte per character: the low byte of each character.
    static QByteArray CharsToBytes(const QString &Chars);
    static QByteArray AnsiCharsToBytes(const QByteArray &Chars);
    // Characters of Len bytes from Offset (a negative Offset counts as 0, a negative Len takes the rest),
    // each character the code of its byte; blanks removed at the start and/or the end when asked.
    static QString CharsOf(const QByteArray &Bytes, int Offset = 0, int Len = -1,
                           bool WithoutLeadingSpaces = false, bool WithoutTrailingSpaces = false);
    static QByteArray AnsiCharsOf(const QByteArray &Bytes, int Offset = 0, int Len = -1,
                                  bool WithoutLeadingSpaces = false, bool WithoutTrailingSpaces = false);
    static QString LeadingSpacesOf(const QString &Text);
    static QString TrailingSpacesOf(const QString &Text);
    // The text up to its first NUL character.
    static QString GetToNUL(const QString &s);
    // The text without the NUL characters at its end and its start.
    static QString TrimNUL(const QString &s);

    // Makes s one harmless file-name component: control characters (C0, DEL and C1), '"', '<', '>', '|', '/',
    // '\' and ':' are replaced by Replacement (which may be empty or longer); a result that is empty or only
    // dots becomes
    // "_".
    static QString ReplaceInvalidPathChars(const QString &s, const QString &Replacement);

    static QByteArray DataToBytes(const void *Data, int SizeInBytes);

    // Base64 of RFC 4648 (standard alphabet, padding, no line breaks).
    static QByteArray Base64BytesToBytes(const QByteArray &Base64);
    static QByteArray BytesToBase64Bytes(const QByteArray &Bytes);
    // The same over byte strings held as QString (one byte per character).
    static QByteArray Base64StrToBytes(const QString &Base64);
    static QString BytesToBase64Str(const QByteArray &Bytes);
    static QString DataToBase64Str(const void *Data, int SizeInBytes);
    static QString Base64StrToStr(const QString &Base64);
    static QString StrToBase64Str(const QString &Str);
    // "-" -> "+" and "_" -> "/"; nothing else changes, no padding is added.
    static QByteArray Base64URLToBase64(const QByteArray &Base64URL);

    // With CheckAdler32, CompressedData is a whole zlib stream; its inflated bytes are checked against the
    // big-endian Adler-32 in the last four bytes (a mismatch raises, empties the result or is ignored, as the
    // flags say). Without it, CompressedData is a zlib stream without its two header bytes and is not
    // checked. A broken stream raises EZDecompressionError.
    static QByteArray ZDecompress(const QByteArray &CompressedData, bool CheckAdler32, bool RaiseOnError,
                                  bool ResetOnError);
};
