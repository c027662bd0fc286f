/*
 * Checks how tax rates turn into display text, device text and back, and how TTaxRates stores them
 * by letter and in an ini file. A rate is an integer in hundredths of a percent, so 2300 is 23%,
 * while negative values stand for special cases such as exempt or undefined. The display forms
 * depend on the default locale, which is shared by the whole process, so the tests that need a
 * decimal comma switch it for their own duration.
 */
#include "Common.IniFile.h"
#include "FiscalPrinter.TaxRates.h"
#include "TestSupport.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps Polish as the default locale while the object lives, then sets the C locale. It has to be
// a named local variable: a temporary would be destroyed before the first check.
struct PolishLocale {
    PolishLocale() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    ~PolishLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(TaxRateTexts, DisplayAndDeviceForms)
{
    PolishLocale polish;
    // The two forms differ in more than the percent sign: 550 is "5,5%" on display but "5.5" for
    // the device, whatever the locale. Exempt and unused become 100 and 101 there, and -3 and -4
    // an empty text.
    struct Case {
        int value;
        const char *display;
        const char *device;
    } cases[] = {
        {2300, "23%", "23"},  {800, "8%", "8"},     {0, "0%", "0"},       {1000, "10%", "10"},
        {550, "5,5%", "5.5"}, {850, "8,5%", "8.5"}, {5, "0,05%", "0.05"}, {-1, "zw", "100"},
        {-2, "brak", "101"},  {-3, "inna", ""},     {-4, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TaxRateToString(c.value), QString::fromUtf8(c.display)) << c.value;
        EXPECT_EQ(TaxRateToDeviceString(c.value), QString::fromUtf8(c.device)) << c.value;
    }
}

TEST(TaxRateTexts, ParsedBack)
{
    PolishLocale polish;
    // One percent sign is optional, a second makes the text invalid. Special texts are
    // case-sensitive, and anything unknown gives -4. Halves go to the even neighbour: 5,125 is
    // 512.5 and gives 512, 5,135 is 513.5 and gives 514.
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"23%", 2300}, {"23", 2300}, {"5,5%", 550}, {"5,125", 512}, {"5,135", 514}, {"zw", -1},
        {"ZW", -4},    {"", -4},     {"brak", -2},  {"inna", -3},   {"abc", -4},    {"8,5%%", -4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringToTaxRate(QString::fromUtf8(c.text)), c.value) << c.text;
    for (int value : {2300, 800, 0, 550, 5, -1, -2, -3, -4})
        EXPECT_EQ(StringToTaxRate(TaxRateToString(value)), value) << value;
}

TEST(TaxRateTexts, TranslatedSpecialTextsAreUsed)
{
    // The text is a global variable, so it is put back at the end for the tests that follow. While
    // it is replaced, "zw" is no longer recognised.
    const QString saved = rstrTaxRateFree;
    rstrTaxRateFree = QStringLiteral("exempt");
    EXPECT_EQ(TaxRateToString(TAX_RATE_FREE), QStringLiteral("exempt"));
    EXPECT_EQ(StringToTaxRate(QStringLiteral("exempt")), TAX_RATE_FREE);
    EXPECT_EQ(StringToTaxRate(QStringLiteral("zw")), TAX_RATE_UNDEFINED);
    rstrTaxRateFree = saved;
}

TEST(TaxRates, LettersResetAndIniKeys)
{
    TTaxRates rates;
    for (QChar letter = 'A'; letter <= 'G'; letter = QChar(letter.unicode() + 1))
        EXPECT_EQ(rates[letter], TAX_RATE_UNDEFINED);
    // Only capital A to G are valid; the letter after the range and a lower-case one both throw.
    EXPECT_THROW(rates[QChar('H')], ETaxRateLetterNotFound);
    EXPECT_THROW(rates[QChar('a')], ETaxRateLetterNotFound);

    rates['A'] = 2300;
    rates['E'] = TAX_RATE_FREE;
    rates['F'] = TAX_RATE_UNUSED;
    EXPECT_EQ(rates.GetToDeviceString('E'), QStringLiteral("100"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kreator.txt"));
    {
        // The inner block ends this object's life before the file is read as raw bytes.
        TIniFile ini(path);
        rates.SaveToIniFile(ini, QStringLiteral("TaxRates"));
    }
    const QByteArray text = testsupport::readFile(path);
    EXPECT_TRUE(text.contains("TaxRateA=2300\r\n"));
    EXPECT_TRUE(text.contains("TaxRateE=-1\r\n"));
    EXPECT_TRUE(text.contains("TaxRateG=-4\r\n"));

    TTaxRates loaded;
    loaded['B'] = 800; // a key missing from the file keeps the current rate
    TIniFile ini(path);
    // B was never set in the saved rates, so its key would load as -4. Deleting it lets the 800
    // set above survive.
    ini.DeleteKey(QStringLiteral("TaxRates"), QStringLiteral("TaxRateB"));
    loaded.LoadFromIniFile(ini, QStringLiteral("TaxRates"));
    EXPECT_EQ(loaded['A'], 2300);
    EXPECT_EQ(loaded['B'], 800);
    EXPECT_EQ(loaded['E'], TAX_RATE_FREE);
    EXPECT_EQ(loaded['F'], TAX_RATE_UNUSED);

    loaded.Reset();
    EXPECT_EQ(loaded, TTaxRates());
}
