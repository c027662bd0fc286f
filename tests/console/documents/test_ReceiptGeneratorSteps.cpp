// The generator's decisions with a scripted random source: goods rows per mode, line counts and quantities,
// names and tax letters, totals against the device's totalizers, the report schedule and the documents.
#include "Common.IniFile.h"
#include "ReceiptGenerator.Steps.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Answers Random(n) from a script (each value below n) and records every n asked for.
class TScriptedRandom : public IRandomSource {
public:
    // The script is copied, so each test states its draws in the order in which the code is
    // expected to make them.
    explicit TScriptedRandom(std::initializer_list<int> Values = {}) : FValues(Values) {}
    int Random(int N) override
    {
        Asked.push_back(N);
        // Recorded but answered without using up a script value, so a script lists only the draws
        // that have a real choice.
        if (N <= 0)
            return 0;
        // Running out fails the test, but the draw still returns 0, so the calling code can finish
        // and the remaining checks are reported too.
        EXPECT_FALSE(FValues.empty()) << "no scripted value left for Random(" << N << ")";
        if (FValues.empty())
            return 0;
        const int v = FValues.front();
        FValues.pop_front();
        // A real source stays below N, so a larger scripted value would test a case that cannot
        // happen. This catches a script that no longer fits the ranges the code asks for.
        EXPECT_LT(v, N);
        return v;
    }
    std::vector<int> Asked;

private:
    std::deque<int> FValues;
};

// Builds a table of the given names, each with letter A and price 1.00, and pads it with unnamed
// rows up to Rows. An empty name makes a gap in the middle of the table. A list longer than Rows
// is kept whole.
GeneratorSettings WithNames(std::initializer_list<const char *> Names, int Rows = 250)
{
    GeneratorSettings s;
    for (const char *n : Names)
        s.Goods.append({QString::fromUtf8(n), "A", "1.00"});
    while (s.Goods.size() < Rows)
        s.Goods.append(TGoodsRow{});
    return s;
}

// Follows a run's choice of goods: the first row comes from the settings alone, each later one
// from the row before it. The numbers start at 1, and at least one row is returned even for a
// Count of 0.
std::vector<int> Rows(const GeneratorSettings &S, IRandomSource &R, int Count)
{
    std::vector<int> rows{FirstGoodsRow(S, R)};
    while (static_cast<int>(rows.size()) < Count)
        rows.push_back(NextGoodsRow(S, R, rows.back()));
    return rows;
}

TEST(ReceiptGeneratorSteps, GoodsRowsFollowTheMode)
{
    TScriptedRandom none;
    GeneratorSettings range = WithNames({"a", "b", "c", "d", "e", "f"});
    range.SectionOption = 1, range.Beg = "3", range.End = "5";
    EXPECT_EQ(Rows(range, none, 7), (std::vector<int>{3, 4, 5, 3, 4, 5, 3}));

    // Row 5 is unnamed and lies inside the range 3 to 6, so f in row 6 is never reached.
    GeneratorSettings gap = WithNames({"a", "b", "c", "d", "", "f"});
    gap.SectionOption = 1, gap.Beg = "3", gap.End = "6";
    EXPECT_EQ(Rows(gap, none, 4), (std::vector<int>{3, 4, 3, 4})) << "an unnamed row restarts the range";

    // Without a range the named rows run from 1 to the first unnamed one: row 4 is empty, so 3 is
    // followed by 1.
    GeneratorSettings all = WithNames({"a", "b", "c"});
    EXPECT_EQ(Rows(all, none, 5), (std::vector<int>{1, 2, 3, 1, 2}));
    // Here the table has no unnamed row to stop at, so the wrap has to come from the size of the
    // grid.
    GeneratorSettings full = WithNames({"a", "b"}, 2);
    EXPECT_EQ(Rows(full, none, 3), (std::vector<int>{1, 2, 1})) << "the last grid row wraps";

    // A range beyond the table reads as an unnamed row and stays there; nothing past the grid is read.
    GeneratorSettings far = WithNames({"a"});
    far.SectionOption = 1, far.Beg = "99999", far.End = "99999";
    EXPECT_EQ(Rows(far, none, 3), (std::vector<int>{99999, 99999, 99999}));
    EXPECT_TRUE(far.Row(99999).Name.isEmpty());
    // Neither the range nor the full table may use the random source; a draw there would shift the
    // values meant for later ones.
    EXPECT_TRUE(none.Asked.empty());
}

TEST(ReceiptGeneratorSteps, DrawnRowsSkipUnnamedOnes)
{
    GeneratorSettings s = WithNames({"a", "", "c", "", ""});
    s.SectionOption = 2, s.Items = "5";
    // A draw v means row v + 1, so these are rows 3, 2, 4 and 1. Rows 2 and 4 have no name and are
    // replaced by the next draw, which leaves 3 and 1 after four draws for two rows.
    TScriptedRandom r{2, 1, 3, 0};
    EXPECT_EQ(Rows(s, r, 2), (std::vector<int>{3, 1})) << "rows 2 and 4 are drawn again";
    EXPECT_EQ(r.Asked, (std::vector<int>{5, 5, 5, 5}));

    // ItemsEd "0": Random(0) is 0, so row 1 is used as long as it has a name.
    GeneratorSettings zero = WithNames({"a"});
    zero.SectionOption = 2, zero.Items = "0";
    TScriptedRandom z;
    EXPECT_EQ(Rows(zero, z, 3), (std::vector<int>{1, 1, 1}));
    // An output of DrawableRowExists, set to an impossible value first, so that the 1 below must
    // have been written by the call. Items "0" still gives row 1 as the last row that can be
    // drawn.
    int limit = -1;
    EXPECT_TRUE(DrawableRowExists(zero, limit));
    EXPECT_EQ(limit, 1);

    // The only named row is the third, beyond the two that can be drawn. This check has to come
    // before any drawing, which would otherwise repeat without end.
    GeneratorSettings empty = WithNames({"", "", "a"});
    empty.SectionOption = 2, empty.Items = "2";
    EXPECT_FALSE(DrawableRowExists(empty, limit)) << "no named row among the drawn ones";
    EXPECT_EQ(limit, 2);
}

TEST(ReceiptGeneratorSteps, LinesAndQuantities)
{
    GeneratorSettings s;
    s.Lines = "4", s.Quantity = "2";
    TScriptedRandom fixed;
    EXPECT_EQ(LinesPerReceipt(s, fixed), 4);
    EXPECT_EQ(FormatMoney(LineQuantity(s, fixed), 4), "2.0000");
    EXPECT_TRUE(fixed.Asked.empty());

    s.LinesOption = 1, s.QuantitiesOption = 1;
    // The line count is 1 + Random(4), so 0 and 3 give 1 and 4 lines. The quantity is 1 +
    // Random(20000) / 10000, so 0 gives 1.0000 and 19999 gives 2.9999; 3 is never reached.
    TScriptedRandom r{0, 3, 0, 19999};
    EXPECT_EQ(LinesPerReceipt(s, r), 1);
    EXPECT_EQ(LinesPerReceipt(s, r), 4);
    EXPECT_EQ(FormatMoney(LineQuantity(s, r), 4), "1.0000");
    EXPECT_EQ(FormatMoney(LineQuantity(s, r), 4), "2.9999");
    EXPECT_EQ(r.Asked, (std::vector<int>{4, 4, 20000, 20000}));

    // The script is used up by now, so a draw made before the text is converted would fail the
    // test as well.
    s.Lines = "x";
    EXPECT_THROW(LinesPerReceipt(s, r), EConvertError);
}

TEST(ReceiptGeneratorSteps, LineValues)
{
    // The line value is price times quantity, rounded to two places and never below 0.01. For the
    // last case, 0.10 x 2.9999 = 0.29999 becomes 0.30.
    struct Case {
        const char *price, *quantity, *value;
    } cases[] = {
        {"0.001", "1", "0.01"},  // below a grosz: at least 0.01
        {"0,004", "1", "0.01"},  // the local separator
        {"1.005", "1", "1.01"},  // halves away from zero
        {"2.50", "1.5", "3.75"}, //
        {"0.10", "2.9999", "0.30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatMoney(LineValue(LinePrice(c.price), *TDecimal::Parse(c.quantity)), 2), c.value)
            << c.price << " x " << c.quantity;
    // A price that is empty or no number throws instead of counting as zero, which the minimum
    // would silently turn into a sale for 0.01.
    EXPECT_THROW(LinePrice(""), EConvertError);
    EXPECT_THROW(LinePrice("abc"), EConvertError);
}

TEST(ReceiptGeneratorSteps, TaxLettersOfRandomNames)
{
    // A character decides when it is one of the available letters, in either case, or a digit that
    // indexes them from 0: 1 gives B and 3 gives D. "x9b2" takes B from its b, not the C that 2
    // would give; x and 9 match nothing. A name without a match gets A, and the result is always
    // upper case.
    struct Case {
        const char *name, *available, *letter;
    } cases[] = {
        {"x9b2", "ABC", "B"}, {"q1z", "ABC", "B"}, {"xyz", "ABC", "A"}, {"Zz", "abcdefgz", "Z"},
        {"ąć c", "ABC", "C"}, {"", "ABC", "A"},    {"3", "ABCD", "D"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaxLetterFromName(QString::fromUtf8(c.name), c.available), c.letter) << c.name;

    // The result is never empty: A remains both when the letters are not to be used and when none
    // are known, so a name can always be given a letter.
    EXPECT_EQ(AvailableTaxLetters(false, "ABC"), "A");
    EXPECT_EQ(AvailableTaxLetters(true, ""), "A");
    EXPECT_EQ(AvailableTaxLetters(true, "ABCDE"), "ABCDE");

    GeneratorSettings s = WithNames({"Chleb"});
    s.Goods[0].Rate = "B";
    TScriptedRandom none;
    EXPECT_EQ(LineName(s, none, 1), "Chleb");
    EXPECT_EQ(LineTaxLetter(s, 1, "Chleb", "ABC"), "B") << "table names keep the table's letter";
    // With random names the row's own letter B no longer counts; the letter comes from the name
    // that is printed.
    s.RandomNames = 1;
    EXPECT_EQ(LineTaxLetter(s, 1, "c", "ABC"), "C");
}

TEST(ReceiptGeneratorSteps, RandomNames)
{
    GeneratorSettings s;
    s.RandomNames = 1;
    // The length is the minimum plus Random(maximum - minimum), here 2 + Random(3), so 5 itself is
    // never reached. The other three draws pick from the characters: 2, 0 and 1 give ż, x and y.
    // The ż counts as one character, not as its two UTF-8 bytes.
    s.RandomNameMinLength = "2", s.RandomNameMaxLength = "5", s.RandomNameCharacters = "xyż";
    TScriptedRandom r{1, 2, 0, 1};
    EXPECT_EQ(RandomName(s, r), QString::fromUtf8("żxy")) << "length 2 + 1, then the characters";
    EXPECT_EQ(r.Asked, (std::vector<int>{3, 3, 3, 3}));

    s.RandomNameCharacters.clear();
    // Equal lengths ask for Random(0), which uses no script value, so both values go to the
    // letters: 24 gives y and 0 gives a. With Random(25) the letter z never appears.
    s.RandomNameMaxLength = "2";
    TScriptedRandom letters{24, 0};
    EXPECT_EQ(RandomName(s, letters), "ya") << "'a' + Random(25) without characters";
    EXPECT_EQ(letters.Asked, (std::vector<int>{0, 25, 25}));

    // Equal lengths and a maximum below the minimum give names of the minimum length.
    TClockRandomSource clock;
    EXPECT_EQ(clock.Random(0), 0);
    EXPECT_EQ(clock.Random(-3), 0);
    // A maximum of 1 with a minimum of 4 asks for Random(-3). The clock source answers 0 to that,
    // so the length stays at 4 and does not drop below the minimum.
    for (const char *max : {"4", "1"}) {
        s.RandomNameMinLength = "4", s.RandomNameMaxLength = max;
        EXPECT_EQ(RandomName(s, clock).size(), 4) << max;
    }
}

TEST(ReceiptGeneratorSteps, ReportSchedule)
{
    GeneratorSettings s;
    s.ReceiptCount = "3";
    TScriptedRandom none;
    // -1 stands for no report at all; a receipt count can never equal it.
    EXPECT_EQ(NextReportAt(s, none, 0), -1);
    s.DailyReportOption = 1;
    // Each due point is computed from the one before it, as in a run: 0 + 3 = 3, then 6, then 9.
    std::vector<int> due{NextReportAt(s, none, 0)};
    due.push_back(NextReportAt(s, none, due.back()));
    due.push_back(NextReportAt(s, none, due.back()));
    EXPECT_EQ(due, (std::vector<int>{3, 6, 9}));

    s.DailyReportOption = 2;
    // The drawn gap is 1 + Random(3). From 0 a draw of 0 gives 1, and from 1 a draw of 2 gives 1 +
    // 3 = 4. A gap of 0 would give a due point that the run has already passed.
    TScriptedRandom r{0, 2};
    EXPECT_EQ(NextReportAt(s, r, 0), 1) << "the drawn gap starts at 1, so a report always falls due";
    EXPECT_EQ(NextReportAt(s, r, 1), 4);
}

TEST(ReceiptGeneratorSteps, TotalsAgainstTheDevice)
{
    // The braces start every sum at zero. The first sum belongs to A and the one at index 7 to Z.
    TTotals totals{};
    AddToTotals(totals, "A", *TDecimal::Parse("12.30"));
    // Only the first character chooses the sum, so "Ax" adds to A: 12.30 + 0.70 = 13.00.
    AddToTotals(totals, "Ax", *TDecimal::Parse("0.70"));
    AddToTotals(totals, "Z", *TDecimal::Parse("1.00"));
    AddToTotals(totals, "", *TDecimal::Parse("5.00"));
    AddToTotals(totals, "X", *TDecimal::Parse("5.00"));
    AddToTotals(totals, "a", *TDecimal::Parse("5.00"));
    EXPECT_EQ(FormatMoney(totals[0], 2), "13.00");
    EXPECT_EQ(FormatMoney(totals[7], 2), "1.00");
    // Adding up all the sums shows that none of the three amounts of 5.00 slipped in under another
    // letter: 13.00 + 1.00 = 14.00.
    TDecimal sum;
    for (const TDecimal &t : totals)
        sum += t;
    EXPECT_EQ(FormatMoney(sum, 2), "14.00") << "other letters add to none";

    const QStringList device = TotalizerLines({"13,00", "0,00", "0", "0", "0", "0", "0", "1.00"});
    EXPECT_EQ(device.first(), "A = 13,00");
    EXPECT_EQ(device.last(), "Z = 1.00");
    EXPECT_TRUE(TotalsDifferences(device, totals).isEmpty()) << "decimals compare, not texts";
    EXPECT_TRUE(AnyTotalizerSet(device));
    // Zero counts as unset however it is written, so the text of the device's answer must not be
    // compared directly.
    EXPECT_FALSE(AnyTotalizerSet(TotalizerLines({"0,00", "0.00", "0"})));

    // Only five values come back here, with none for Z. The computed 1.00 in Z is then not
    // reported, because the comparison goes through the device's lines and not through the
    // computed sums.
    const QStringList off = TotalizerLines({"13.01", "0.00", "0.00", "0.00", "0.00"});
    EXPECT_EQ(TotalsDifferences(off, totals), "\r\nTotalizer drukarki: A = 13.01, komputera: 13.00");
}

TEST(ReceiptGeneratorSteps, DocumentsRoundTripAndLimits)
{
    QTemporaryDir dir;
    GeneratorSettings s = WithNames({"Chleb", "Masło", ""}, 3);
    s.SectionOption = 2, s.Items = "7", s.Copies = "12", s.Check = true, s.Protocol = 3, s.DLE = true;
    s.RandomNameCharacters = "abc";
    const QString doc = dir.filePath("g.pgr");
    {
        TIniFile ini(doc);
        WriteGeneratorDocument(ini, s, true, true);
    }
    // Starts as true, so a false afterwards shows that the reader sets it and does not only raise
    // it.
    bool limited = true;
    const GeneratorSettings back = ReadGeneratorDocument(TIniFile(doc), limited);
    EXPECT_FALSE(limited);
    // The cut is made when writing. Reading keeps unnamed rows, as the count of 3 further down
    // shows: it gives three rows although only the first has a name.
    EXPECT_EQ(back.Goods.size(), 2) << "up to the first unnamed row";
    EXPECT_EQ(back.Goods[1].Name, QString::fromUtf8("Masło"));
    EXPECT_EQ(back.Items, "7");
    EXPECT_EQ(back.Copies, "12");
    EXPECT_EQ(back.Protocol, 3);
    EXPECT_TRUE(back.Check && back.DLE && !back.ENQ);
    EXPECT_EQ(back.RandomNameCharacters, "abc");
    EXPECT_FALSE(IsResultsFile(doc)) << "a generator document holds its characters";

    const QString results = dir.filePath("r.pgr");
    {
        TIniFile ini(results);
        // Without its options the document lacks the RandomNameCharacters key, and that absence is
        // what tells results from a generator document.
        WriteGeneratorDocument(ini, s, false, false);
    }
    EXPECT_TRUE(IsResultsFile(results));
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("meine Notizen\r\n");
    text.close();
    EXPECT_FALSE(IsResultsFile(text.fileName()));

    // Counts below 1 still give one row, so a loaded table is never empty. A count within the
    // limit is taken as it stands, even for rows without cells, and only the last case is cut and
    // flagged.
    struct Case {
        const char *count;
        qsizetype rows;
        bool limited;
    } cases[] = {{"-5", 1, false}, {"0", 1, false}, {"3", 3, false}, {"2000000000", MaxLoadedRows, true}};
    for (const Case &c : cases) {
        const QString name = dir.filePath(QStringLiteral("c%1.pgr").arg(c.count));
        {
            TIniFile ini(name);
            ini.WriteString("Database", "11", "pierwszy");
            ini.WriteString("Database", "LinesCount", c.count);
        }
        const GeneratorSettings loaded = ReadGeneratorDocument(TIniFile(name), limited);
        EXPECT_EQ(loaded.Goods.size(), c.rows) << c.count;
        EXPECT_EQ(limited, c.limited) << c.count;
    }
}

TEST(ReceiptGeneratorSteps, ImportedReceiptGivesGoodsAndDefaults)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("p.par");
    {
        TIniFile ini(name);
        // The key is the row followed by the column: 0 holds the name, 2 the tax letter and 3 the
        // price. Row 3 is left out on purpose, so Ser in row 4 must not be imported.
        ini.WriteString("Bill lines", "10", "Chleb");
        ini.WriteString("Bill lines", "12", "A");
        ini.WriteString("Bill lines", "13", "3.50");
        ini.WriteString("Bill lines", "20", "Mleko");
        ini.WriteString("Bill lines", "23", "2.10");
        ini.WriteString("Bill lines", "40", "Ser");
    }
    const GeneratorSettings s = ImportReceiptDocument(TIniFile(name));
    ASSERT_EQ(s.Goods.size(), 2) << "row 3 has no name: the table ends there";
    EXPECT_EQ(s.Goods[0].Price, "3.50");
    EXPECT_TRUE(s.Goods[1].Rate.isEmpty());
    EXPECT_EQ(s.Goods[1].Price, "2.10");
    // What the receipt does not supply comes from the generator's defaults.
    EXPECT_EQ(s.Items, "10");
    EXPECT_EQ(s.Copies, "1");
}

TEST(ReceiptGeneratorSteps, NamesCheck)
{
    // Case is ignored when names are compared. The message uses the spelling of the earlier of the
    // two rows, "chleb" and not "CHLEB".
    EXPECT_EQ(CheckNames({"Mleko", "chleb", "Ser", "CHLEB"}),
              QString::fromUtf8("Nazwa \"chleb\" powtarza się."));
    EXPECT_EQ(CheckNames({"Mleko", "Chleb"}), QString::fromUtf8("Żadna z nazw nie powtarza się."));
    // Two unnamed rows count as a repeated name as well, so a caller has to leave out the empty
    // rows of a table.
    EXPECT_EQ(CheckNames({"Mleko", "", ""}), QString::fromUtf8("Nazwa \"\" powtarza się."));
}

} // namespace
