#pragma once

// Exact decimal numbers of the console's money arithmetic: amounts, rates, quantities and their products are
// counts of 10^-12 in 128 bits, so sums and conversions give the results a person computes on paper, without
// binary error. Money shown or sent with a fixed count of decimals is rounded with halves away from zero.

#include <QByteArray>
#include <compare>
#include <optional>

class TDecimal {
public:
    static constexpr int Digits = 12;
    using TUnits = __int128;

    constexpr TDecimal() = default;
    static TDecimal FromUnits(TUnits Units)
    {
        TDecimal d;
        d.FUnits = Units;
        return d;
    }
    static TDecimal FromInt(long long Value);
    // Ten-thousandths (the documents' 64-bit money).
    static TDecimal FromTenThousandths(long long Value);
    // A number text: blanks trimmed, an optional sign, digits with one "." or "," as the separator;
    // digits past the twelfth decimal are rounded (halves away from zero). Nothing for any other text.
    static std::optional<TDecimal> Parse(const QByteArray &Text);

    TUnits Units() const { return FUnits; }
    bool IsZero() const { return FUnits == 0; }
    bool IsNegative() const { return FUnits < 0; }

    enum class TRounding { HalfAwayFromZero, HalfEven, TowardZero };
    TDecimal Rounded(int Decimals, TRounding Mode = TRounding::HalfAwayFromZero) const;
    // The value in ten-thousandths, rounded with halves away from zero.
    long long ToTenThousandths() const;
    // The value rounded (halves away from zero) to whole units of 10^-Decimals, as an integer.
    long long ToScaled(int Decimals) const;
    double ToDouble() const;

    TDecimal operator-() const { return FromUnits(-FUnits); }
    TDecimal operator+(const TDecimal &O) const { return FromUnits(FUnits + O.FUnits); }
    TDecimal operator-(const TDecimal &O) const { return FromUnits(FUnits - O.FUnits); }
    TDecimal operator*(const TDecimal &O) const;
    // Rounded to 10^-12 with halves away from zero; a zero divisor gives 0.
    TDecimal operator/(const TDecimal &O) const;
    TDecimal &operator+=(const TDecimal &O)
    {
        FUnits += O.FUnits;
        return *this;
    }
    TDecimal &operator-=(const TDecimal &O)
    {
        FUnits -= O.FUnits;
        return *this;
    }
    auto operator<=>(const TDecimal &O) const = default;

private:
    TUnits FUnits = 0;
};

// Money of the console's documents: a 64-bit count of ten-thousandths.
struct Money {
    long long TenThousandths = 0;

    // Rounded to ten-thousandths with halves away from zero.
    static Money FromDecimal(const TDecimal &Value) { return {Value.ToTenThousandths()}; }
    TDecimal ToDecimal() const { return TDecimal::FromTenThousandths(TenThousandths); }
    bool IsZero() const { return TenThousandths == 0; }

    Money operator-() const { return {-TenThousandths}; }
    Money operator+(const Money &O) const { return {TenThousandths + O.TenThousandths}; }
    Money operator-(const Money &O) const { return {TenThousandths - O.TenThousandths}; }
    Money &operator+=(const Money &O)
    {
        TenThousandths += O.TenThousandths;
        return *this;
    }
    auto operator<=>(const Money &O) const = default;
};

// Two decimals, halves away from zero: (X + 0.00000001) x 100 for X > 0, (X - 0.00000001) x 100 otherwise,
// rounded to an integer with ties to even, divided by 100.
Money RoundMoney(const TDecimal &X);
// A multiple of 0.5: with F the fraction (toward zero) of X + 0.00000001, the integer part of X for F < 0.25,
// that plus 0.5 for F < 0.75, X rounded to an integer (ties to even) otherwise.
Money RoundToHalf(const TDecimal &X);
// A typed quantity: the number with at most eight decimals (halves away from zero).
TDecimal TypedQuantity(const TDecimal &X);

// The value with exactly Decimals decimals (halves away from zero) and Separator between the parts: 1.005
// with 2 gives "1.01", -2.345 gives "-2.35", 2.5 with 0 gives "3".
QByteArray FormatMoney(const TDecimal &Value, int Decimals, char Separator = '.');
inline QByteArray FormatMoney(const Money &Value, int Decimals, char Separator = '.')
{
    return FormatMoney(Value.ToDecimal(), Decimals, Separator);
}
