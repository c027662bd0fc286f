#pragma once

#include "Common.Exception.h"

#include <QChar>
#include <QString>
#include <array>

class TIniFile;

// A tax rate in hundredths of a percent (2300 = 23 %), or one of the special values below.
constexpr int TAX_RATE_UNDEFINED = -4;
constexpr int TAX_RATE_OTHER = -3;
constexpr int TAX_RATE_UNUSED = -2;
constexpr int TAX_RATE_FREE = -1;

constexpr int DEFAULT_TAX_RATE_A = 2300;
constexpr int DEFAULT_TAX_RATE_B = 800;
constexpr int DEFAULT_TAX_RATE_C = 500;
constexpr int DEFAULT_TAX_RATE_D = 0;
constexpr int DEFAULT_TAX_RATE_E = TAX_RATE_FREE;
constexpr int DEFAULT_TAX_RATE_F = TAX_RATE_UNUSED;
constexpr int DEFAULT_TAX_RATE_G = TAX_RATE_UNUSED;

extern QString rstrTaxRateUndefined;
extern QString rstrTaxRateOther;
extern QString rstrTaxRateUnused;
extern QString rstrTaxRateFree;
extern QString rstrTaxRateLetterUnknown;

// A letter other than A to G.
HALVOR_DECLARE_EXCEPTION(ETaxRateLetterNotFound, Exception);

// Display text: the special texts, else the percentage in the user's locale without trailing zeros ("5,5%").
QString TaxRateToString(int Value);
// Inverse of TaxRateToString; any text it cannot read gives TAX_RATE_UNDEFINED.
int StringToTaxRate(const QString &Value);
// The device's form: "" for undefined and other, "101" unused, "100" exempt, else "8.5" (full stop always).
QString TaxRateToDeviceString(int Value);

// The seven rates of the letters A to G.
class TTaxRates {
public:
    static constexpr int Count = 7;

    TTaxRates();

    // Item access by letter; a letter other than A-G raises ETaxRateLetterNotFound.
    int &operator[](QChar PTU);
    int operator[](QChar PTU) const;
    int Get(QChar PTU) const { return (*this)[PTU]; }
    void Set(QChar PTU, int Value) { (*this)[PTU] = Value; }

    QString GetToText(QChar PTU) const;
    QString GetToDeviceString(QChar PTU) const;
    void Reset();

    // Keys "TaxRateA" .. "TaxRateG" in the given section.
    void SaveToIniFile(TIniFile &IniFile, const QString &Section) const;
    void LoadFromIniFile(const TIniFile &IniFile, const QString &Section);

    bool operator==(const TTaxRates &Other) const = default;

private:
    static int indexOf(QChar PTU);
    std::array<int, Count> FRates;
};
