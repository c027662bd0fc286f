// Invariant: walking any answer with any separators, the tokenizer hands out the fields a plain split names
// and each typed reader gives the value a plain reading of its field gives or raises exactly its conversion
// error; formatted values (integers, floats, tax rates and totalizers with halves to even, date-times,
// hexadecimal, dates) read back unchanged.
#include "Common.Conversions.h"
#include "Common.h"
#include "FiscalPrinter.DataReader.h"
#include "FuzzSupport.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

using halvor::fuzz::TInput;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Optional sign and at least one decimal digit, nothing else, within Min..Max.
std::optional<qint64> PlainInteger(const QByteArray &Field, qint64 Min, qint64 Max)
{
    qsizetype i = Field.startsWith('+') || Field.startsWith('-') ? 1 : 0;
    if (i == Field.size())
        return std::nullopt;
    const bool Negative = Field.startsWith('-');
    __int128 Value = 0;
    for (; i < Field.size(); ++i) {
        if (!IsDigit(Field[i]))
            return std::nullopt;
        Value = std::min<__int128>(Value * 10 + (Field[i] - '0'), __int128(1) << 70);
    }
    if (Negative)
        Value = -Value;
    if (Value < Min || Value > Max)
        return std::nullopt;
    return qint64(Value);
}

// A decimal number with "." and an optional exponent, blanks around it ignored; what strtod of the C locale
// makes of it. Out of range: nullopt with Overflow set.
std::optional<double> PlainFloat(const QByteArray &Field, bool &Overflow)
{
    Overflow = false;
    const QByteArray Text = Field.trimmed();
    qsizetype i = 0, Digits = 0;
    const qsizetype n = Text.size();
    if (i < n && (Text[i] == '+' || Text[i] == '-'))
        ++i;
    for (; i < n && IsDigit(Text[i]); ++i)
        ++Digits;
    if (i < n && Text[i] == '.')
        for (++i; i < n && IsDigit(Text[i]); ++i)
            ++Digits;
    if (Digits == 0)
        return std::nullopt;
    if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
        ++i;
        if (i < n && (Text[i] == '+' || Text[i] == '-'))
            ++i;
        const qsizetype ExponentStart = i;
        while (i < n && IsDigit(Text[i]))
            ++i;
        if (i == ExponentStart)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    const double Value = std::strtod(Text.constData(), nullptr);
    if (std::isinf(Value)) {
        Overflow = true;
        return std::nullopt;
    }
    return Value;
}

// A value read from a float field equals strtod's, or is zero where strtod's is below the normal range.
bool SameFloat(double Read, double Plain)
{
    return Read == Plain || (std::fabs(Plain) < DBL_MIN && Read == 0);
}

enum TKind { kString, kInteger, kInt64, kFloat, kDateTime, kTaxRate, kTotalizer, kKinds };

// Reads one field of kind Kind from the tokenizer and checks it against the field a plain split names.
void ReadField(TKind Kind, const QByteArray &Answer, const QByteArray &Separator, const QByteArray &Field)
{
    bool Overflow = false;
    switch (Kind) {
    case kString:
        FUZZ_CHECK(ExtractString(Separator) == Field);
        return;
    case kInteger:
    case kInt64: {
        const auto Plain =
            Kind == kInteger
                ? PlainInteger(Field, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                : PlainInteger(Field, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        try {
            const qint64 Value =
                Kind == kInteger ? ExtractInteger(Answer, Separator) : ExtractInt64(Answer, Separator);
            FUZZ_CHECK(Plain && *Plain == Value);
        } catch (const EInvalidIntegerInResponse &) {
            FUZZ_CHECK(!Plain);
        }
        return;
    }
    case kFloat: {
        const auto Plain = PlainFloat(Field, Overflow);
        try {
            const double Value = ExtractFloat(Answer, Separator);
            FUZZ_CHECK(Plain && SameFloat(Value, *Plain));
        } catch (const EInvalidFloatInResponse &) {
            FUZZ_CHECK(!Plain);
        }
        return;
    }
    case kTaxRate:
    case kTotalizer: {
        const auto Plain = PlainFloat(Field, Overflow);
        std::optional<qint64> Expected;
        if (Plain) {
            const double Whole = std::nearbyint(*Plain);
            const double Hundredths = std::nearbyint(*Plain * 100);
            const double Limit = Kind == kTaxRate ? 2147483647.0 : 9223372036854775807.0;
            if (Kind == kTaxRate && Whole == 100)
                Expected = -1;
            else if (Kind == kTaxRate && Whole == 101)
                Expected = -2;
            else if (Hundredths < Limit && Hundredths >= -Limit - 1)
                Expected = qint64(Hundredths);
        }
        try {
            const qint64 Value =
                Kind == kTaxRate ? ExtractTaxRate(Answer, Separator) : ExtractTotalizer(Answer, Separator);
            // A subnormal strtod result may read as zero.
            FUZZ_CHECK(Expected && (Value == *Expected || (std::fabs(*Plain) < DBL_MIN && Value == 0)));
        } catch (const EInvalidFloatInResponse &) {
            FUZZ_CHECK(!Expected);
        }
        return;
    }
    case kDateTime: {
        QList<QByteArray> Parts;
        qsizetype Start = 0;
        for (qsizetype i = 0; i <= Field.size(); ++i)
            if (i == Field.size() || Field[i] == '-' || Field[i] == ' ' || Field[i] == ':') {
                Parts << Field.mid(Start, i - Start);
                Start = i + 1;
            }
        bool WellFormed = Parts.size() == 6;
        int v[6] = {};
        for (int k = 0; WellFormed && k < 6; ++k) {
            const auto Part =
                PlainInteger(Parts[k], std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            WellFormed = Part.has_value();
            v[k] = WellFormed ? int(*Part) : 0;
        }
        try {
            const QDateTime Value = ExtractDateTime(Answer, Separator);
            FUZZ_CHECK(Field.isEmpty() || WellFormed);
            const bool Valid = WellFormed && v[0] >= 1 && v[0] <= 9999 && QDate::isValid(v[0], v[1], v[2]) &&
                               QTime::isValid(v[3], v[4], v[5]);
            FUZZ_CHECK(Value.isValid() == Valid);
            if (!Valid)
                return;
            FUZZ_CHECK(Value.date() == QDate(v[0], v[1], v[2]) && Value.time() == QTime(v[3], v[4], v[5]));
            // The program's own text of it reads back to the same value.
            FUZZ_CHECK(TConverter::StrToDateTime(TConverter::DateTimeToStr(Value, false, false)) == Value);
        } catch (const EInvalidDateTimeInResponse &) {
            FUZZ_CHECK(!Field.isEmpty() && !WellFormed);
        }
        return;
    }
    case kKinds:
        break;
    }
}

// The tokenizer walked with readers and separators the input chooses, against a plain split.
void WalkAnswer(TInput &In)
{
    static const QByteArray Separators[] = {";", "/", "#", "\r", "\x1b\\", ""};
    const QByteArray Answer = In.Chunk(200);
    QByteArray Rest = Answer;
    const QByteArray First = In.Bool() ? QByteArray("#") : In.Chunk(2);
    {
        const qsizetype At = First.isEmpty() ? -1 : Rest.indexOf(First);
        const QByteArray Head = At < 0 ? Rest : Rest.left(At);
        Rest = At < 0 ? QByteArray() : Rest.mid(At + First.size());
        FUZZ_CHECK(StrToken(&Answer, First) == Head);
    }
    for (int Step = 0; Step < 12 && !In.Empty(); ++Step) {
        const TKind Kind = TKind(In.Below(kKinds));
        const unsigned Choice = In.Below(8);
        const QByteArray Separator = Choice < 6 ? Separators[Choice] : In.Chunk(3);
        const qsizetype At = Separator.isEmpty() ? -1 : Rest.indexOf(Separator);
        const QByteArray Field = At < 0 ? Rest : Rest.left(At);
        Rest = At < 0 ? QByteArray() : Rest.mid(At + Separator.size());
        ReadField(Kind, Answer, Separator, Field);
    }
    FUZZ_CHECK(StrToken(nullptr, QByteArray()) == Rest);
    FUZZ_CHECK(ExtractString(";").isEmpty());
}

// Values the program or a device formats, read back.
void RoundTrips(TInput &In)
{
    qint64 Raw = 0;
    for (int i = 0; i < 8; ++i)
        Raw = (Raw << 8) | In.Byte();
    const QByteArray Separator = ";";
    auto Load = [](const QByteArray &Fields) {
        const QByteArray Answer = "#" + Fields;
        StrToken(&Answer, "#");
        return Answer;
    };

    const int Int = int(Raw);
    QByteArray Answer = Load(QByteArray::number(Int) + ";" + QByteArray::number(Raw));
    FUZZ_CHECK(ExtractInteger(Answer, Separator) == Int);
    FUZZ_CHECK(ExtractInt64(Answer, Separator) == Raw);

    double Double = 0;
    std::memcpy(&Double, &Raw, sizeof Double);
    if (std::isfinite(Double)) {
        Answer = Load(QByteArray::number(Double, 'g', 17));
        FUZZ_CHECK(ExtractFloat(Answer, Separator) == Double);
    }

    // A tax rate as the device writes it, in hundredths of a percent; 100.00 and 101.00 are the marks.
    const int Rate = int(quint64(Raw) % 10200);
    Answer =
        Load(QByteArray::number(Rate / 100) + "." + QByteArray::number(Rate % 100).rightJustified(2, '0'));
    const double WholeRate = std::nearbyint(Rate / 100.0);
    FUZZ_CHECK(ExtractTaxRate(Answer, Separator) == (WholeRate == 100 ? -1 : WholeRate == 101 ? -2 : Rate));

    // Totalizers with two decimals, and with an exact half of a hundredth, which goes to the even neighbour.
    const qint64 Whole = (Raw >> 12) % 1000000000000LL;
    const QByteArray Sign = Whole < 0 ? "-" : "";
    const qint64 Magnitude = Whole < 0 ? -Whole : Whole;
    Answer = Load(Sign + QByteArray::number(Magnitude / 100) + "." +
                  QByteArray::number(Magnitude % 100).rightJustified(2, '0'));
    FUZZ_CHECK(ExtractTotalizer(Answer, Separator) == Whole);
    static const struct {
        const char *Fraction;
        int Hundredths;
    } Halves[] = {{"125", 12}, {"375", 38}, {"625", 62}, {"875", 88}};
    const auto &Half = Halves[Raw & 3];
    const qint64 Units = Magnitude / 100;
    Answer = Load(Sign + QByteArray::number(Units) + "." + Half.Fraction);
    FUZZ_CHECK(ExtractTotalizer(Answer, Separator) == (Whole < 0 ? -1 : 1) * (Units * 100 + Half.Hundredths));

    // A date-time of the device, and the program's two texts of it.
    const QDate Date = QDate(1, 1, 1).addDays(qint64(quint64(Raw) % 3652059));
    const QTime Time = QTime::fromMSecsSinceStartOfDay(int(quint64(Raw >> 24) % 86400000));
    const QDateTime Stamp = TConverter::DateTimeOf(Date, Time);
    const QDateTime Seconds = TConverter::DateTimeOf(Date, QTime(Time.hour(), Time.minute(), Time.second()));
    Answer = Load(TConverter::DateTimeToStr(Stamp, false, false).toLatin1());
    FUZZ_CHECK(ExtractDateTime(Answer, Separator) == Seconds);
    FUZZ_CHECK(TConverter::StrToDateTime(TConverter::DateTimeToStr(Stamp, true, false)) == Stamp);
    FUZZ_CHECK(TConverter::StrToDateTime(TConverter::DateTimeToStr(Stamp, false, false)) == Seconds);
    FUZZ_CHECK(GetDate(Date.toString(QStringLiteral("dd.MM.yyyy")), QDate()) == Date);

    const qint32 Hex = qint32(Raw);
    FUZZ_CHECK(TConverter::HexToInt(QString::number(quint32(Hex), 16)) == Hex);
    FUZZ_CHECK(TConverter::HexToInt(QString::number(quint32(Hex), 16).toUpper()) == Hex);
}

// Texts of the program's own readers: a value or their error.
void ProgramTexts(TInput &In)
{
    const QString Text = QString::fromUtf8(In.Rest());
    try {
        const QDateTime Value = TConverter::StrToDateTime(Text);
        if (!Value.isValid()) {
            FUZZ_CHECK(Text.isEmpty() || Text == QLatin1String("."));
        } else {
            // The separators are not checked; every digit is.
            const QString Shown = TConverter::DateTimeToStr(Value, Text.size() == 23, false);
            FUZZ_CHECK(Shown.size() == Text.size());
            for (qsizetype i = 0; i < Text.size(); ++i)
                FUZZ_CHECK(!Shown[i].isDigit() || Shown[i] == Text[i]);
        }
    } catch (const EInvalidDateTimeText &) {
        FUZZ_CHECK(!Text.isEmpty() && Text != QLatin1String("."));
    }

    // Hexadecimal: optional "-", then digits of at most 32 significant bits.
    QString Digits = Text.startsWith(u'-') ? Text.mid(1) : Text;
    bool Plain = !Digits.isEmpty();
    for (QChar c : Digits)
        Plain = Plain && c.unicode() < 128 && std::isxdigit(c.unicode());
    while (Digits.startsWith(u'0'))
        Digits.remove(0, 1);
    Plain = Plain && Digits.size() <= 8;
    int64_t Value = 0;
    FUZZ_CHECK(TConverter::TryHexToInt(Text, Value) == Plain);
    try {
        FUZZ_CHECK(TConverter::HexToInt(Text) == Value && Plain);
        const qint32 Low = qint32(Digits.toUInt(nullptr, 16));
        FUZZ_CHECK(Value == (Text.startsWith(u'-') ? -qint64(Low) : qint64(Low)));
    } catch (const EConvertError &) {
        FUZZ_CHECK(!Plain);
    }

    const QDate Default(2000, 1, 1);
    const QDate Date = GetDate(Text, Default);
    FUZZ_CHECK(Date.isValid());
    if (Date != Default)
        FUZZ_CHECK(GetDate(Date.toString(QStringLiteral("dd.MM.yyyy")), Default) == Date);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    // The first byte chooses the reader.
    static void (*const Parts[])(TInput &) = {WalkAnswer, RoundTrips, ProgramTexts};
    TInput In(Data, Size);
    Parts[In.Below(std::size(Parts))](In);
    return 0;
}
