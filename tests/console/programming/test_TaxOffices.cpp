// The console's tax-office query: the whole table as display entries, and the matching of a filter, whose
// lower-casing leaves the Polish letters as they are.
#include "Common.Conversions.h"
#include "ConsoleTaxOffices.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

// The literals in this source are UTF-8 while the display entries are Windows-1250 bytes, so
// expected entries are converted before comparing.
QByteArray W(const char *Utf8)
{
    return TConverter::StrToAnsi(QString::fromUtf8(Utf8));
}

TEST(ConsoleTaxOffices, TheWholeTableAsEntries)
{
    // The stale entry shows that the query replaces the content of the list: appending would give
    // 401 entries.
    QByteArrayList list{"left over"};
    GetTaxOffices(list, TTaxOffice{});
    ASSERT_EQ(list.size(), 400);
    EXPECT_EQ(list.front(), W("Urząd Skarbowy w Bolesławcu [0202]")) << "Windows-1250";
    EXPECT_TRUE(list.back().endsWith("[3271]"));
    for (const QByteArray &entry : list) {
        // The suffix, such as " [3271]", takes 7 characters: a blank, two brackets and four
        // digits. A longer entry therefore has a name before it.
        ASSERT_GT(entry.size(), 7);
        EXPECT_EQ(entry.right(7).left(2), " [") << entry.toStdString();
        EXPECT_EQ(TaxOfficeEntryCode(entry).size(), 4);
    }
    EXPECT_EQ(TaxOfficeEntryCode(list.back()), "3271");
    EXPECT_EQ(TaxOfficeEntryName(list.front()), W("Urząd Skarbowy w Bolesławcu"));
}

TEST(ConsoleTaxOffices, Matching)
{
    const TTaxOffice krakow{
        "Pierwszy Urząd Skarbowy w Krakowie", "1206", "małopolskie", "Kraków", "Wrocławska", "20", "30-006"};
    const TTaxOffice lodz{
        "Drugi Urząd Skarbowy Łódź-Bałuty", "1008", "łódzkie", "Łódź", "Ciesielska", "3/5", "91-534"};
    struct Case {
        const char *Name;
        TTaxOffice Filter;
        bool Krakow, Lodz;
    };
    // Builds a filter with the city alone. The fields left empty do not restrict the match.
    auto city = [](const char *Text) {
        TTaxOffice f;
        f.Miasto = Text;
        return f;
    };
    TTaxOffice nameAndCity = city("kraków");
    nameAndCity.NazwaUrzedu = "pierwszy";
    TTaxOffice nameNotCity = city("łódź");
    nameNotCity.NazwaUrzedu = "pierwszy";
    TTaxOffice postal;
    // Without its blanks this is 30-0, which is part of 30-006 but not of 91-534. A city of
    // blanks, in contrast, does not count as an empty filter.
    postal.Kod = " 30-0 ";
    const Case cases[] = {
        {"empty filter", {}, true, true},
        {"\"k\" lower-cases K", city("k"), true, false},
        {"\"ł\" does not find Ł", city("ł"), false, false},
        {"\"Ł\" finds Ł", city("Ł"), false, true},
        {"blanks match none", city("   "), false, false},
        {"name and city both", nameAndCity, true, false},
        {"name matches, city not", nameNotCity, false, false},
        {"trimmed postal code, substring", postal, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TaxOfficeMatches(krakow, c.Filter), c.Krakow) << c.Name;
        EXPECT_EQ(TaxOfficeMatches(lodz, c.Filter), c.Lodz) << c.Name;
    }
}

TEST(ConsoleTaxOffices, CityFilterOnTheTable)
{
    // Only the offices of dolnośląskie carry addresses in the built-in table, so a city finds those.
    TTaxOffice filter;
    // Only the W needs lower-casing to match; the ł is already small in the table's spelling.
    filter.Miasto = "wrocław";
    QByteArrayList list;
    GetTaxOffices(list, filter);
    ASSERT_FALSE(list.isEmpty());
    for (const TTaxOffice &office : TaxOfficesArray())
        if (TaxOfficeMatches(office, filter)) {
            // The filter is a substring, so this checks that it picks up no other town whose name
            // merely contains it.
            EXPECT_EQ(office.Miasto, QString::fromUtf8("Wrocław"));
            EXPECT_TRUE(office.KodUrzedu.startsWith("02"));
        }
    // The list still holds the offices found before, so an empty result also shows that a query
    // without matches clears it.
    filter.Miasto = "Atlantyda";
    GetTaxOffices(list, filter);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
