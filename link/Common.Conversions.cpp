/*
 * Converts between program text, device bytes, numbers, dates and compressed data. Text goes to
 * bytes in two ways that must not be mixed up: the code page functions translate characters
 * through tables, while CharsToBytes and CharsOf carry raw bytes as characters of the same code,
 * which the Base64 functions build on. The Mazovia and CP852 functions share one pair of
 * table-driven routines, and the ISO-8859-2 functions go through Windows-1250 first. Bad input is
 * handled differently from function to function: some throw, some return an empty value and some
 * substitute a character.
 */
#include "Common.Conversions.h"

#include "Cryptography.Adler32.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <zlib.h>

QString rstrInvalidDateTimeText =
    QStringLiteral("Nie powiodła się konwersja tekstu \"%s\" do daty i czasu w formacie %s.");
QString rstrInvalidHexString = QStringLiteral("Nieprawidłowa wartość heksadecymalna (%s).");
QString rstrInvalidUncompressedDataChecksum = QStringLiteral("Błąd sumy kontrolnej rozpakowanych danych.");

namespace {

// Fills the "%s" placeholders of a message in order.
QString FormatMessage(QString message, std::initializer_list<QString> args)
{
    qsizetype from = 0;
    for (const QString &arg : args) {
        qsizetype at = message.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        message.replace(at, 2, arg);
        // The search resumes behind the inserted argument, so a "%s" inside an argument is not
        // taken for the next placeholder. Placeholders without an argument stay in the text, and
        // surplus arguments are dropped.
        from = at + arg.size();
    }
    return message;
}

// Windows-1250, bytes 0x80 to 0xFF. The five bytes the code page leaves undefined map to the code of the same
// value, as Windows itself does, so that they survive a round trip.
constexpr char16_t Cp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Works on one UTF-16 unit and gives '?' for a code outside Windows-1250, so a character stored as
// a surrogate pair becomes two question marks.
char AnsiByteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return static_cast<char>(u);
    // The reverse map is derived from Cp1250High once, on first use, so both directions follow the
    // same table.
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 128; ++i)
            map.insert(Cp1250High[i], static_cast<char>(0x80 + i));
        return map;
    }();
    return bytes.value(u, '?');
}

QChar AnsiCharOf(char b)
{
    const auto u = static_cast<unsigned char>(b);
    return u < 0x80 ? QChar(u) : QChar(Cp1250High[u - 0x80]);
}

// The Polish letters in the order of the device tables: ą ć ę ł ń ó ś ż ź Ą Ć Ę Ł Ń Ó Ś Ż Ź.
constexpr char16_t PolishLetters[18] = {0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3,
                                        0x015B, 0x017C, 0x017A, 0x0104, 0x0106, 0x0118,
                                        0x0141, 0x0143, 0x00D3, 0x015A, 0x017B, 0x0179};

// Entry k of one array belongs to entry k of the other. The order of the entries matters, because
// DecodeWith leaves out the last one.
struct TCodePageTable {
    char16_t STRChars[20];
    unsigned char PRNBytes[20];
};

// Program text to device bytes: the 18 letters, then DOT ABOVE and L WITH ACUTE. Device bytes back to text
// use the first 18 pairs and 0xFF (DOT ABOVE).
constexpr TCodePageTable MakeTable(const unsigned char (&letterBytes)[18])
{
    TCodePageTable t{};
    for (int i = 0; i < 18; ++i) {
        t.STRChars[i] = PolishLetters[i];
        t.PRNBytes[i] = letterBytes[i];
    }
    t.STRChars[18] = 0x02D9;
    t.PRNBytes[18] = 0xFF;
    t.STRChars[19] = 0x0139;
    t.PRNBytes[19] = 0xC5;
    return t;
}

// Both letter arrays must follow the order of PolishLetters, where ż comes before ź; the Windows
// and ISO arrays further down have ź first.
constexpr unsigned char MazoviaLetters[18] = {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA7, 0xA6,
                                              0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA1, 0xA0};
constexpr unsigned char CP852Letters[18] = {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xBE, 0xAB,
                                            0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0xBD, 0x8D};

constexpr TCodePageTable WinToMazoviaTable = MakeTable(MazoviaLetters);
constexpr TCodePageTable WinToCP852Table = MakeTable(CP852Letters);

// ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż in Windows-1250 and in ISO-8859-2.
constexpr unsigned char WIN_PL_CHARS[18] = {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF,
                                            0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF};
// Paired by index with WIN_PL_CHARS only, so a change of order in one needs the same change in the
// other.
constexpr unsigned char ISO_PL_CHARS[18] = {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF,
                                            0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF};

struct TByteMap {
    unsigned char map[256];
};

// Starts from the identity map and then overrides the 18 letters, so other bytes pass through
// unchanged. From Windows to ISO, ą goes from 0xB9 to 0xB1, while ć stays 0xE6.
constexpr TByteMap MakeByteMap(const unsigned char (&from)[18], const unsigned char (&to)[18])
{
    TByteMap m{};
    for (int i = 0; i < 256; ++i)
        m.map[i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 18; ++i)
        m.map[from[i]] = to[i];
    return m;
}

constexpr TByteMap WinToIsoMap = MakeByteMap(WIN_PL_CHARS, ISO_PL_CHARS);
constexpr TByteMap IsoToWinMap = MakeByteMap(ISO_PL_CHARS, WIN_PL_CHARS);

// Writes one byte per UTF-16 unit. The table is tried first, so ą becomes 0x86 in Mazovia; what it
// lacks falls back to the Windows-1250 byte, as € to 0x80, or to '?'.
QByteArray EncodeWith(const TCodePageTable &table, const QString &text)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char b = 0;
        bool found = false;
        for (int k = 0; k < 20; ++k) {
            if (table.STRChars[k] == u) {
                b = static_cast<char>(table.PRNBytes[k]);
                found = true;
                break;
            }
        }
        result[i] = found ? b : AnsiByteOf(text[i]);
    }
    return result;
}

// Stops before the last pair, so this is not a full inverse of EncodeWith: L WITH ACUTE is written
// as 0xC5, but 0xC5 is read back as U+00C5. A byte without an entry becomes the character of the
// same code.
QString DecodeWith(const TCodePageTable &table, const QByteArray &bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t u = b;
        for (int k = 0; k < 19; ++k) {
            if (table.PRNBytes[k] == b) {
                u = table.STRChars[k];
                break;
            }
        }
        result[i] = QChar(u);
    }
    return result;
}

// Accepts ASCII digits only and rejects an empty view. StrToDateTime relies on this, because toInt
// alone would also take a sign such as in "+1".
bool AllDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString Spaces(qsizetype n)
{
    return QString(n, QLatin1Char(' '));
}

// Inflates a zlib stream without letting zlib judge its check value; the caller decides about that.
QByteArray Inflate(const QByteArray &stream)
{
    z_stream z{};
    int rc = inflateInit(&z);
    if (rc != Z_OK)
        throw EZDecompressionError(QString::fromLatin1(zError(rc)));
    // Must follow inflateInit, which sets up the state this changes. The four trailer bytes still
    // have to be present, but their value is not compared.
    inflateValidate(&z, 0);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    QByteArray out;
    char chunk[16384];
    // Each round empties the output buffer, so the size of the result need not be known
    // beforehand. Z_OK means the stream has not ended yet; bytes behind its end are ignored.
    do {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            // Z_BUF_ERROR here means the input ended before the stream did.
            QString message = QString::fromLatin1(z.msg ? z.msg : zError(rc));
            inflateEnd(&z);
            throw EZDecompressionError(message);
        }
        out.append(chunk, static_cast<qsizetype>(sizeof(chunk) - z.avail_out));
    } while (rc != Z_STREAM_END);
    inflateEnd(&z);
    return out;
}

} // namespace

// The separator appears only between two non-empty texts, so a chain of calls leaves none at
// either end.
QString TConverter::StrConcated(const QString &Text1, const QString &Text2, const QString &Separator)
{
    if (Text2.isEmpty())
        return Text1;
    if (Text1.isEmpty())
        return Text2;
    return Text1 + Separator + Text2;
}

// Text that fits is returned untouched, its line breaks included; otherwise words are packed
// greedily into lines joined by CR LF. With characters 10 wide and a limit of 50, "ab cde
// fghijklm" gives "ab", "cde", "fghij" and "klm": "ab cde" would need 60, and the last word is cut
// after five characters.
QString TConverter::StrSplitted(const QString &Text, const QFontMetricsF &Canvas, double MaxWidth)
{
    if (Canvas.horizontalAdvance(Text) <= MaxWidth)
        return Text;

    // Words: cut at every blank; a line break (CR LF, CR or LF) separates words as a blank does.
    QStringList words;
    {
        QString word;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            const QChar c = Text[i];
            if (c == u' ' || c == u'\r' || c == u'\n') {
                // Two blanks in a row produce an empty word, which keeps the double blank within a
                // line; at the start of a line it adds nothing.
                words.append(word);
                word.clear();
                if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
                    ++i;
            } else {
                word.append(c);
            }
        }
        words.append(word);
    }

    QStringList lines;
    QString line;
    for (const QString &word : words) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (Canvas.horizontalAdvance(joined) <= MaxWidth) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        line = word;
        if (Canvas.horizontalAdvance(word) <= MaxWidth)
            continue;
        // The word alone is too wide: cut it between characters (never inside a surrogate pair or a letter
        // with its combining marks) into pieces that fit; a piece holds at least one character.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
        qsizetype start = 0;  // first character of the piece being built
        qsizetype fitEnd = 0; // end of the longest run from start that fits
        // The finder returns -1 past the end of the word, which ends the loop. Between start and
        // fitEnd lies the run known to fit, and at is the boundary being tried.
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
            if (Canvas.horizontalAdvance(word.mid(start, at - start)) <= MaxWidth) {
                fitEnd = at;
                continue;
            }
            if (fitEnd > start) {
                lines.append(word.mid(start, fitEnd - start));
                start = fitEnd;
                // The character that did not fit the finished piece is measured again as the start
                // of the next one.
                if (Canvas.horizontalAdvance(word.mid(start, at - start)) <= MaxWidth) {
                    fitEnd = at;
                    continue;
                }
            }
            // A single character wider than the limit: a line of its own.
            lines.append(word.mid(start, at - start));
            start = fitEnd = at;
        }
        if (start < word.size())
            lines.append(word.mid(start));
        // The last piece of a cut word is already in the list, so the next word begins a new line
        // even if it would have fitted beside it.
        line.clear();
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(QStringLiteral("\r\n"));
}

// Counts groups from the right, so "1234567" with a blank becomes "1 234 567". The characters are
// not checked; a minus sign would count as a digit, which is why IntToStrSep removes it first.
QString TConverter::StrToStrSep(const QString &Str, QChar Sep)
{
    QString result;
    result.reserve(Str.size() + Str.size() / 3);
    for (qsizetype i = 0; i < Str.size(); ++i) {
        const qsizetype fromEnd = Str.size() - i;
        if (i > 0 && fromEnd % 3 == 0)
            result.append(Sep);
        result.append(Str[i]);
    }
    return result;
}

QString TConverter::IntToStrSep(int32_t Int, QChar Sep)
{
    // Widened before negating, because the negative of -2147483648 does not fit into 32 bits.
    if (Int < 0)
        return QLatin1Char('-') + StrToStrSep(QString::number(-static_cast<int64_t>(Int)), Sep);
    return StrToStrSep(QString::number(Int), Sep);
}

// Reads up to 32 bits as a signed number, so "FFFFFFFF" gives -1, and a leading minus then negates
// that to 1. Leading zeros may exceed eight digits. After a failure Value still holds what the
// usable digits gave: "1G2" returns false with 0x102, while an empty text or a lone "-" leaves 0.
bool TConverter::TryHexToInt(const QString &Hex, int64_t &Value)
{
    Value = 0;
    QString text = Hex.toUpper();
    int64_t sign = 1;
    if (text.startsWith(QLatin1Char('-'))) {
        sign = -1;
        text.remove(0, 1);
    }
    if (text.isEmpty())
        return false;
    bool ok = true;
    uint64_t digits = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        uint64_t d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else {
            ok = false;
            continue;
        }
        const qsizetype place = text.size() - 1 - i;
        if (d != 0 && place >= 8) {
            ok = false; // more than 32 bits
            continue;
        }
        if (d != 0)
            digits |= d << (4 * place);
    }
    // The cast to int32_t applies the sign bit before the result is widened. The product needs 64
    // bits, since "-80000000" gives +2147483648.
    Value = sign * static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(digits)));
    return ok;
}

int64_t TConverter::HexToInt(const QString &Hex)
{
    int64_t value;
    if (!TryHexToInt(Hex, value))
        throw EConvertError(FormatMessage(rstrInvalidHexString, {Hex}));
    return value;
}

// Either part being invalid gives an invalid QDateTime. UTC keeps the clock time as given, with no
// daylight saving gaps or shifts.
QDateTime TConverter::DateTimeOf(const QDate &Date, const QTime &Time)
{
    if (!Date.isValid() || !Time.isValid())
        return QDateTime();
    return QDateTime(Date, Time, Qt::UTC);
}

// With UnknownDateTimeIfZero an invalid or zero value gives an empty string, which StrToDateTime
// reads back as an invalid one. Without it, both are written as 1899-12-30 00:00:00.
QString TConverter::DateTimeToStr(const QDateTime &DateTime, bool WithMilliseconds,
                                  bool UnknownDateTimeIfZero)
{
    // The unknown date-time is day zero of the calendar the device texts count from, 1899-12-30 00:00. Date
    // and time are compared and written as they stand, in whatever zone the value carries.
    const QDate zeroDate(1899, 12, 30);
    const bool zero =
        !DateTime.isValid() || (DateTime.date() == zeroDate && DateTime.time().msecsSinceStartOfDay() == 0);
    if (zero && UnknownDateTimeIfZero)
        return QString();
    const QDate date = DateTime.isValid() ? DateTime.date() : zeroDate;
    const QTime time = DateTime.isValid() ? DateTime.time() : QTime(0, 0);
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time.toString(WithMilliseconds ? QStringLiteral("HH:mm:ss,zzz") : QStringLiteral("HH:mm:ss"));
}

// Empty text and "." mean an unknown time and do not throw. Otherwise the length selects the form:
// 19 characters without milliseconds, 23 with them. Fields are read at fixed positions, and the
// characters between them are not compared.
QDateTime TConverter::StrToDateTime(const QString &Str)
{
    if (Str.isEmpty() || Str == QLatin1String("."))
        return QDateTime();
    const bool withMs = Str.size() == 23;
    if (withMs || Str.size() == 19) {
        auto field = [&Str](int from, int len, int &out) {
            const QStringView v = QStringView(Str).mid(from, len);
            if (!AllDigits(v))
                return false;
            out = v.toInt();
            return true;
        };
        int y, mo, d, h, mi, s, ms = 0;
        if (field(0, 4, y) && field(5, 2, mo) && field(8, 2, d) && field(11, 2, h) && field(14, 2, mi) &&
            field(17, 2, s) && (!withMs || field(20, 3, ms))) {
            const QDate date(y, mo, d);
            // Digits alone are not enough: "2023-02-30 10:00:00" passes the field checks but has
            // no valid date, so it falls through to the exception.
            if (date.isValid() && QTime::isValid(h, mi, s, ms))
                return DateTimeOf(date, QTime(h, mi, s, ms));
        }
    }
    // Text of a length other than 19 is reported against the format with milliseconds.
    // StrToPrintable makes control characters in the bad text visible in the message.
    const QString format =
        Str.size() == 19 ? QStringLiteral("YYYY-MM-DD HH:NN:SS") : QStringLiteral("YYYY-MM-DD HH:NN:SS,ZZZ");
    throw EInvalidDateTimeText(FormatMessage(rstrInvalidDateTimeText, {StrToPrintable(Str, false), format}));
}

QString TConverter::DateTimeStrToFileNameStr(const QString &DateTimeStr)
{
    QString result = DateTimeStr;
    // A colon is not allowed in Windows file names; the middle dot keeps the text readable and of
    // the same length.
    result.replace(QLatin1Char(':'), QChar(0x00B7));
    return result;
}

namespace {

// The accessor lets text and byte arrays share this loop. Codes 32 to 122 are copied, so "{", code
// 123, already becomes "<#$7B>". Masking affects control characters only, giving one blank each
// instead of a name.
template <typename CodeAt> QString Printable(qsizetype size, bool masked, CodeAt codeAt)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(size * 2);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = codeAt(i);
        if (c >= 32 && c <= 122) {
            result.append(QChar(c));
        } else if (c < 32) {
            if (masked)
                result.append(QLatin1Char(' '));
            else
                result.append(QLatin1String(ControlChars[c].Name));
        } else {
            result.append(QLatin1String("<#$"));
            result.append(QLatin1Char(Hex[(c >> 4) & 0xF]));
            result.append(QLatin1Char(Hex[c & 0xF]));
            result.append(QLatin1Char('>'));
        }
    }
    return result;
}

} // namespace

QString TConverter::StrToPrintable(const QString &Text, bool Masked)
{
    return Printable(Text.size(), Masked, [&Text](qsizetype i) { return Text[i].unicode(); });
}

QString TConverter::StrToPrintable(const QByteArray &Bytes, bool Masked)
{
    return Printable(Bytes.size(), Masked, [&Bytes](qsizetype i) {
        return static_cast<char16_t>(static_cast<unsigned char>(Bytes[i]));
    });
}

// Undoes Printable in two passes, first the named tags and then the hexadecimal tokens. A token
// with invalid digits is removed, and one without its ">" cuts off the rest of the text.
QString TConverter::PrintableToStr(const QString &Text)
{
    QString result = Text;
    // A replacement inserts a control character or "@", which no tag contains, so one pass per tag finds
    // every occurrence.
    for (const TControlChar &cc : ControlChars)
        result.replace(QLatin1String(cc.Name), QString(QChar(cc.Char)));

    const QLatin1String Token("<#$");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = result.indexOf(Token, from);
        if (at < 0)
            break;
        const qsizetype close = result.indexOf(QLatin1Char('>'), at + Token.size());
        if (close < 0) {
            result.truncate(at);
            break;
        }
        int64_t value;
        if (TryHexToInt(result.mid(at + Token.size(), close - at - Token.size()), value))
            result.replace(at, close - at + 1, QChar(static_cast<char16_t>(value & 0xFFFF)));
        else
            result.remove(at, close - at + 1);
        // What the token left behind may complete a new token with up to two characters before it; nothing
        // earlier can change, so the search resumes there instead of at the start.
        from = at >= 2 ? at - 2 : 0;
    }
    return result;
}

QByteArray TConverter::WinToMazovia(const QString &Text)
{
    return EncodeWith(WinToMazoviaTable, Text);
}

QByteArray TConverter::WinToCP852(const QString &Text)
{
    return EncodeWith(WinToCP852Table, Text);
}

// Goes through Windows-1250, so a character unknown there is already '?' before the map is
// applied. The map then moves only the Polish letters whose codes differ between the two pages.
QByteArray TConverter::WinToISO8859_2(const QString &Text)
{
    QByteArray bytes = StrToAnsi(Text);
    for (char &b : bytes)
        b = static_cast<char>(WinToIsoMap.map[static_cast<unsigned char>(b)]);
    return bytes;
}

QString TConverter::MazoviaToWin(const QByteArray &Text)
{
    return DecodeWith(WinToMazoviaTable, Text);
}

QString TConverter::CP852ToWin(const QByteArray &Text)
{
    return DecodeWith(WinToCP852Table, Text);
}

// Takes the steps of WinToISO8859_2 in reverse: the bytes are first moved to their Windows-1250
// codes and then read as text.
QString TConverter::ISO8859_2ToWin(const QByteArray &Text)
{
    QByteArray bytes = Text;
    for (char &b : bytes)
        b = static_cast<char>(IsoToWinMap.map[static_cast<unsigned char>(b)]);
    return AnsiToStr(bytes);
}

QByteArray TConverter::StrToAnsi(const QString &Text)
{
    QByteArray result(Text.size(), Qt::Uninitialized);
    char *out = result.data(); // written through once: no shared-copy check per character
    for (qsizetype i = 0; i < Text.size(); ++i)
        out[i] = AnsiByteOf(Text[i]);
    return result;
}

QString TConverter::AnsiToStr(const QByteArray &Bytes)
{
    QString result(Bytes.size(), Qt::Uninitialized);
    QChar *out = result.data(); // written through once: no shared-copy check per character
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        out[i] = AnsiCharOf(Bytes[i]);
    return result;
}

// Keeps the low byte of each character without a code page: ą, U+0105, gives 0x05 here but 0xB9 in
// StrToAnsi. Meant for characters up to 0xFF, where CharsOf is the exact reverse.
QByteArray TConverter::CharsToBytes(const QString &Chars)
{
    QByteArray result(Chars.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Chars.size(); ++i)
        result[i] = static_cast<char>(Chars[i].unicode() & 0xFF);
    return result;
}

QByteArray TConverter::AnsiCharsToBytes(const QByteArray &Chars)
{
    return Chars;
}

// Latin-1 gives each byte the character of the same code, so binary content survives in a QString.
// For readable Windows-1250 text, AnsiToStr is the one that translates.
QString TConverter::CharsOf(const QByteArray &Bytes, int Offset, int Len, bool WithoutLeadingSpaces,
                            bool WithoutTrailingSpaces)
{
    return QString::fromLatin1(AnsiCharsOf(Bytes, Offset, Len, WithoutLeadingSpaces, WithoutTrailingSpaces));
}

QByteArray TConverter::AnsiCharsOf(const QByteArray &Bytes, int Offset, int Len, bool WithoutLeadingSpaces,
                                   bool WithoutTrailingSpaces)
{
    // Offset and length are clamped instead of rejected: from 10 bytes, offset 8 with length 5
    // gives the last two, and an offset past the end gives none. A negative length means up to the
    // end.
    const qsizetype from = Offset < 0 ? 0 : qMin<qsizetype>(Offset, Bytes.size());
    const qsizetype rest = Bytes.size() - from;
    const qsizetype len = Len < 0 ? rest : qMin<qsizetype>(Len, rest);
    qsizetype b = from;
    qsizetype e = from + len;
    // Only blanks inside the chosen range are trimmed. The b < e and e > b tests stop an all-blank
    // range at empty.
    if (WithoutLeadingSpaces)
        while (b < e && Bytes[b] == ' ')
            ++b;
    if (WithoutTrailingSpaces)
        while (e > b && Bytes[e - 1] == ' ')
            --e;
    return Bytes.mid(b, e - b);
}

// A text of blanks only is returned whole here and by TrailingSpacesOf, so joining both results
// around a trimmed text would double them.
QString TConverter::LeadingSpacesOf(const QString &Text)
{
    qsizetype n = 0;
    while (n < Text.size() && Text[n] == u' ')
        ++n;
    return Spaces(n);
}

QString TConverter::TrailingSpacesOf(const QString &Text)
{
    qsizetype n = 0;
    while (n < Text.size() && Text[Text.size() - 1 - n] == u' ')
        ++n;
    return Spaces(n);
}

QString TConverter::GetToNUL(const QString &s)
{
    const qsizetype at = s.indexOf(QChar(0));
    return at < 0 ? s : s.left(at);
}

// Removes NULs at both ends and keeps those between other characters, unlike GetToNUL, which cuts
// at the first one. The end is trimmed first, so a text of NULs only comes out empty.
QString TConverter::TrimNUL(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (e > b && s[e - 1] == QChar(0))
        --e;
    while (b < e && s[b] == QChar(0))
        ++b;
    return s.mid(b, e - b);
}

QString TConverter::ReplaceInvalidPathChars(const QString &s, const QString &Replacement)
{
    auto invalid = [](QChar c) {
        // Every control character, DEL and the C1 codes included: none belongs in a file name.
        return c.category() == QChar::Other_Control || c == u'"' || c == u'<' || c == u'>' || c == u'|' ||
               c == u'/' || c == u'\\' || c == u':';
    };
    QString result;
    result.reserve(s.size());
    for (QChar c : s) {
        if (invalid(c))
            result.append(Replacement);
        else
            result.append(c);
    }
    // Checked on the result, not on the input, so a name emptied by an empty replacement also
    // becomes "_".
    bool onlyDots = true;
    for (QChar c : result)
        if (c != u'.') {
            onlyDots = false;
            break;
        }
    // Empty, "." and ".." (and any other run of dots) would name no file or step out of the folder.
    if (onlyDots)
        return QStringLiteral("_");
    return result;
}

QByteArray TConverter::DataToBytes(const void *Data, int SizeInBytes)
{
    // A negative size must not reach the QByteArray constructor, which would then look for a
    // terminating NUL in the data.
    if (Data == nullptr || SizeInBytes <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char *>(Data), SizeInBytes);
}

QByteArray TConverter::Base64BytesToBytes(const QByteArray &Base64)
{
    // By default Qt skips characters outside the standard alphabet instead of failing, line breaks
    // included. Input in the URL alphabet must go through Base64URLToBase64 first, or its "-" and
    // "_" would be dropped.
    return QByteArray::fromBase64(Base64);
}

QByteArray TConverter::BytesToBase64Bytes(const QByteArray &Bytes)
{
    return Bytes.toBase64();
}

QByteArray TConverter::Base64StrToBytes(const QString &Base64)
{
    return Base64BytesToBytes(CharsToBytes(Base64));
}

QString TConverter::BytesToBase64Str(const QByteArray &Bytes)
{
    return CharsOf(BytesToBase64Bytes(Bytes));
}

QString TConverter::DataToBase64Str(const void *Data, int SizeInBytes)
{
    return BytesToBase64Str(DataToBytes(Data, SizeInBytes));
}

// The decoded bytes become characters of the same code, with no code page or UTF-8 decoding.
QString TConverter::Base64StrToStr(const QString &Base64)
{
    return CharsOf(Base64StrToBytes(Base64));
}

// Encodes one byte per character, so only codes up to 0xFF come back unchanged through
// Base64StrToStr.
QString TConverter::StrToBase64Str(const QString &Str)
{
    return BytesToBase64Str(CharsToBytes(Str));
}

// Swaps the two characters in which the alphabets differ. Omitted "=" padding is not restored, and
// fromBase64 does not need it.
QByteArray TConverter::Base64URLToBase64(const QByteArray &Base64URL)
{
    QByteArray result = Base64URL;
    result.replace('-', '+');
    result.replace('_', '/');
    return result;
}

// Without CheckAdler32 the input is bare deflate data; with it, a complete zlib stream whose end
// is also the end of the array. RaiseOnError and ResetOnError concern the checksum alone: data
// that cannot be inflated throws in both cases. With both flags off, a mismatch still returns the
// unpacked data.
QByteArray TConverter::ZDecompress(const QByteArray &CompressedData, bool CheckAdler32, bool RaiseOnError,
                                   bool ResetOnError)
{
    if (!CheckAdler32) {
        QByteArray stream;
        stream.reserve(CompressedData.size() + 6);
        // Adds what Inflate expects around bare data: a two-byte zlib header and four bytes in the
        // place of the checksum, six in total. Their zero value does no harm, because Inflate does
        // not compare it.
        stream.append('\x78').append('\x9C').append(CompressedData).append(4, '\0');
        return Inflate(stream);
    }
    // Must run before the tail is read: it throws on input too short to hold a header and a
    // trailer, so the index below cannot become negative.
    QByteArray result = Inflate(CompressedData);
    const auto tail = [&CompressedData](qsizetype i) {
        return static_cast<uint32_t>(
            static_cast<unsigned char>(CompressedData[CompressedData.size() - 4 + i]));
    };
    // The checksum is stored with its highest byte first: 11 22 33 44 reads as 0x11223344.
    const uint32_t expected = (tail(0) << 24) | (tail(1) << 16) | (tail(2) << 8) | tail(3);
    if (CalcAdler32(result) != expected) {
        if (RaiseOnError)
            throw EZDecompressionError(rstrInvalidUncompressedDataChecksum);
        if (ResetOnError)
            result.clear();
    }
    return result;
}
