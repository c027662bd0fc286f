/*
 * Works in integer units of 10^-12 held in 128 bits, so no step passes through floating point. The
 * TDecimal operators first hand on an out-of-range operand; the product and quotient then work on
 * unsigned magnitudes and put the sign back last. Rounded, ToScaled and FormatMoney share
 * DivideRounded for cutting to fewer decimals. The money functions compute in TDecimal and narrow
 * to 64 bits only at the end, through Money::FromDecimal, whose refusal is passed on as nothing or
 * turned into 0.
 */
#include "CashUtil.h"

#include <algorithm>
#include <limits>

namespace {

using TUnits = TDecimal::TUnits;
// Magnitudes: every in-range value fits, with room for the intermediate sums below.
using TMagnitude = unsigned __int128;

// N may be at most 38, the largest power of ten a signed 128-bit integer holds.
constexpr TUnits Pow10(int N)
{
    TUnits p = 1;
    for (int i = 0; i < N; ++i)
        p *= 10;
    return p;
}

constexpr TUnits Scale = Pow10(TDecimal::Digits);
constexpr TMagnitude UScale = TMagnitude(Scale);
constexpr TMagnitude UMax = TMagnitude(TDecimal::MaxUnits);

// The negation cannot overflow for any stored value: even the out-of-range marker is only -10^37.
TMagnitude Magnitude(TUnits V)
{
    return V < 0 ? TMagnitude(-V) : TMagnitude(V);
}

// Whether Remainder / Divisor (0 <= Remainder < Divisor) rounds the quotient Q up in that mode.
bool RoundsUp(TMagnitude Remainder, TMagnitude Divisor, TMagnitude Q, TDecimal::TRounding Mode)
{
    // Remainder < Divisor <= 2^127, so twice the remainder fits.
    switch (Mode) {
    case TDecimal::TRounding::HalfAwayFromZero:
        return 2 * Remainder >= Divisor;
    case TDecimal::TRounding::HalfEven:
        // A tie goes up only from an odd quotient: 2.5 stays 2, 3.5 becomes 4.
        return 2 * Remainder > Divisor || (2 * Remainder == Divisor && Q % 2 == 1);
    case TDecimal::TRounding::TowardZero:
        break;
    }
    return false;
}

// Numerator / Denominator (Denominator > 0) rounded as asked; |Numerator| <= MaxUnits.
TUnits DivideRounded(TUnits Numerator, TUnits Denominator, TDecimal::TRounding Mode)
{
    // Rounding the magnitude and restoring the sign afterwards treats both signs alike: -25 / 10
    // with halves away from zero has quotient 2 and remainder 5, so it gives -3.
    const TMagnitude n = Magnitude(Numerator), d = TMagnitude(Denominator);
    TMagnitude q = n / d;
    if (RoundsUp(n % d, d, q, Mode))
        ++q;
    return Numerator < 0 ? -TUnits(q) : TUnits(q);
}

} // namespace

TDecimal TDecimal::FromInt(long long Value)
{
    // Even the largest 64-bit value makes about 9.2 x 10^30 units, so the result is in range for
    // every argument.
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
                // Tested after each digit, so a long run of digits is refused before whole can
                // overflow; it also keeps whole * Scale within 10^36.
                if (whole > Pow10(24))
                    return std::nullopt;
            } else if (fractionDigits < Digits) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            } else if (fractionDigits == Digits) {
                // Only the thirteenth decimal decides the rounding. The counter then stays at 13,
                // so later digits are still checked for being digits but change nothing.
                roundUp = c >= '5';
                ++fractionDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    // Refuses an empty text, a lone sign and a lone separator, while "5." and ".5" pass.
    if (!digits)
        return std::nullopt;
    // "1,5" leaves whole 1 and fraction 5 with one digit, so the units are 10^12 + 5 x 10^11. The
    // minimum brings a counter of 13 back to 12.
    TUnits units = whole * Scale + fraction * Pow10(Digits - std::min(fractionDigits, Digits));
    if (roundUp)
        ++units;
    return FromUnits(negative ? -units : units);
}

TDecimal TDecimal::Rounded(int Decimals, TRounding Mode) const
{
    if (Decimals >= Digits || !InRange())
        return *this;
    const TUnits step = Pow10(Digits - Decimals);
    // The quotient is at most MaxUnits / step + 1, so the product stays far inside 128 bits.
    return FromUnits(DivideRounded(FUnits, step, Mode) * step);
}

std::optional<long long> TDecimal::ToTenThousandths() const
{
    return ToScaled(4);
}

std::optional<long long> TDecimal::ToScaled(int Decimals) const
{
    if (!InRange())
        return std::nullopt;
    Decimals = std::clamp(Decimals, 0, Digits);
    const TUnits scaled = DivideRounded(FUnits, Pow10(Digits - Decimals), TRounding::HalfAwayFromZero);
    // Compared while still in 128 bits, because the cast below would silently drop the high bits.
    if (scaled > std::numeric_limits<long long>::max() || scaled < std::numeric_limits<long long>::min())
        return std::nullopt;
    return static_cast<long long>(scaled);
}

TDecimal TDecimal::operator+(const TDecimal &O) const
{
    // The out-of-range marker is stored as an ordinary number, so without this test adding 1 to it
    // would give a value that looks in range.
    if (!InRange() || !O.InRange())
        return OutOfRange();
    // Both magnitudes are below 10^37, far from the 128-bit limit.
    return FromUnits(FUnits + O.FUnits);
}

TDecimal TDecimal::operator*(const TDecimal &O) const
{
    if (!InRange() || !O.InRange())
        return OutOfRange();
    // With a = aw S + af and b = bw S + bf (S = 10^12), a b / S = aw bw S + aw bf + af bw + af bf / S. Every
    // term is at most the whole product, so the product is out of range as soon as one term is.
    const TMagnitude a = Magnitude(FUnits), b = Magnitude(O.FUnits);
    const TMagnitude aw = a / UScale, af = a % UScale, bw = b / UScale, bf = b % UScale;
    TMagnitude wholes = 0;
    // The product of the whole parts can come near 10^50, beyond 128 bits, hence the checked
    // multiplication. The second bound leaves room for the four-term sum below.
    if (__builtin_mul_overflow(aw, bw, &wholes) || wholes > UMax / UScale)
        return OutOfRange();
    const TMagnitude fractions = af * bf; // below 10^24
    TMagnitude units = wholes * UScale + aw * bf + af * bw + fractions / UScale;
    // Only af * bf reaches below the last unit. For 1.5 x 0.000000000001 it is 5 x 10^11, whose
    // double equals S, so 1 unit becomes 2.
    if (2 * (fractions % UScale) >= UScale)
        ++units;
    if (units > UMax)
        return OutOfRange();
    const bool negative = (FUnits < 0) != (O.FUnits < 0);
    return FromUnits(negative ? -TUnits(units) : TUnits(units));
}

TDecimal TDecimal::operator/(const TDecimal &O) const
{
    if (!InRange() || !O.InRange())
        return OutOfRange();
    // Comes after the range test, so an out-of-range value divided by zero stays out of range.
    if (O.FUnits == 0)
        return {};
    // a S / b without forming a S: the whole quotient, then the twelve decimals digit by digit (the
    // remainder stays below b < 10^37, so ten times it fits).
    const TMagnitude a = Magnitude(FUnits), b = Magnitude(O.FUnits);
    const TMagnitude whole = a / b;
    if (whole > UMax / UScale)
        return OutOfRange();
    TMagnitude rest = a % b, fraction = 0;
    // For 2 / 3 each turn yields the digit 6 and leaves the same rest; after twelve sixes the
    // doubled rest exceeds b, and the last digit becomes 7.
    for (int i = 0; i < Digits; ++i) {
        rest *= 10;
        fraction = fraction * 10 + rest / b;
        rest %= b;
    }
    TMagnitude units = whole * UScale + fraction;
    if (RoundsUp(rest, b, units, TRounding::HalfAwayFromZero))
        ++units;
    // A quotient at the very limit can be lifted past it by the rounding above.
    if (units > UMax)
        return OutOfRange();
    const bool negative = (FUnits < 0) != (O.FUnits < 0);
    return FromUnits(negative ? -TUnits(units) : TUnits(units));
}

std::optional<Money> Money::FromDecimal(const TDecimal &Value)
{
    const std::optional<long long> count = Value.ToTenThousandths();
    if (!count || *count < -MaxTenThousandths)
        return std::nullopt;
    return Money{*count};
}

Money Money::operator+(const Money &O) const
{
    long long sum = 0;
    // The second test catches the one sum the overflow check lets through, the smallest 64-bit
    // integer.
    if (__builtin_add_overflow(TenThousandths, O.TenThousandths, &sum) || sum < -MaxTenThousandths)
        return {};
    return {sum};
}

namespace {

// A decimal text of a magnitude.
QByteArray DecimalText(TMagnitude V)
{
    QByteArray digits;
    // The body runs at least once, so zero gives "0" and not an empty text.
    do {
        digits.prepend(char('0' + int(V % 10)));
        V /= 10;
    } while (V != 0);
    return digits;
}

} // namespace

QByteArray FormatMoney(const TDecimal &Value, int Decimals, char Separator)
{
    const TDecimal value = Value.InRange() ? Value : TDecimal();
    Decimals = std::clamp(Decimals, 0, TDecimal::Digits);
    const TUnits scaled = DivideRounded(value.Units(), Pow10(TDecimal::Digits - Decimals),
                                        TDecimal::TRounding::HalfAwayFromZero);
    const TMagnitude step = TMagnitude(Pow10(Decimals));
    const TMagnitude a = Magnitude(scaled);
    // The sign is read after rounding, so -0.001 with two decimals gives "0.00" without a minus.
    QByteArray out = (scaled < 0 ? "-" : "") + DecimalText(a / step);
    // The padding keeps inner zeros: 1.05 with two decimals is 105, whose remainder 5 must be
    // written "05".
    if (Decimals > 0)
        out += Separator + DecimalText(a % step).rightJustified(Decimals, '0');
    return out;
}

namespace {

// 0.00000001, the nudge of the rounding formulas.
const TDecimal Nudge = TDecimal::FromUnits(Pow10(TDecimal::Digits - 8));

} // namespace

std::optional<Money> RoundedMoney(const TDecimal &X)
{
    const TDecimal hundred = TDecimal::FromInt(100);
    // The nudge moves a tie away from zero before the ties-to-even step: 1.005 becomes 100.500001
    // and rounds to 101, so 1.01, where a bare 100.5 would fall to 100.
    const TDecimal scaled = (X.Units() > 0 ? X + Nudge : X - Nudge) * hundred;
    return Money::FromDecimal(scaled.Rounded(0, TDecimal::TRounding::HalfEven) / hundred);
}

Money RoundMoney(const TDecimal &X)
{
    return RoundedMoney(X).value_or(Money());
}

Money RoundToHalf(const TDecimal &X)
{
    const TDecimal nudged = X + Nudge;
    const TDecimal fraction = nudged - nudged.Rounded(0, TDecimal::TRounding::TowardZero);
    const TDecimal whole = X.Rounded(0, TDecimal::TRounding::TowardZero);
    const TDecimal quarter = TDecimal::FromTenThousandths(2500);
    const TDecimal threeQuarters = TDecimal::FromTenThousandths(7500);
    // 2.2 ends here as 2, 2.25 goes on to 2.5, and 2.8 reaches the last line as 3. An out-of-range
    // X also enters this branch, since its fraction compares below every number, and counts 0.
    if (fraction < quarter)
        return Money::FromDecimal(whole).value_or(Money());
    if (fraction < threeQuarters)
        return Money::FromDecimal(whole + TDecimal::FromTenThousandths(5000)).value_or(Money());
    return Money::FromDecimal(X.Rounded(0, TDecimal::TRounding::HalfEven)).value_or(Money());
}

TDecimal TypedQuantity(const TDecimal &X)
{
    return X.Rounded(8);
}
