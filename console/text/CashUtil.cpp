#include "CashUtil.h"

#include <cstdlib>

namespace {

constexpr TDecimal::TUnits Pow10(int N)
{
    TDecimal::TUnits p = 1;
    for (int i = 0; i < N; ++i)
        p *= 10;
    return p;
}

constexpr TDecimal::TUnits Scale = Pow10(TDecimal::Digits);

TDecimal::TUnits Abs(TDecimal::TUnits V)
{
    return V < 0 ? -V : V;
}

// Numerator / Denominator (Denominator > 0) rounded as asked.
TDecimal::TUnits DivideRounded(TDecimal::TUnits Numerator, TDecimal::TUnits Denominator,
                               TDecimal::TRounding Mode)
{
    const bool negative = Numerator < 0;
    const TDecimal::TUnits n = Abs(Numerator);
    TDecimal::TUnits q = n / Denominator;
    const TDecimal::TUnits r = n % Denominator;
    switch (Mode) {
    case TDecimal::TRounding::HalfAwayFromZero:
        if (2 * r >= Denominator)
            ++q;
        break;
    case TDecimal::TRounding::HalfEven:
        if (2 * r > Denominator || (2 * r == Denominator && q % 2 == 1))
            ++q;
        break;
    case TDecimal::TRounding::TowardZero:
        break;
    }
    return negative ? -q : q;
}

} // namespace

TDecimal TDecimal::FromInt(long long Value)
{
    return FromUnits(static_cast<TUnits>(Value) * Scale);
}

TDecimal TDecimal::FromTenThousandths(long long Value)
{
    return FromUnits(static_cast<TUnits>(Value) * Pow10(Digits - 4));
}

std::optional<TDecimal> TDecimal::Parse(const QByteArray &Text)
{
    const QByteArray t = Text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    TUnits whole = 0, fraction = 0;
    int fractionDigits = 0;
    bool digits = false, separator = false, roundUp = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' || c == ',') {
            if (separator)
                return std::nullopt;
            separator = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (!separator) {
                whole = whole * 10 + (c - '0');
                if (whole > Pow10(24))
                    return std::nullopt;
            } else if (fractionDigits < Digits) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            } else if (fractionDigits == Digits) {
                roundUp = c >= '5';
                ++fractionDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    TUnits units = whole * Scale + fraction * Pow10(Digits - std::min(fractionDigits, Digits));
    if (roundUp)
        ++units;
    return FromUnits(negative ? -units : units);
}

TDecimal TDecimal::Rounded(int Decimals, TRounding Mode) const
{
    if (Decimals >= Digits)
        return *this;
    const TUnits step = Pow10(Digits - Decimals);
    return FromUnits(DivideRounded(FUnits, step, Mode) * step);
}

long long TDecimal::ToTenThousandths() const
{
    return ToScaled(4);
}

long long TDecimal::ToScaled(int Decimals) const
{
    return static_cast<long long>(
        DivideRounded(FUnits, Pow10(Digits - Decimals), TRounding::HalfAwayFromZero));
}

double TDecimal::ToDouble() const
{
    return static_cast<double>(FUnits) / static_cast<double>(Scale);
}

TDecimal TDecimal::operator*(const TDecimal &O) const
{
    // (w + f) * b with w the whole units and f the fraction, so nothing overflows for money-sized values.
    const TUnits whole = FUnits / Scale;
    const TUnits fraction = FUnits % Scale;
    return FromUnits(whole * O.FUnits +
                     DivideRounded(fraction * O.FUnits, Scale, TRounding::HalfAwayFromZero));
}

TDecimal TDecimal::operator/(const TDecimal &O) const
{
    if (O.FUnits == 0)
        return {};
    const bool negative = (FUnits < 0) != (O.FUnits < 0);
    const TUnits q = DivideRounded(Abs(FUnits) * Scale, Abs(O.FUnits), TRounding::HalfAwayFromZero);
    return FromUnits(negative ? -q : q);
}

QByteArray FormatMoney(const TDecimal &Value, int Decimals, char Separator)
{
    const TDecimal::TUnits scaled = DivideRounded(Value.Units(), Pow10(TDecimal::Digits - Decimals),
                                                  TDecimal::TRounding::HalfAwayFromZero);
    const TDecimal::TUnits step = Pow10(Decimals);
    TDecimal::TUnits a = Abs(scaled);
    QByteArray whole = QByteArray::number(static_cast<qulonglong>(a / step));
    QByteArray out = (scaled < 0 ? "-" : "") + whole;
    if (Decimals > 0)
        out +=
            Separator + QByteArray::number(static_cast<qulonglong>(a % step)).rightJustified(Decimals, '0');
    return out;
}

namespace {

// 0.00000001, the nudge of the rounding formulas.
const TDecimal Nudge = TDecimal::FromUnits(Pow10(TDecimal::Digits - 8));

} // namespace

Money RoundMoney(const TDecimal &X)
{
    const TDecimal hundred = TDecimal::FromInt(100);
    const TDecimal scaled = (X.Units() > 0 ? X + Nudge : X - Nudge) * hundred;
    return Money::FromDecimal(scaled.Rounded(0, TDecimal::TRounding::HalfEven) / hundred);
}

Money RoundToHalf(const TDecimal &X)
{
    const TDecimal nudged = X + Nudge;
    const TDecimal fraction = nudged - nudged.Rounded(0, TDecimal::TRounding::TowardZero);
    const TDecimal whole = X.Rounded(0, TDecimal::TRounding::TowardZero);
    const TDecimal quarter = TDecimal::FromTenThousandths(2500);
    const TDecimal threeQuarters = TDecimal::FromTenThousandths(7500);
    if (fraction < quarter)
        return Money::FromDecimal(whole);
    if (fraction < threeQuarters)
        return Money::FromDecimal(whole + TDecimal::FromTenThousandths(5000));
    return Money::FromDecimal(X.Rounded(0, TDecimal::TRounding::HalfEven));
}

TDecimal TypedQuantity(const TDecimal &X)
{
    return X.Rounded(8);
}
