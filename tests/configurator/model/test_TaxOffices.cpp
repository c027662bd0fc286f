/*
 * Checks the built-in table of tax offices and the search over it. The table tests pin its size,
 * its ascending code order, the form of its fields and some exact rows. The search tests call
 * GetTaxOffices, which fills two parallel lists, codes and names, with the offices that match a
 * filter. Results keep the table's order, so the expected code lists below are ascending too.
 * Codes are compared as text, because a leading zero as in 0202 is part of the code.
 */
#include "TaxOffices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

namespace {

TEST(TaxOfficesTable, HoldsThe400OfficesInCodeOrderWithCompleteKeyFields)
{
    const QList<TTaxOffice> &offices = TaxOfficesArray();
    // ASSERT stops the test here on a wrong size, since first() and last() must not be called on
    // an empty list.
    ASSERT_EQ(offices.size(), 400);
    EXPECT_EQ(offices.first().KodUrzedu, "0202");
    EXPECT_EQ(offices.last().KodUrzedu, "3271");

    QSet<QString> voivodeships;
    QHash<QString, QString> voivodeshipOfRegion;
    for (qsizetype i = 0; i < offices.size(); ++i) {
        const TTaxOffice &o = offices[i];
        // Adds the office code to any failure inside the loop, which otherwise would not tell
        // which of the 400 rows is wrong.
        SCOPED_TRACE(o.KodUrzedu.toStdString());
        EXPECT_EQ(o.KodUrzedu.size(), 4);
        for (QChar c : o.KodUrzedu)
            EXPECT_TRUE(c.isDigit());
        EXPECT_FALSE(o.NazwaUrzedu.isEmpty());
        EXPECT_FALSE(o.Wojewodztwo.isEmpty());
        EXPECT_EQ(o.Wojewodztwo, o.Wojewodztwo.toLower());
        // The comparison is textual, but it agrees with numeric order because each code is checked
        // to be four digits long.
        if (i > 0) { // strictly ascending, so also unique
            EXPECT_LT(offices[i - 1].KodUrzedu, o.KodUrzedu);
        }
        voivodeships.insert(o.Wojewodztwo);
        // The first two digits group the offices of one voivodeship.
        const QString region = o.KodUrzedu.left(2);
        // The first office of a region only records its voivodeship and later ones must agree with
        // it: 0202 sets dolnośląskie for "02", and 0271 is then held to that.
        if (voivodeshipOfRegion.contains(region)) {
            EXPECT_EQ(voivodeshipOfRegion.value(region), o.Wojewodztwo);
        }
        voivodeshipOfRegion.insert(region, o.Wojewodztwo);
    }
    EXPECT_EQ(voivodeships.size(), 16);
}

TEST(TaxOfficesTable, CellsLandInTheirFieldsAndNamesStayByteExact)
{
    const QList<TTaxOffice> &offices = TaxOfficesArray();
    ASSERT_EQ(offices.size(), 400);
    const TTaxOffice &first = offices.first();
    EXPECT_EQ(first.NazwaUrzedu, QStringLiteral("Urząd Skarbowy w Bolesławcu"));
    EXPECT_EQ(first.KodUrzedu, "0202");
    EXPECT_EQ(first.Wojewodztwo, QStringLiteral("dolnośląskie"));
    EXPECT_EQ(first.Miasto, QStringLiteral("Bolesławiec"));
    EXPECT_EQ(first.Ulica, "Garncarska");
    EXPECT_EQ(first.Numer, "10");
    EXPECT_EQ(first.Kod, "59-700");

    // Looking names up by code keeps these checks independent of row positions. A code that is
    // absent yields an empty string and so fails the comparison.
    QHash<QString, QString> names;
    for (const TTaxOffice &o : offices)
        names.insert(o.KodUrzedu, o.NazwaUrzedu);
    EXPECT_EQ(names.value("0204"), QStringLiteral("Urząd Skarbowy w  Dzierżoniowie")); // two blanks kept
    EXPECT_EQ(names.value("0271"), QStringLiteral("Dolnośląski Urząd Skarbowy we Wrocławiu"));
    EXPECT_EQ(names.value("1473"), QStringLiteral("Trzeci Mazowiecki Urząd Skarbowy w Radomiu"));
    EXPECT_EQ(names.value("3271"), QStringLiteral("Zachodniopomorski Urząd Skarbowy w Szczecinie"));
    EXPECT_EQ(offices.last().Wojewodztwo, QStringLiteral("zachodniopomorskie"));
}

TEST(GetTaxOffices, EmptyFilterListsEveryOfficeAndReplacesWhatTheListsHeld)
{
    // The lists start with different lengths, one and two entries. Ending at exactly 400 each
    // shows that old content is dropped and not appended to.
    QStringList codes{"stale"}, names{"stale", "more"};
    GetTaxOffices(codes, names, EmptyTaxOfficeFilter);
    ASSERT_EQ(codes.size(), 400);
    ASSERT_EQ(names.size(), 400);
    const QList<TTaxOffice> &offices = TaxOfficesArray();
    // Entry i of both lists belongs to table row i, so a position chosen in one list can be used
    // in the other.
    for (int i = 0; i < 400; ++i) {
        EXPECT_EQ(codes[i], offices[i].KodUrzedu);
        EXPECT_EQ(names[i], offices[i].NazwaUrzedu);
    }
}

TEST(GetTaxOffices, FiltersBySubstringOfCodeAndNameIgnoringCase)
{
    struct Case {
        const char *code;
        const char *name;
        QStringList expected;
    };
    const QStringList lodz{"1008", "1009", "1010", "1011", "1012", "1013", "1014"};
    // An empty text puts no condition on its field, and when both are given an office has to match
    // both: "02" with "wrocław" yields only codes containing 02.
    const Case cases[] = {
        {"", "skarbowy w war", {"1471", "1472"}},
        {"", "SKARBOWY W WAR", {"1471", "1472"}},
        {"", "  Dzierżoniowie ", {"0204"}}, // the trimmed text is searched
        {"02", "wrocław", {"0224", "0225", "0226", "0227", "0228", "0229", "0271"}},
        {"", "ŁÓDŹ", lodz}, // Polish capitals are lower-cased as well
        {"", "łódź", lodz},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.name);
        TTaxOffice filter;
        filter.KodUrzedu = QString::fromUtf8(c.code);
        filter.NazwaUrzedu = QString::fromUtf8(c.name);
        QStringList codes, names;
        GetTaxOffices(codes, names, filter);
        EXPECT_EQ(codes, c.expected);
        ASSERT_EQ(names.size(), codes.size());
        // Checks the names list against the filter, trimmed and lower-cased on both sides, since
        // the expected values cover only the codes.
        for (qsizetype i = 0; i < codes.size(); ++i)
            EXPECT_TRUE(names[i].toLower().contains(filter.NazwaUrzedu.trimmed().toLower()));
    }

    // A code is matched anywhere, not only at the start.
    QStringList codes, names;
    TTaxOffice byCode;
    byCode.KodUrzedu = "14";
    GetTaxOffices(codes, names, byCode);
    // 0214 and 3214 contain "14" in their last two digits, 1402 in its first two. As the table
    // order is kept, the first two of these are also the ends of the result.
    EXPECT_EQ(codes.size(), 65);
    EXPECT_EQ(codes.first(), "0214");
    EXPECT_TRUE(codes.contains("1402"));
    EXPECT_EQ(codes.last(), "3214");
}

// Blanks are not the same as an empty filter: a code of three blanks or a city of one blank
// matches no office, just as the unknown code 9999 does.
TEST(GetTaxOffices, FiltersThatMatchNothingGiveEmptyLists)
{
    TTaxOffice blankCode, unknownCode;
    blankCode.KodUrzedu = "   ";
    unknownCode.KodUrzedu = "9999";
    TTaxOffice blankCity;
    blankCity.Miasto = " ";
    for (const TTaxOffice &filter : {blankCode, unknownCode, blankCity}) {
        // Both lists start filled, so this also proves that they are cleared when nothing matches.
        QStringList codes{"x"}, names{"y"};
        GetTaxOffices(codes, names, filter);
        EXPECT_TRUE(codes.isEmpty());
        EXPECT_TRUE(names.isEmpty());
    }
}

} // namespace
