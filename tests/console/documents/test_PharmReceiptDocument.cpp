// The pharmacy receipt's sums and line fields without a window or a device: fees with returns and bad
// cells, the group total over the exact PTU letters, the paid amount, the announced line count, the line
// packet, line editing, and the ".apt" file written and read back.
#include "PharmReceiptDocument.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lines as (name, quantity, PTU, price, fee, prescription) rows from grid row 1.
TPharmReceiptDocument PharmOf(std::initializer_list<TPharmReceiptDocument::TRow> Lines)
{
    // Row 0 stays empty because lines are counted from grid row 1, so the first listed line lands
    // in Cells[1]. An all-empty entry in the list makes a gap at its own position.
    TPharmReceiptDocument doc;
    int row = 1;
    for (const TPharmReceiptDocument::TRow &line : Lines)
        doc.Cells[row++] = line;
    return doc;
}

QByteArray Text(const Money &M)
{
    return FormatMoney(M, 2);
}

} // namespace

TEST(PharmReceiptDocument, FeesGroupsAndThePaidAmount)
{
    struct Case {
        const char *what;
        TPharmReceiptDocument doc;
        QByteArray fees, groups;
    };
    // Traced by hand, the first case gives 3.20 - 3.20 in fees and 2 x 5.00 - 5.00 in groups, the
    // second 1.50 - 0.50 and 4 - 4. The rounding case expects 1.01 + 1.01 + 1.00 = 3.02; rounding
    // after the sum (3.009) would give 3.01, and so would rounding 0.333 before multiplying by 3.
    // In the last case "Puste" and "Dobre" still give 1 each to the groups, so an unreadable fee
    // does not take its line out of that total.
    const Case cases[] = {
        {"a sale and a return of the same fee",
         PharmOf({{"Apap", "2", "A", "5.00", "3.20", "R1"}, {"Apap", "-1", "A", "5.00", "3.20", "R1"}}),
         "0.00", "5.00"},
        {"a negative fee counts by its size, the sign of the quantity decides",
         PharmOf({{"Ibuprom", "1", "B", "4", "-1.50", ""}, {"Zwrot", "-1", "B", "4", "-0.50", ""}}), "1.00",
         "0.00"},
        {"lowercase or padded PTU joins no group",
         PharmOf({{"Witamina", "1", "a", "7.00", "1", ""},
                  {"Syrop", "1", " A", "8.00", "1", ""},
                  {"Masc", "1", "Z", "2.50", "1", ""}}),
         "3.00", "2.50"},
        {"every group letter counts, each rounded",
         PharmOf({{"G1", "1", "G", "1.005", "0", ""},
                  {"G2", "1", "G", "1.005", "0", ""},
                  {"C", "3", "C", "0.333", "0", ""}}),
         "0.00", "3.02"},
        {"a row with no number for quantity or fee counts no fee; the name gap ends the receipt",
         PharmOf({{"Zle", "x", "A", "1", "5", ""},
                  {"Puste", "1", "A", "1", "", ""},
                  {"Dobre", "1 szt.", "A", "1", "2,5", ""},
                  {"", "", "", "", "", ""},
                  {"Po przerwie", "1", "A", "100", "100", ""}}),
         "0.00", "2.00"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Text(FeesTotal(c.doc, '.')), c.fees) << c.what;
        EXPECT_EQ(Text(GroupTotal(c.doc, '.')), c.groups) << c.what;
    }
    // "2,5" is no number where the separator is "."; with "," it is, and "." is read as well.
    const TPharmReceiptDocument polish =
        PharmOf({{"Dobre", "1", "A", "1", "2,5", ""}, {"B", "1", "A", "1", "0.5", ""}});
    EXPECT_EQ(FeesTotal(polish, ','), Money::FromDecimal(*TDecimal::Parse("3")));
    // The result is the fee total, not the group total, which would be 2,00 here. The document is
    // const, so putting the amount into the cash field is left to the caller.
    EXPECT_EQ(PharmCalculate(polish, ','), "3,00");

    TPharmReceiptDocument paid;
    // The first entry spells out its pair type because the bare braces after it give the compiler
    // nothing to deduce the list's type from.
    for (const auto &[cash, amount] : {std::pair<QByteArray, QByteArray>{" 12.5 ", "12.50"},
                                       {"", "0.00"},
                                       {"dwa", "0.00"},
                                       {"0", "0.00"}}) {
        paid.Cash = cash;
        EXPECT_EQ(Text(PaidAmount(paid, '.')), amount) << cash.data();
    }
}

TEST(PharmReceiptDocument, LineFieldsAndTheAnnouncedCount)
{
    TPharmReceiptDocument doc = PharmOf({{"Apap", "2", "A", "1.005", "3.205", "R 100%"},
                                         {"Zwrot", "-1", " A", "4", "2", ""},
                                         {"Trzeci", "1", "B", "x", "y", "P"}});
    EXPECT_EQ(AnnouncedPharmLineCount(doc), 0) << "on-line";
    doc.ReceiptType = 1;
    EXPECT_EQ(AnnouncedPharmLineCount(doc), 3);

    const qx210cmd::TPacketContext ctx{};
    // The gross comes from the unrounded price: 2 x 1.005 = 2.01, while the price itself goes out
    // as 1.01, and 2 x 1.01 would give 2.02.
    EXPECT_EQ(qx210cmd::PharmacyReceiptLine(ctx, PharmLineFields(doc, '.', 1)),
              "1$aApap\r2\rR 100%\rA/1.01/2.01/3.21/");
    EXPECT_EQ(qx210cmd::PharmacyReceiptLine(ctx, PharmLineFields(doc, '.', 2)),
              "0$aZwrot\r1\r\r A/4.00/4.00/2.00/")
        << "a return goes as line 0 with its quantity unsigned and the PTU as typed";
    // The number in front is the grid row, so it stays 3 although the return before it went out as
    // 0. A price or fee that is no number becomes 0.00 and does not drop the line.
    EXPECT_EQ(qx210cmd::PharmacyReceiptLine(ctx, PharmLineFields(doc, '.', 3)),
              "3$aTrzeci\r1\rP\rB/0.00/0.00/0.00/");

    // The inserted row has no name, so it ends the receipt: the count falls from 3 to 1 although
    // the later lines have just moved down. Deleting the row closes the gap and brings them back.
    InsertPharmLine(doc, 2);
    EXPECT_EQ(PharmLineCount(doc), 1);
    EXPECT_EQ(doc.Cell(0, 3), "Zwrot");
    DeletePharmLine(doc, 2);
    EXPECT_EQ(PharmLineCount(doc), 3);
    DeletePharmLine(doc, 1);
    EXPECT_EQ(doc.Cell(0, 1), "Zwrot");
    EXPECT_EQ(doc.Cells.back(), TPharmReceiptDocument::TRow{});
}

TEST(PharmReceiptDocument, TheAptFileRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("apteka.apt");
    TPharmReceiptDocument doc = PharmOf({{"Ma\x9C\xE6 \xA8 nowa", "1", "A", "12.30", "3.20", "R\xA8"},
                                         {"Syrop", "2", "B", "5", "", "\xA8"},
                                         {"", "", "", "", "", ""},
                                         {"Po przerwie", "1", "A", "9", "9", ""}});
    doc.ReceiptType = 1;
    doc.FooterLines = {"Dzi\xEAkujemy", "\xA8"};
    doc.Cash = "20";
    doc.Cashier = "K1";
    doc.Copies = "2";
    SavePharmReceiptDocument(path, doc);
    const QByteArray file = testsupport::readFile(path);
    // A line key is the grid row followed by the column from 0, so "10" is the name in row 1 and
    // "25" the prescription in row 2. ReceiptType 1 is stored the other way round, as ONLINE=0.
    EXPECT_TRUE(file.startsWith("[Type]\r\nONLINE=0\r\n[Extra lines]\r\n0=Dzi\xEAkujemy\r\n1=\xA8\r\n"
                                "[Receipt lines]\r\n10=Ma\x9C\xE6 \xA8 nowa\r\n11=1\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith("25=\xA8\r\n[Ending]\r\nCash=20\r\nCashier=K1\r\nCopyCount=2\r\n"))
        << file.toStdString();
    EXPECT_FALSE(file.contains("Po przerwie")) << "only the lines before the first empty name";

    TPharmReceiptDocument loaded = LoadPharmReceiptDocument(path);
    TPharmReceiptDocument expected = doc;
    // FooterLines stays as it was saved: a footer line that is exactly the mark comes back, unlike
    // a cell.
    expected.Cells[4] = {};
    expected.Cells[2][5] = {}; // a cell that is exactly the missing-key mark reads as empty
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(loaded.Cell(0, 1), "Ma\x9C\xE6 \xA8 nowa") << "the mark inside a text stays";

    // Saving again replaces the old lines and footer; a file without keys loads a new document.
    doc = PharmOf({{"Jeden", "1", "A", "1", "1", ""}});
    SavePharmReceiptDocument(path, doc);
    // Full equality also covers the [Ending] fields: the new document's defaults must replace the
    // earlier cash, cashier and copies.
    EXPECT_EQ(LoadPharmReceiptDocument(path), doc);
    testsupport::writeFile(path, "[Receipt lines]\r\n10=Apap\r\n");
    TPharmReceiptDocument fresh;
    fresh.Cells[1][0] = "Apap";
    EXPECT_EQ(LoadPharmReceiptDocument(path), fresh);
}
