/*
 * Converts tax rates between integers, display text and the device's notation, and keeps one rate
 * for each letter from A to G. A rate is an integer in hundredths of a percent, with small
 * negative values reserved for the special cases, so each conversion handles those before it does
 * arithmetic. Access by letter goes through indexOf, which checks the range.
 */
#include "FiscalPrinter.TaxRates.h"

#include "Common.IniFile.h"

#include <QLocale>
#include <cmath>

// These texts work both ways: TaxRateToString shows them and StringToTaxRate compares with them.
// They must differ from each other, or the first match would win and a rate would not survive the
// round trip.
QString rstrTaxRateUndefined = QString();
QString rstrTaxRateOther = QStringLiteral("inna");
QString rstrTaxRateUnused = QStringLiteral("brak");
QString rstrTaxRateFree = QStringLiteral("zw");
QString rstrTaxRateLetterUnknown = QStringLiteral("Nieznana litera stawki podatkowej: %s.");

namespace {

// Value / 100 with two decimals, trailing zeros cut one by one, then a trailing separator.
QString trimmedPercent(int Value, QChar separator)
{
    QString text = QString::number(Value / 100.0, 'f', 2);
    text.replace(QLatin1Char('.'), separator);
    // The separator stops this loop, so zeros of the whole part survive: 1000 goes from "10.00"
    // through "10." to "10", and 0 ends as "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(separator))
        text.chop(1);
    return text;
}

} // namespace

QString TaxRateToString(int Value)
{
    // Without these cases a special value would be printed as a number: free, which is -1, would
    // show as a rate of -0.01 percent.
    switch (Value) {
    case TAX_RATE_UNDEFINED:
        return rstrTaxRateUndefined;
    case TAX_RATE_OTHER:
        return rstrTaxRateOther;
    case TAX_RATE_UNUSED:
        return rstrTaxRateUnused;
    case TAX_RATE_FREE:
        return rstrTaxRateFree;
    default:
        break;
    }
    const QString separator = QLocale().decimalPoint();
    return trimmedPercent(Value, separator.isEmpty() ? QLatin1Char('.') : separator.at(0)) + QLatin1Char('%');
}

int StringToTaxRate(const QString &Value)
{
    if (Value == rstrTaxRateUndefined)
        return TAX_RATE_UNDEFINED;
    if (Value == rstrTaxRateOther)
        return TAX_RATE_OTHER;
    if (Value == rstrTaxRateUnused)
        return TAX_RATE_UNUSED;
    if (Value == rstrTaxRateFree)
        return TAX_RATE_FREE;
    QString text = Value;
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    if (percent >= 0)
        text.remove(percent, 1);
    bool ok = false;
    const double number = QLocale().toDouble(text, &ok);
    if (!ok)
        return TAX_RATE_UNDEFINED;
    // Rounds because binary fractions are inexact: 0.29 * 100 gives 28.999999999999996, which a
    // plain cast would cut to 28.
    const double hundredths = std::nearbyint(number * 100.0);
    // Converting a double that is not finite or does not fit into int is undefined behaviour, so
    // such input is turned away before the cast.
    if (!std::isfinite(hundredths) || hundredths > 2147483647.0 || hundredths < -2147483648.0)
        return TAX_RATE_UNDEFINED;
    return int(hundredths);
}

QString TaxRateToDeviceString(int Value)
{
    switch (Value) {
    case TAX_RATE_UNDEFINED:
    case TAX_RATE_OTHER:
        return QString();
    case TAX_RATE_UNUSED:
        return QStringLiteral("101");
    case TAX_RATE_FREE:
        return QStringLiteral("100");
    default:
        return trimmedPercent(Value, QLatin1Char('.'));
    }
}

TTaxRates::TTaxRates()
{
    Reset();
}

int TTaxRates::indexOf(QChar PTU)
{
    // 'A' gives 0 and 'G' gives 6; a lower-case 'a' gives 32 and is refused like any other
    // character.
    const int index = PTU.unicode() - 'A';
    if (index < 0 || index >= Count)
        throw ETaxRateLetterNotFound(QString(rstrTaxRateLetterUnknown).replace(QLatin1String("%s"), PTU));
    return index;
}

int &TTaxRates::operator[](QChar PTU)
{
    return FRates[size_t(indexOf(PTU))];
}

int TTaxRates::operator[](QChar PTU) const
{
    return FRates[size_t(indexOf(PTU))];
}

QString TTaxRates::GetToText(QChar PTU) const
{
    return TaxRateToString((*this)[PTU]);
}

QString TTaxRates::GetToDeviceString(QChar PTU) const
{
    return TaxRateToDeviceString((*this)[PTU]);
}

void TTaxRates::Reset()
{
    FRates.fill(TAX_RATE_UNDEFINED);
}

void TTaxRates::SaveToIniFile(TIniFile &IniFile, const QString &Section) const
{
    // Stores the raw integers, so special values such as -1 for free come back unchanged and the
    // file does not depend on the locale.
    for (int i = 0; i < Count; ++i)
        IniFile.WriteInteger(Section, QStringLiteral("TaxRate") + QChar('A' + i), FRates[size_t(i)]);
}

void TTaxRates::LoadFromIniFile(const TIniFile &IniFile, const QString &Section)
{
    // The present rate is passed as the default value, so what the object holds before loading
    // matters.
    for (int i = 0; i < Count; ++i)
        FRates[size_t(i)] =
            IniFile.ReadInteger(Section, QStringLiteral("TaxRate") + QChar('A' + i), FRates[size_t(i)]);
}
