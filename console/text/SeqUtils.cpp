/*
 * Splits, converts and builds the 8-bit text of packets and recorded operations. The state kept
 * between calls is the untaken rest of the text being split and the packet decimal separator; the
 * other functions work from their arguments and, for numbers, the current locale. Tokens,
 * hexadecimal pairs and the printable form run through helpers shared with StdUtils.cpp, to which
 * this code hands its own name table and error callbacks. A text is split by one call that hands
 * it over, followed by calls with the separator alone.
 */
#include "SeqUtils.h"

#include "ConsoleText.Shared.h"
#include "FiscalPrinter.DataReader.h"
#include "StdUtils.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>
#include <array>

// At 0, ToPacketDecimal falls back to ".". TPacketDecimalScope writes 0 when it ends, not the
// value it found.
char PacketDecimalSeparator = 0;

namespace {

// One rest serves every caller of ExtractToken, so a new text given by one drops what another has
// not taken yet.
TTokenBuffer ExtractTokenBuffer;

// The control bytes that have a name in the traffic lines and recorded operations; the others (00, 0B, 0F,
// 12, 16, 19, 1A, 1D to 1F) take the "<#$hh>" form.
constexpr std::array<TConsoleControlName, 22> ShortNames{{
    {'\x01', "<SOH>"}, {'\x02', "<STX>"}, {'\x03', "<ETX>"}, {'\x04', "<EOT>"}, {'\x05', "<ENQ>"},
    {'\x06', "<ACK>"}, {'\x07', "<BEL>"}, {'\x08', "<BS>"},  {'\x09', "<WCK>"}, {'\x0A', "<LF>"},
    {'\x0C', "<FF>"},  {'\x0D', "<CR>"},  {'\x0E', "<SO>"},  {'\x10', "<DLE>"}, {'\x11', "<DC1>"},
    {'\x13', "<DC3>"}, {'\x14', "<DC4>"}, {'\x15', "<NAK>"}, {'\x17', "<ETB>"}, {'\x18', "<CAN>"},
    {'\x1B', "<ESC>"}, {'\x1C', "<FS>"},
}};

// The first "." read as the local decimal separator, for a conversion by the locale.
QString LocalNumberText(const QByteArray &Text)
{
    QString text = QString::fromLatin1(Text);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text[dot] = LocalDecimalSeparator();
    return text;
}

} // namespace

QByteArray ExtractToken(const QByteArray &Separator)
{
    return ExtractTokenBuffer.Take(Separator);
}

QByteArray ExtractToken(const QByteArray &Text, const QByteArray &Separator)
{
    return ExtractTokenBuffer.Take(Text, Separator);
}

QByteArray ToPacketDecimal(const QByteArray &Text)
{
    const char packet = PacketDecimalSeparator ? PacketDecimalSeparator : '.';
    const char local = LocalDecimalSeparator().toLatin1();
    QByteArray result = Text;
    for (char &c : result)
        if (c == ',' || c == local)
            c = packet;
    return result;
}

// Parsed by hand in integers, so no binary fraction enters: "12,34567" gives units 12, fraction
// 3456 and round digit 7, hence 120000 + 3456 + 1 = 123457.
int64_t TextToAmount(const QByteArray &Text)
{
    QByteArray text = Text.trimmed();
    // Drops a currency mark or a dangling separator: "5,00 zl" becomes "5,00" and "7." becomes
    // "7". A text without digits ends up empty.
    while (!text.isEmpty() && !(text.back() >= '0' && text.back() <= '9'))
        text.chop(1);
    // The first "." or "," is the decimal separator whatever the locale: a technician types either.
    QString local = QString::fromLatin1(text);
    // Just the first separator is exchanged; the parser stops at a second one, so "1.234,50" gives
    // 0 and is not read as a grouped number.
    if (const qsizetype sep = local.indexOf(QRegularExpression(QStringLiteral("[.,]"))); sep >= 0)
        local[sep] = LocalDecimalSeparator();
    // Exactly as a currency: an optional sign, digits, the local separator and at most four decimals.
    const QChar sep = LocalDecimalSeparator();
    qsizetype i = 0;
    bool negative = false;
    if (i < local.size() && (local[i] == QLatin1Char('-') || local[i] == QLatin1Char('+')))
        negative = local[i++] == QLatin1Char('-');
    int64_t units = 0;
    int digits = 0;
    for (; i < local.size() && local[i].isDigit(); ++i, ++digits) {
        if (units > INT64_MAX / 100000)
            return 0;
        units = units * 10 + local[i].digitValue();
    }
    int decimals = 0;
    int64_t fraction = 0;
    int roundDigit = 0;
    if (i < local.size() && local[i] == sep) {
        // Four decimals are kept and the fifth alone decides the rounding; later ones are passed
        // over but must still be digits.
        for (++i; i < local.size() && local[i].isDigit(); ++i, ++decimals) {
            if (decimals < 4)
                fraction = fraction * 10 + local[i].digitValue();
            else if (decimals == 4)
                roundDigit = local[i].digitValue();
        }
    }
    // Unread characters or the lack of a digit make the text no number; ".5" passes with one
    // decimal and no whole digits.
    if (i != local.size() || digits + decimals == 0)
        return 0;
    // Scales a short fraction to ten-thousandths: ".5" has fraction 5 and one decimal, so three
    // multiplications give 5000.
    for (int d = std::min(decimals, 4); d < 4; ++d)
        fraction *= 10;
    // Rounding works on the magnitude and the sign comes last, so halves go away from zero:
    // "-0.00005" gives -1.
    int64_t value = units * 10000 + fraction + (roundDigit >= 5 ? 1 : 0);
    return negative ? -value : value;
}

bool SameNumber(const QByteArray &A, const QByteArray &B)
{
    bool okA = false;
    bool okB = false;
    const double a = QLocale().toDouble(LocalNumberText(A), &okA);
    const double b = QLocale().toDouble(LocalNumberText(B), &okB);
    // The doubles are compared exactly, without a tolerance; "1.5" and "1.50" match because both
    // convert to the same value.
    return okA && okB && a == b;
}

QByteArray TaxRateField(const QByteArray &Value, const QByteArray &Exempt, const QByteArray &Empty)
{
    const QByteArray upper = TConverter::StrToAnsi(TConverter::AnsiToStr(Value).toUpper());
    const QByteArray trimmed = upper.trimmed();
    // The single blank must be tested before trimming, or it would look empty and give Empty
    // instead of Exempt. Two blanks do count as empty.
    if (upper == " " || trimmed == "Z" || trimmed == "ZW")
        return Exempt;
    if (trimmed.isEmpty())
        return Empty;
    return trimmed;
}

int HexDigitValue(char C)
{
    const char upper = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
    if (upper >= '0' && upper <= '9')
        return upper - '0';
    if (upper >= 'A' && upper <= 'F')
        return upper - 'A' + 10;
    throw EConvertError("Invalid hex char(#" + QString::number(static_cast<unsigned char>(C)) + ")");
}

int32_t HexToInt(const QByteArray &Text)
{
    uint32_t value = 0;
    uint32_t weight = 1;
    try {
        // Starts at the last digit with weight 1: "1F" gives 15 + 1 * 16 = 31. After eight digits
        // the unsigned weight has become 0, so further digits add nothing but are still checked.
        for (qsizetype i = Text.size() - 1; i >= 0; --i, weight <<= 4)
            value += static_cast<uint32_t>(HexDigitValue(Text[i])) * weight;
    } catch (const EConvertError &) {
        throw EConvertError("Invalid hex string(" + QString::fromLatin1(Text) + ")");
    }
    return static_cast<int32_t>(value);
}

char NibbleToHexDigit(int Value)
{
    if (Value < 0 || Value > 15)
        throw EConvertError(QStringLiteral("Invalid ByteToHex conversion"));
    return "0123456789ABCDEF"[Value];
}

QByteArray StrToHexDigits(const QByteArray &Text)
{
    return BytesToHexDigits(Text.constData(), Text.size());
}

QByteArray HexDigitsToStr(const QByteArray &Text)
{
    // The callback ignores the pair and reports the whole text, where HexToStr names the pair
    // alone.
    return HexPairsToBytes(Text, [&Text](const QByteArray &) {
        throw EConvertError("Invalid hex string(" + QString::fromLatin1(Text) + ")");
    });
}

QByteArray EscapeControlChars(const QByteArray &Text)
{
    return ToPrintable(Text, ShortNames);
}

QByteArray UnescapeControlChars(const QByteArray &Text)
{
    return FromPrintable(Text, ShortNames, [](const QByteArray &digits) {
        // HexToInt reads an empty digit text as 0, which lets "<#$>" stand for NUL; the cast keeps
        // the low byte of longer values.
        return static_cast<unsigned char>(HexToInt(digits));
    });
}

unsigned char XorChecksum(const QByteArray &Text)
{
    // Because the sum starts at FF, an empty text gives FF; for "AB" it runs FF, BE, FC.
    unsigned char sum = 0xFF;
    for (const char c : Text)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

QByteArray PacketChecksumHex(const QByteArray &Text)
{
    return TFiscalPrinterDataReader::GetCRC(Text);
}

int LimitedLineCount(const QStringList *Lines, int Limit, bool Force)
{
    const int count = Lines ? static_cast<int>(Lines->size()) : 0;
    // Tested before Force, so -1 means the whole list even when Force is set.
    if (Limit == -1)
        return count;
    // A forced count can exceed the list; LineAt answers the surplus indexes with its Default.
    return Force ? Limit : std::min(count, Limit);
}

QString LineAt(int Index, const QStringList *Lines, const QString &Default)
{
    if (!Lines || Index < 0 || Index >= Lines->size())
        return Default;
    return Lines->at(Index);
}

QByteArray ExtractBetween(const QByteArray &Text, const QByteArray &Key, const QByteArray &Terminator)
{
    // Lower-casing keeps the byte positions, so the offset found here also holds in Text. The
    // terminator is matched with its case.
    const qsizetype at = Text.toLower().indexOf(Key.toLower());
    if (at < 0 || Key.isEmpty())
        return {};
    const qsizetype from = at + Key.size();
    const qsizetype end = Terminator.isEmpty() ? -1 : Text.indexOf(Terminator, from);
    return end < 0 ? Text.mid(from) : Text.mid(from, end - from);
}

bool WriteStreamString(QIODevice &Stream, const QByteArray &Text)
{
    const qint32 length = qToLittleEndian(static_cast<qint32>(Text.size()));
    if (Stream.write(reinterpret_cast<const char *>(&length), 4) != 4)
        return false;
    return Text.isEmpty() || Stream.write(Text) == Text.size();
}

bool ReadStreamString(QIODevice &Stream, QByteArray &Text)
{
    qint32 length = 0;
    if (Stream.read(reinterpret_cast<char *>(&length), 4) != 4)
        return false;
    length = qFromLittleEndian(length);
    if (length < 0 || length > Stream.bytesAvailable())
        return false;
    // Text is assigned before the size check, so a short read changes it, while the failures above
    // leave it untouched.
    Text = Stream.read(length);
    return Text.size() == length;
}

QByteArray FormatIPAddress(const QByteArray &Text)
{
    QByteArray rest = Text;
    QByteArray result;
    for (int part = 0; part < 4; ++part) {
        QByteArray piece = rest;
        const qsizetype dot = rest.indexOf('.');
        if (dot >= 0) {
            piece = rest.left(dot);
            rest = rest.mid(dot + 1);
        } else {
            rest.clear(); // the parts after the last are 0
        }
        bool ok = false;
        const int value = piece.trimmed().toInt(&ok);
        if (part > 0)
            result += '.';
        result += PadNumber(static_cast<uint8_t>(ok ? value : 0), 3);
    }
    return result;
}

QByteArray PadNumber(int64_t Value, int Width)
{
    // Width is a minimum: 1234 with width 3 stays "1234".
    return QByteArray::number(static_cast<qlonglong>(Value)).rightJustified(Width, '0');
}

void CutLastTwoChars(QByteArray &Text)
{
    if (Text.size() > 1)
        Text.chop(2);
}
