#pragma once

// Exact decimal numbers of the console's money arithmetic: amounts, rates, quantities and their products are
// counts of 10^-12 in 128 bits, so sums and conversions give the results a person computes on paper, without
// binary error. Money shown or sent with a fixed count of decimals is rounded with halves away from zero.
//
// Nothing here wraps. A number holds less than 10^25 in magnitude; a sum, product or quotient beyond that is
// out of range, and stays so through every further operation. Money is a 64-bit count of ten-thousandths; a
// value outside its range is no money value: it converts to nothing, and where a document takes it as an
// amount it counts 0, as an unconvertible cell does.

#include <QByteArray>
#include <compare>
#include <optional>

class TDecimal {
public:
    static constexpr int Digits = 12;
    using TUnits = __int128;
    // The largest magnitude in units, 10^37 - 1 (a value just below 10^25).
    static constexpr TUnits MaxUnits = [] {
        TUnits p = 1;
        for (int i = 0; i < 37; ++i)
            p *= 10;
        return p - 1;
    }();

    constexpr TDecimal() = default;
    // Units beyond MaxUnits give the out-of-range value.
    static TDecimal FromUnits(TUnits Units)
    {
        TDecimal d;
        d.FUnits = Units > MaxUnits || Units < -MaxUnits ? OutOfRangeUnits : Units;
        return d;
    }
    static TDecimal OutOfRange() { return FromUnits(OutOfRangeUnits); }
    static TDecimal FromInt(long long Value);
    // Ten-thousandths (the documents' 64-bit money).
    static TDecimal FromTenThousandths(long long Value);
    // A number text: blanks trimmed, an optional sign, digits with one "." or "," as the separator;
    // digits past the twelfth decimal are rounded (halves away from zero). Nothing for any other text and for
    // a whole part above 10^24.
    static std::optional<TDecimal> Parse(const QByteArray &Text);

    // The units; meaningless for the out-of-range value.
    TUnits Units() const { return FUnits; }
    bool InRange() const { return FUnits != OutOfRangeUnits; }
    bool IsZero() const { return FUnits == 0; }
    bool IsNegative() const { return InRange() && FUnits < 0; }

    enum class TRounding { HalfAwayFromZero, HalfEven, TowardZero };
    TDecimal Rounded(int Decimals, TRounding Mode = TRounding::HalfAwayFromZero) const;
    // The value in ten-thousandths, rounded with halves away from zero; nothing outside the 64-bit range.
    std::optional<long long> ToTenThousandths() const;
    // The value rounded (halves away from zero) to whole units of 10^-Decimals (0 to 12), as an integer;
    // nothing when that integer lies outside the 64-bit range (or the value is out of range).
    std::optional<long long> ToScaled(int Decimals) const;

    TDecimal operator-() const { return InRange() ? FromUnits(-FUnits) : *this; }
    TDecimal operator+(const TDecimal &O) const;
    TDecimal operator-(const TDecimal &O) const { return *this + -O; }
    // Exact up to the last unit, which is rounded with halves away from zero.
    TDecimal operator*(const TDecimal &O) const;
    // Rounded to 10^-12 with halves away from zero; a zero divisor gives 0.
    TDecimal operator/(const TDecimal &O) const;
    TDecimal &operator+=(const TDecimal &O) { return *this = *this + O; }
    TDecimal &operator-=(const TDecimal &O) { return *this = *this - O; }
    // The out-of-range value compares below every number.
    auto operator<=>(const TDecimal &O) const = default;

private:
    static constexpr TUnits OutOfRangeUnits = -MaxUnits - 1;
    TUnits FUnits = 0;
};

// Money of the console's documents: a 64-bit count of ten-thousandths, at most 922337203685477.5807 in
// magnitude (the count's smallest value is left out, so every amount can be negated).
struct Money {
    static constexpr long long MaxTenThousandths = 0x7FFFFFFFFFFFFFFFLL;
    long long TenThousandths = 0;

    // Rounded to ten-thousandths with halves away from zero; nothing outside the money range.
    static std::optional<Money> FromDecimal(const TDecimal &Value);
    // Whether the value, rounded to ten-thousandths, is a money value.
    static bool Holds(const TDecimal &Value) { return FromDecimal(Value).has_value(); }
    TDecimal ToDecimal() const { return TDecimal::FromTenThousandths(TenThousandths); }
    bool IsZero() const { return TenThousandths == 0; }

    Money operator-() const { return {-TenThousandths}; }
    // A sum or difference outside the money range counts 0.
    Money operator+(const Money &O) const;
    Money operator-(const Money &O) const { return *this + -O; }
    Money &operator+=(const Money &O) { return *this = *this + O; }
    auto operator<=>(const Money &O) const = default;
};

// Two decimals, halves away from zero: (X + 0.00000001) x 100 for X > 0, (X - 0.00000001) x 100 otherwise,
// rounded to an integer with ties to even, divided by 100. A result outside the money range is refused and
// counts 0.
Money RoundMoney(const TDecimal &X);
// The same, with nothing for a result outside the money range.
std::optional<Money> RoundedMoney(const TDecimal &X);
// A multiple of 0.5: with F the fraction (toward zero) of X + 0.00000001, the integer part of X for F < 0.25,
// that plus 0.5 for F < 0.75, X rounded to an integer (ties to even) otherwise. Outside the money range 0.
Money RoundToHalf(const TDecimal &X);
// A typed quantity: the number with at most eight decimals (halves away from zero).
TDecimal TypedQuantity(const TDecimal &X);

// The value with exactly Decimals decimals (halves away from zero), its whole integer part and Separator
// between the parts: 1.005 with 2 gives "1.01", -2.345 gives "-2.35", 2.5 with 0 gives "3". The out-of-range
// value is written as 0.
QByteArray FormatMoney(const TDecimal &Value, int Decimals, char Separator = '.');
inline QByteArray FormatMoney(const Money &Value, int Decimals, char Separator = '.')
{
    return FormatMoney(Value.ToDecimal(), Decimals, Separator);
}
