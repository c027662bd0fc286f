/*
 * Converts the 8-bit text of device answers and typed numbers between its forms: tokens, decimal
 * notation, hexadecimal, printable and recoded text. The rest kept for NextToken is the state held
 * between calls; the decimal functions also follow the default locale at the moment of the call.
 * Recoding rests on 128-entry columns with a common row order, the Windows-1250 byte less 80
 * hexadecimal, so a row found through one column can be read in another. Parsing failures are
 * either returned as false or raised as EConvertError, depending on the function.
 */
#include "StdUtils.h"

#include "ConsoleText.Shared.h"

#include <QLocale>
#include <array>

namespace {

// All callers of NextToken share this rest, so one answer should be taken apart to its end before
// the next is started.
TTokenBuffer NextTokenBuffer;

// Every byte 00 to 1F by its ASCII name (09 as "<WCK>"), then "@", which the device documentation calls RVI.
constexpr std::array<TConsoleControlName, 33> FullNames{{
    {'\x00', "<NUL>"}, {'\x01', "<SOH>"}, {'\x02', "<STX>"}, {'\x03', "<ETX>"}, {'\x04', "<EOT>"},
    {'\x05', "<ENQ>"}, {'\x06', "<ACK>"}, {'\x07', "<BEL>"}, {'\x08', "<BS>"},  {'\x09', "<WCK>"},
    {'\x0A', "<LF>"},  {'\x0B', "<VT>"},  {'\x0C', "<FF>"},  {'\x0D', "<CR>"},  {'\x0E', "<SO>"},
    {'\x0F', "<SI>"},  {'\x10', "<DLE>"}, {'\x11', "<DC1>"}, {'\x12', "<DC2>"}, {'\x13', "<DC3>"},
    {'\x14', "<DC4>"}, {'\x15', "<NAK>"}, {'\x16', "<SYN>"}, {'\x17', "<ETB>"}, {'\x18', "<CAN>"},
    {'\x19', "<EM>"},  {'\x1A', "<SUB>"}, {'\x1B', "<ESC>"}, {'\x1C', "<FS>"},  {'\x1D', "<GS>"},
    {'\x1E', "<RS>"},  {'\x1F', "<US>"},  {'@', "<RVI>"},
}};

// Windows-1250 bytes 80 to FF: the byte itself, Mazovia, ISO-8859-2 (the soft hyphen as a blank), CP852; a
// character the set lacks is a blank.
constexpr unsigned char MazoviaColumn[128] = {
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x98, 0x20, 0x20, 0xA0,
    0x20, 0x20, 0x20, 0x20, 0x20, 0xF9, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x9E, 0x20, 0x20, 0xA6,
    0xFF, 0x20, 0x20, 0x9C, 0x20, 0x8F, 0x20, 0x20, 0x20, 0x20, 0x20, 0xAE, 0xAA, 0x20, 0x20, 0xA1,
    0xF8, 0xF1, 0x20, 0x92, 0x20, 0xE6, 0x20, 0xFA, 0x20, 0x86, 0x20, 0xAF, 0x20, 0x20, 0x20, 0xA7,
    0x20, 0x20, 0x20, 0x20, 0x8E, 0x20, 0x95, 0x80, 0x20, 0x20, 0x90, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0xA5, 0x20, 0xA3, 0x20, 0x20, 0x99, 0x20, 0x20, 0x20, 0x20, 0x20, 0x9A, 0x20, 0x20, 0xE1,
    0x20, 0x20, 0x20, 0x20, 0x84, 0x20, 0x8D, 0x87, 0x20, 0x82, 0x91, 0x89, 0x20, 0x20, 0x8C, 0x20,
    0x20, 0xA4, 0x20, 0xA2, 0x93, 0x94, 0x20, 0xF6, 0x20, 0x20, 0x20, 0x20, 0x81, 0x20, 0x20, 0x20,
};

// The rows must stay in step with the other columns. An entry left out would shift all later rows
// and leave a zero at the end, without a compile error.
constexpr unsigned char Iso8859_2Column[128] = {
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xA9, 0x20, 0xA6, 0xAB, 0xAE, 0xAC,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xB9, 0x20, 0xB6, 0xBB, 0xBE, 0xBC,
    0xA0, 0xB7, 0xA2, 0xA3, 0xA4, 0xA1, 0x20, 0xA7, 0xA8, 0x20, 0xAA, 0x20, 0x20, 0x20, 0x20, 0xAF,
    0xB0, 0x20, 0xB2, 0xB3, 0xB4, 0x20, 0x20, 0x20, 0xB8, 0xB1, 0xBA, 0x20, 0xA5, 0xBD, 0xB5, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

constexpr unsigned char Cp852Column[128] = {
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE6, 0x20, 0x97, 0x9B, 0xA6, 0x8D,
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xE7, 0x20, 0x98, 0x9C, 0xA7, 0xAB,
    0xFF, 0xF3, 0xF4, 0x9D, 0xCF, 0xA4, 0x20, 0xF5, 0xF9, 0x20, 0xB8, 0xAE, 0xAA, 0xF0, 0x20, 0xBD,
    0xF8, 0x20, 0xF2, 0x88, 0xEF, 0x20, 0x20, 0x20, 0xF7, 0xA5, 0xAD, 0xAF, 0x95, 0xF1, 0x96, 0xBE,
    0xE8, 0xB5, 0xB6, 0xC6, 0x8E, 0x91, 0x8F, 0x80, 0xAC, 0x90, 0xA8, 0xD3, 0xB7, 0xD6, 0xD7, 0xD2,
    0xD1, 0xE3, 0xD5, 0xE0, 0xE2, 0x8A, 0x99, 0x9E, 0xFC, 0xDE, 0xE9, 0xEB, 0x9A, 0xED, 0xDD, 0xE1,
    0xEA, 0xA0, 0x83, 0xC7, 0x84, 0x92, 0x86, 0x87, 0x9F, 0x82, 0xA9, 0x89, 0xD8, 0xA1, 0x8C, 0xD4,
    0xD0, 0xE4, 0xE5, 0xA2, 0x93, 0x8B, 0x94, 0xF6, 0xFD, 0x85, 0xA3, 0xFB, 0x81, 0xEC, 0xEE, 0xFA,
};

// Text is taken by value, so the caller's array stays as it was; without a match it comes back
// unchanged.
QByteArray ReplaceFirst(QByteArray text, char from, char to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0)
        text[at] = to;
    return text;
}

} // namespace

QByteArray NextToken(const QByteArray &Separator)
{
    return NextTokenBuffer.Take(Separator);
}

QByteArray NextToken(const QByteArray &Text, const QByteArray &Separator)
{
    return NextTokenBuffer.Take(Text, Separator);
}

QChar LocalDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    // front() needs a non-empty string, hence the fallback to ".".
    return point.isEmpty() ? QChar('.') : point.front();
}

QByteArray DecimalToDot(const QByteArray &Text)
{
    return ReplaceFirst(Text, LocalDecimalSeparator().toLatin1(), '.');
}

QByteArray ToLocalDecimal(const QByteArray &Text)
{
    const char local = LocalDecimalSeparator().toLatin1();
    // The second replacement sees the result of the first. With a local "," the text "1.5" becomes
    // "1,5" and the comma is then replaced by itself; with a local "." the second step turns "1,5"
    // into "1.5".
    return ReplaceFirst(ReplaceFirst(Text, '.', local), ',', local);
}

int CountChar(char C, const QByteArray &Text)
{
    return static_cast<int>(Text.count(C));
}

QByteArray GroupThousands(int64_t Value)
{
    const QByteArray digits = QByteArray::number(static_cast<qlonglong>(Value));
    QByteArray result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype fromRight = digits.size() - i;
        // A blank goes in where a multiple of three characters remains, except at the start or
        // right after the sign: -1234 gives "-1 234", while -123 stays "-123" and does not become
        // "- 123".
        if (i > 0 && fromRight % 3 == 0 && digits[i - 1] != '-')
            result += ' ';
        result += digits[i];
    }
    return result;
}

bool TryHexToInt64(const QByteArray &Text, int64_t &Value)
{
    QByteArray digits = Text.toUpper();
    const bool negative = digits.startsWith('-');
    if (negative)
        digits.remove(0, 1);
    bool ok = !digits.isEmpty();
    uint64_t value = 0;
    uint64_t weight = 1;
    // Runs from the last digit with weight 1, growing sixteenfold each step. A bad character adds
    // nothing but still uses up its weight: "1G2" gives 256 + 2 = 258 and false. Past sixteen
    // digits the unsigned weight is 0, so only the low 64 bits count.
    for (qsizetype i = digits.size() - 1; i >= 0; --i, weight <<= 4) {
        const char c = digits[i];
        if (c >= '0' && c <= '9')
            value += static_cast<uint64_t>(c - '0') * weight;
        else if (c >= 'A' && c <= 'F')
            value += static_cast<uint64_t>(c - 'A' + 10) * weight;
        else
            ok = false; // a bad digit still takes its place
    }
    Value = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return ok;
}

int64_t HexToInt64(const QByteArray &Text)
{
    int64_t value = 0;
    // TryHexToInt64 fills in a value even when it fails; here that partial value is dropped in
    // favour of the exception.
    if (!TryHexToInt64(Text, value))
        throw EConvertError("Invalid hex string (" + QString::fromLatin1(Text) + ")");
    return value;
}

QByteArray StrToHex(const QByteArray &Text)
{
    return BytesToHexDigits(Text.constData(), Text.size());
}

QByteArray BytesToHex(const void *Buffer, int Length)
{
    return BytesToHexDigits(static_cast<const char *>(Buffer), Length);
}

QByteArray HexToStr(const QByteArray &Text)
{
    return HexPairsToBytes(Text, [](const QByteArray &pair) {
        throw EConvertError("Invalid hex string (" + QString::fromLatin1(pair) + ")");
    });
}

QByteArray StrToPrintable(const QByteArray &Text)
{
    // The link library's printable form is this one: the same names, the same "<#$hh>" tags.
    return TConverter::StrToPrintable(Text, false).toLatin1();
}

QByteArray PrintableToStr(const QByteArray &Text)
{
    return FromPrintable(Text, FullNames, [](const QByteArray &digits) {
        // HexToInt64 refuses an empty digit text, so "<#$>" raises here, where
        // UnescapeControlChars gets 0 for it. The cast keeps the low byte.
        return static_cast<unsigned char>(HexToInt64(digits));
    });
}

QByteArray TrimNUL(const QByteArray &Text)
{
    return TConverter::CharsToBytes(TConverter::TrimNUL(TConverter::CharsOf(Text)));
}

QByteArray PadStr(const QByteArray &Text, int Length, int Mode, char PadChar, bool Cut)
{
    QByteArray result = Text;
    while (result.size() < Length) {
        if (Mode == 1) {
            result.prepend(PadChar);
        } else if (Mode == 2) {
            // Grows by one character on each side. When that overshoots by one, the front
            // character is taken off again: "ab" padded with "*" to 5 goes "*ab*", "**ab**",
            // "*ab**".
            result.prepend(PadChar);
            result.append(PadChar);
            if (result.size() > Length)
                result.remove(0, 1);
        } else {
            result.append(PadChar);
        }
    }
    // The cut keeps the left part of the text whatever the mode; without Cut a longer text is
    // returned whole.
    if (Cut && result.size() > Length)
        result.truncate(Length);
    return result;
}

// Row must be 0 to 127, as the columns are indexed without a check; RecodeText meets this by
// passing bytes from 80 hexadecimal up, less 80.
unsigned char RecodeTableCell(int Row, int Column)
{
    switch (Column) {
    case rcMazovia:
        return MazoviaColumn[Row];
    case rcISO8859_2:
        return Iso8859_2Column[Row];
    case rcCP852:
        return Cp852Column[Row];
    // Windows-1250 needs no table, since the row number itself gives the byte. Any other column
    // number also ends here.
    default:
        return static_cast<unsigned char>(0x80 + Row);
    }
}

QByteArray RecodeText(const QByteArray &Text, int Source, int Target, bool Oem)
{
    // The inner call leaves Oem at false, so the recursion is one level deep. Source is then
    // applied to the bytes already converted to CP852, not to the original ones.
    QByteArray result = Oem ? RecodeText(Text, rcWindows1250, rcCP852) : Text;
    // Checked after the Oem step, so an unknown character set still returns the text with that
    // conversion done.
    if (Source < 0 || Source > 3 || Target < 0 || Target > 3)
        return result;
    for (char &c : result) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            continue;
        if (Source == rcWindows1250) {
            c = static_cast<char>(RecodeTableCell(b - 0x80, Target));
            continue;
        }
        // Searches the source column for the byte. The blanks that mark lacking characters are 20
        // and cannot match, as b is at least 80 here. The break makes the first matching row
        // count; without it a later row with the same byte would overwrite the result.
        for (int row = 0; row < 128; ++row)
            if (RecodeTableCell(row, Source) == b) {
                c = static_cast<char>(RecodeTableCell(row, Target));
                break;
            }
    }
    return result;
}
