// The receipt document as pure functions: money rounding, line readings, totals, deposits, change, the
// code pages of the two layouts and the choice of the end command with the packet it builds.
#include "DocumentCodePage.h"
#include "InvoiceDocument.h"
#include "ReceiptDocument.h"
#include "ReceiptFixtures.h"
#include "ReceiptSender.h"

#include <gtest/gtest.h>

namespace {

TDecimal Dec(const char *Text)
{
    // Dereferenced without a check, so the text must be a number that TDecimal can parse.
    return *TDecimal::Parse(Text);
}

QByteArray Shown(const Money &Value)
{
    return FormatMoney(Value, 2);
}

TReceiptContext Polish(char Separator = '.')
{
    // Zero for both methods and the version is the base. Tests change single fields on a copy, so
    // a different result can be traced to that one setting.
    return TReceiptContext{
        .DiscountMethod = 0, .DepositMethod = 0, .PrinterVersion = 0, .DecimalSeparator = Separator};
}

TReceiptContext Macedonian(char Separator = '.')
{
    TReceiptContext ctx = Polish(Separator);
    ctx.PrinterVersion = 1;
    return ctx;
}

} // namespace

TEST(ReceiptMoney, RoundMoneyAndRoundToHalfFollowTheirFormulas)
{
    struct Case {
        const char *in, *money, *half;
    };
    // RoundMoney takes half a cent away from zero on both sides: 2.345 to 2.35 and -2.345 to
    // -2.35. RoundToHalf switches at the quarters, 10.25 up to 10.50, 10.74 down to 10.50 and
    // 10.75 up to 11.00, but it is not mirrored below zero: 2.345 gives 2.50 while -2.345 gives
    // -2.00.
    for (const Case &c :
         {Case{"2.345", "2.35", "2.50"}, Case{"-2.345", "-2.35", "-2.00"}, Case{"0.125", "0.13", "0.00"},
          Case{"10.2", "10.20", "10.00"}, Case{"10.25", "10.25", "10.50"}, Case{"10.74", "10.74", "10.50"},
          Case{"10.75", "10.75", "11.00"}, Case{"-10.3", "-10.30", "-10.00"}, Case{"0.005", "0.01", "0.00"},
          Case{"1.015", "1.02", "1.00"}, Case{"10.5", "10.50", "10.50"}}) {
        EXPECT_EQ(Shown(RoundMoney(Dec(c.in))), c.money) << c.in;
        EXPECT_EQ(Shown(RoundToHalf(Dec(c.in))), c.half) << c.in;
    }
    // A quantity keeps eight decimals, and the ninth is rounded into them.
    EXPECT_EQ(TypedQuantity(Dec("1.123456789")), Dec("1.12345679"));
}

// Money never wraps: a cell beyond the 64-bit money range is no number (counts 0, as an unconvertible cell),
// a product or sum beyond it is refused and counts 0, and whatever is in range comes out exactly.
TEST(ReceiptMoney, NothingBeyondTheMoneyRangeWraps)
{
    // price2 and amount are the line's price and gross as sent, the gross without its sign. total
    // is the sum over the one-line receipt and keeps the sign.
    struct Case {
        const char *what, *quantity, *price;
        const char *price2, *amount, *total;
    };
    // Money is a 64-bit count of ten-thousandths, which puts the limit at 922337203685477.5807. A
    // price within it is still shown when the product is refused: 10 x 922337203685477 keeps its
    // price, but amount and total are 0.00.
    const Case cases[] = {
        // 2^64 + 15000 ten-thousandths once cast to 64 bits read 1.50.
        {"price of 2^64 + 1.50", "1", "1844674407370956.6616", "0.00", "0.00", "0.00"},
        // 10^15 cast to 64 bits went out as -844674407370955.16.
        {"price of 10^15", "1", "1000000000000000", "0.00", "0.00", "0.00"},
        {"a product in range, whose rounding overflowed", "1800000", "1000000", "1000000.00",
         "1800000000000.00", "1800000000000.00"},
        {"the largest money value", "1", "922337203685477.5807", "922337203685477.58", "922337203685477.58",
         "922337203685477.58"},
        {"one unit above it", "1", "922337203685477.5808", "0.00", "0.00", "0.00"},
        {"the largest negative value", "1", "-922337203685477.5807", "-922337203685477.58",
         "922337203685477.58", "-922337203685477.58"},
        {"a product beyond money", "10", "922337203685477", "922337203685477.00", "0.00", "0.00"},
        {"a quantity of 10^24", "1000000000000000000000000", "1", "1.00", "0.00", "0.00"},
        {"a quantity beyond every number", "10000000000000000000000000", "1", "1.00", "0.00", "0.00"},
    };
    for (const Case &c : cases) {
        const TReceiptDocument doc = ReceiptOf({{"X", c.quantity, "A", c.price, ""}});
        const qx210cmd::TReceiptLine line = ReceiptLineOf(doc, Polish(), 1);
        EXPECT_EQ(line.Price, c.price2) << c.what;
        EXPECT_EQ(line.Gross, c.amount) << c.what;
        EXPECT_EQ(Shown(ComputeTotal(doc, Polish(), true)), c.total) << c.what;
    }

    // Two of the largest: each line is money, their sum is not, so the total counts 0; the change too.
    TReceiptDocument twice =
        ReceiptOf({{"X", "1", "A", "922337203685477.5807", ""}, {"Y", "1", "B", "922337203685477.5807", ""}});
    // The lines stand in different groups, so each group's sum is still within the range and the
    // refusal comes when the groups are added.
    EXPECT_EQ(Shown(ComputeTotal(twice, Polish(), true)), "0.00");
    twice.Payments[1].Amount = "922337203685477.5807";
    // With the total counted as 0, the whole payment comes back as change, rounded to the cent.
    EXPECT_EQ(Shown(Change(twice, Polish())), "922337203685477.58");
    // A payment beyond money is not given.
    twice.Payments[1].Amount = "1000000000000000";
    EXPECT_FALSE(PaymentGiven(twice, Polish(), 1));
    // A discount whose amount goes beyond money leaves the line out, as one that is no number.
    const TReceiptDocument discounted = ReceiptOf({{"X", "1", "A", "10", "1000000000000000000000%"}});
    // 10^21 percent of 10 is 10^20, far above the money limit of about 9.2 x 10^14.
    EXPECT_EQ(Shown(ComputeTotal(discounted, Polish(), true)), "0.00");

    // The numbers underneath: products and quotients exact or out of range, never wrapped.
    const TDecimal big = Dec("1000000000000000000000000"); // 10^24
    // TDecimal has its own range, wider than that of Money: 10^24 is still a number, 10^25 is not.
    // A value can therefore be a valid TDecimal and yet be refused as money.
    EXPECT_FALSE((big * Dec("10")).InRange()) << "10^25 is beyond every number";
    EXPECT_EQ(FormatMoney(big * Dec("9.999999999999"), 0), "9999999999999000000000000");
    EXPECT_EQ(FormatMoney(big / Dec("0.5"), 0), "2000000000000000000000000")
        << "no overflow of the scaled dividend";
    EXPECT_FALSE((big / Dec("0.01")).InRange());
    // Quotients keep twelve decimals with the last one rounded, so 2 / 3 ends in 7.
    EXPECT_EQ(Dec("1") / Dec("3"), Dec("0.333333333333"));
    EXPECT_EQ(Dec("2") / Dec("3"), Dec("0.666666666667"));
    EXPECT_EQ(Dec("-1800000") * Dec("1000000"), Dec("-1800000000000"));
    // Being out of range carries through an addition, so a check made after the sum still sees it.
    EXPECT_FALSE((TDecimal::OutOfRange() + Dec("1")).InRange());
    EXPECT_FALSE(Dec("1844674407370956.6616").ToTenThousandths().has_value());
    EXPECT_EQ(Dec("922337203685477.5807").ToTenThousandths(), 9223372036854775807LL);
    // In ten-thousandths this is the lowest 64-bit integer, which would fit. It is refused so that
    // the range is symmetric and negating a money value, as in the last check below, cannot
    // overflow.
    EXPECT_FALSE(Money::FromDecimal(Dec("-922337203685477.5808")).has_value());
    EXPECT_EQ(FormatMoney(Dec("123456789012345678901.125"), 2), "123456789012345678901.13")
        << "the whole integer part, beyond 64 bits";
    EXPECT_EQ(FormatMoney(TDecimal::OutOfRange(), 2), "0.00");
    EXPECT_TRUE(RoundMoney(Dec("922337203685477.5807") * Dec("2")).IsZero());
    // The same refusal is reported in two ways: RoundMoney gives zero, RoundedMoney gives no
    // value. A caller that must tell a refused amount from a real zero needs the second.
    EXPECT_FALSE(RoundedMoney(Dec("922337203685477.5807") * Dec("2")).has_value());
    const Money largest{Money::MaxTenThousandths};
    EXPECT_TRUE((largest + Money{1}).IsZero()) << "a sum beyond money counts 0";
    EXPECT_EQ((largest + -largest), Money());
}

// The invoice ends in the Polish forms, with the total and the change of the device's version: under the
// Macedonian version a line of 10.20 totals 10.00, as "Podlicz" shows and puts into the cash row.
TEST(InvoiceEnd, TheMacedonianVersionEndsWithItsOwnTotal)
{
    TReceiptDocument doc = ReceiptOf({{"X", "1", "A", "10.20", ""}});
    // This call fills the cash row, so it has to run before the end is chosen: the packet below
    // then reports 10.00 paid against a total of 10.00.
    EXPECT_EQ(CalculateInvoice(doc, Macedonian()), "10.00");
    const std::unique_ptr<TEndChoice> end = ChooseInvoiceEnd(doc, Macedonian());
    EXPECT_EQ(end->Helper, TEndChoice::End);
    EXPECT_EQ(end->Packet({}), "1;0;0;0;0;1$e00A\r10.00/10.00/0.00/");

    // 20 - 10.00 leaves 10.00 in change, where the unrounded 10.20 would leave 9.80.
    doc.Payments[1].Amount = "20";
    doc.CloseKind = 1;
    const std::unique_ptr<TEndChoice> end2 = ChooseInvoiceEnd(doc, Macedonian());
    EXPECT_EQ(end2->End2Args.A1, "10.00");
    EXPECT_EQ(end2->End2Args.A9, "10.00") << "the change from the rounded total";
    EXPECT_EQ(end2->End2Args.LineLimit, 5) << "the Polish form";
    EXPECT_FALSE(end2->End2Args.OptionsOn);
    // CloseKind decides which set of arguments is filled: End for 0, End2 for 1, End3 for 2. A
    // test has to read the set that belongs to the kind.
    doc.CloseKind = 2;
    const std::unique_ptr<TEndChoice> end3 = ChooseInvoiceEnd(doc, Macedonian());
    EXPECT_EQ(end3->End3Args.A1, "10.00");
    EXPECT_EQ(end3->End3Args.A5, "10.00");
}

TEST(ReceiptTotals, LineValuesUnderBothDiscountFormulas)
{
    struct Case {
        TReceiptDocument::TRow line;
        int formula;
        const char *total;
    };
    // The first pair shows where the formulas part. 3 x 0.35 is 1.05 and 10% of it 0.105: rounding
    // the discount first gives 1.05 - 0.11 = 0.94 (formula 0), rounding the result 0.945 gives
    // 0.95 (formula 1). The return is -3.00 + 1 = -2.00, so a discount moves a return's value
    // towards zero.
    const Case cases[] = {
        {{"Mleko", "3", "A", "0.35", "10%"}, 0, "0.94"},    {{"Mleko", "3", "A", "0.35", "10%"}, 1, "0.95"},
        {{"Zwrot", "-2", "A", "1.50", "1"}, 0, "-2.00"},    // a return's amount discount raises its value
        {{"Dopłata", "1", "A", "2.00", "-0.5"}, 0, "2.50"}, // a leading "-" is a surcharge
        {{"Dopłata", "1", "A", "2.00", "-10%"}, 0, "2.20"}, // also in percent
        {{"Masło", "2 szt", "B", "3.10", ""}, 0, "6.20"},   // the unit after the quantity is dropped
        {{"Masło", "2", "B", "3.10", "abc"}, 0, "0.00"},    // a discount that is no number zeroes the line
        {{"Masło", "x", "B", "3.10", ""}, 0, "0.00"},       // so does a quantity that is no number
        {{"Woda", "1", "H", "5.00", ""}, 0, "0.00"},        // PTU outside A to G counts nothing
        {{"Woda", "1", "a", "5.00", ""}, 0, "0.00"},        // nor does a lower-case letter
        {{"Woda", "1", "Z", "5.00", ""}, 0, "5.00"},        // "Z" is G
        {{"Woda", "1", " ", "5.00", ""}, 0, "5.00"},        // and so is a blank
        {{"Woda", "1", "", "5.00", ""}, 0, "0.00"},         // an empty PTU counts nothing
    };
    for (const Case &c : cases) {
        // A fresh context for each case, so the formula of one does not reach the next.
        TReceiptContext ctx = Polish();
        ctx.DiscountMethod = c.formula;
        EXPECT_EQ(Shown(ComputeTotal(ReceiptOf({c.line}), ctx, true)), c.total)
            << c.line[0].constData() << " " << c.line[4].constData() << " formula " << c.formula;
    }
}

TEST(ReceiptTotals, GroupsGapsTotalDiscountAndTheMacedonianHalf)
{
    // Line values are rounded before they are added: 0.33 + 0.33 + 10.00 = 10.66, where the raw
    // sum 10.666 would give 10.67.
    TReceiptDocument doc = ReceiptOf({{"A1", "1", "A", "0.333", ""},
                                      {"A2", "1", "A", "0.333", ""},
                                      {"B1", "1", "B", "10.00", ""},
                                      {"", "", "", "", ""},
                                      {"Po przerwie", "1", "A", "100.00", ""}});
    EXPECT_EQ(LineCount(doc), 3);
    EXPECT_EQ(Shown(ComputeTotal(doc, Polish(), true)), "10.66") << "rows after the empty name are ignored";

    doc.TotalDiscount = "10";
    // The total discount is a percentage even without a "%" sign, and it is taken from each
    // group's sum and rounded there.
    EXPECT_EQ(Shown(ComputeTotal(doc, Polish(), true)), "9.59") << "0.66 - 0.07 and 10.00 - 1.00";
    // With false as the last argument the total discount is left out, which gives the sum before
    // it.
    EXPECT_EQ(Shown(ComputeTotal(doc, Polish(), false)), "10.66");
    TReceiptContext formula1 = Polish();
    formula1.DiscountMethod = 1;
    // Formula 1 rounds 0.66 x 0.9 = 0.594 to 0.59, so both formulas agree on these amounts.
    EXPECT_EQ(Shown(ComputeTotal(doc, formula1, true)), "9.59");
    EXPECT_EQ(DiscountKind(doc, Polish()), 1);
    doc.TotalDiscount = "-5";
    EXPECT_EQ(DiscountKind(doc, Polish()), 2);
    // A surcharge of 5 percent adds 0.03 to 0.66 and 0.50 to 10.00.
    EXPECT_EQ(Shown(ComputeTotal(doc, Polish(), true)), "11.19");
    doc.TotalDiscount = "2,5";
    EXPECT_TRUE(TotalDiscount(doc, Polish('.')).IsZero()) << "only the locale's separator";
    EXPECT_EQ(Shown(TotalDiscount(doc, Polish(','))), "2.50");

    // The Macedonian version rounds the receipt's total to halves, and the boundary lies between
    // these two prices.
    EXPECT_EQ(Shown(ComputeTotal(ReceiptOf({{"X", "1", "A", "10.74", ""}}), Macedonian(), true)), "10.50");
    EXPECT_EQ(Shown(ComputeTotal(ReceiptOf({{"X", "1", "A", "10.75", ""}}), Macedonian(), true)), "11.00");
}

TEST(ReceiptTotals, PricesAndQuantitiesReadWithTheLocaleSeparator)
{
    const TReceiptDocument doc = ReceiptOf({{"X", "1.5", "A", "1,005", ""}});
    EXPECT_EQ(Shown(LinePrice(doc, Polish(','), 1)), "1.01");
    EXPECT_EQ(LineQuantity(doc, Polish(','), 1), Dec("1.5")) << "\".\" is read as the local separator";
    EXPECT_TRUE(LinePrice(doc, Polish('.'), 1).IsZero())
        << "\",\" is no separator where the locale has \".\"";
    EXPECT_EQ(Shown(LineAmount(ReceiptOf({{"X", "1", "A", "1,005", ""}}), Polish(','), 1)), "1.01");
    // LineAmount drops the sign: a return of 2 at 1.50 gives 3.00. Code that sums lines has to
    // bring the direction in itself.
    EXPECT_EQ(Shown(LineAmount(ReceiptOf({{"X", "-2", "A", "1.50", ""}}), Polish(), 1)), "3.00");
}

TEST(ReceiptDeposits, KindsNumbersAndQuantities)
{
    struct Case {
        const char *name, *quantity;
        bool deposit;
        int kind;
        const char *number, *quantityText;
    };
    // A "+" after "#" means collected (kind 1) and a "-" returned (kind 3); a negative quantity
    // turns these into their cancellations, 2 and 4. "(kaucja)" and a bare "#" count as collected.
    // Other text without a sign has kind 0, even "#12", though its number is still read. The
    // number ends at the first non-digit, so "#+12a" gives 12.
    for (const Case &c : {Case{"(kaucja)", "1", true, 1, "", "1"}, Case{"#", "-2", true, 2, "", "2"},
                          Case{"#+12a", "3", true, 1, "12", "3"}, Case{"#-3", "1", true, 3, "3", "1"},
                          Case{"#-3", "-1", true, 4, "3", "1"}, Case{"#abc", "1", true, 0, "", "1"},
                          Case{"#12", "+4", true, 0, "12", "4"}, Case{"Chleb", "1", false, 0, "", "1"},
                          Case{" (kaucja) ", "0", true, 1, "", "0"}}) {
        const TReceiptDocument doc = ReceiptOf({{c.name, c.quantity, "", "0.50", ""}});
        EXPECT_EQ(IsDepositLine(doc, 1), c.deposit) << c.name;
        EXPECT_EQ(DepositKind(doc, Polish(), 1), c.kind) << c.name << " " << c.quantity;
        EXPECT_EQ(DepositNumber(doc, 1), c.number) << c.name;
        EXPECT_EQ(DepositQuantity(doc, Polish(), 1), c.quantityText) << c.name;
        TReceiptContext priceIsAmount = Polish();
        priceIsAmount.DepositMethod = 1;
        // Deposit method 1 gives quantity 1 whatever was typed, even 0 or a negative number.
        EXPECT_EQ(DepositQuantity(doc, priceIsAmount, 1), "1") << c.name;
    }
}

TEST(ReceiptDeposits, SumsChangeAndPodlicz)
{
    // Rows 2 and 3 make 2 x 0.50 - 0.50 collected and row 4 makes 0.25 returned. "#abc" is a
    // deposit line of kind 0, so its 9.00 is neither in these sums nor among the items. The
    // deposit behind the gap is left out too.
    TReceiptDocument doc = ReceiptOf({{"Chleb", "2", "A", "1.50", ""},
                                      {"#+5", "2", "A", "0.50", ""},
                                      {"#+5", "-1", "A", "0.50", ""},
                                      {"#-7", "1", "A", "0.25", ""},
                                      {"#abc", "1", "A", "9.00", ""},
                                      {"", "", "", "", ""},
                                      {"#+9", "1", "A", "2.00", ""}});
    EXPECT_EQ(Shown(ComputeTotal(doc, Polish(), true)), "3.00") << "deposit lines are no items";
    EXPECT_EQ(Shown(DepositsCollected(doc, Polish())), "0.50") << "a cancellation subtracts";
    EXPECT_EQ(Shown(DepositsReturned(doc, Polish())), "0.25");
    EXPECT_EQ(Shown(NetDeposits(doc, Polish())), "0.25");

    doc.Payments[1].Amount = "2";
    doc.Payments[2] = {"2.005", "Visa", {}};
    doc.Payments[3] = {"-1", "Czek", {}};
    EXPECT_TRUE(PaymentGiven(doc, Polish(), 2));
    EXPECT_FALSE(PaymentGiven(doc, Polish(), 3));
    EXPECT_FALSE(PaymentGiven(doc, Polish(), 4));
    EXPECT_EQ(PaymentAmount(doc, 4), "0");
    // The row with -1 is not given and so does not lower the sum paid: 4.01 - 3.25 = 0.76.
    EXPECT_EQ(Shown(Change(doc, Polish())), "0.76") << "2 + 2.005 rounded, less 3.00 and 0.25";
    doc.Payments[2].Amount = "1";
    // 2 + 1 falls short of the 3.25 due.
    EXPECT_TRUE(Change(doc, Polish()).IsZero()) << "never below zero";

    // Items of 3.00 plus net deposits of 0.25. The separator shapes the result, while the cells
    // typed with "." are still read.
    EXPECT_EQ(Calculate(doc, Polish(',')), "3,25");
    EXPECT_EQ(doc.Payments[1].Amount, "3,25");
    // The cash row now covers the whole amount, so the other rows must be emptied: the 1 by card
    // left from above would otherwise count on top and come out as change.
    for (int row = 2; row <= 6; ++row)
        EXPECT_TRUE(doc.Payments[row].Amount.isEmpty() && doc.Payments[row].Name.isEmpty()) << row;

    TReceiptDocument refund = ReceiptOf({{"#-1", "1", "A", "5.00", ""}});
    // The returned deposit makes the total -5.00. The text is a plain "0", without decimals.
    EXPECT_EQ(Calculate(refund, Polish()), "0") << "a negative total shows 0";
}

TEST(ReceiptLayouts, TaxLettersAndTheCyrillicCodePage)
{
    struct Case {
        QByteArray cell;
        char letter;
    };
    // The first byte alone decides, so "B23" is B. C0 to C4 follow each other in Windows-1251 and
    // map to A to E, but the letter for F sits apart at 81, before C5 for G. "H" passes through
    // unchanged: refusing letters outside A to G is left to the totals.
    for (const Case &c : {Case{"A", 'A'}, Case{"G", 'G'}, Case{" ", 'G'}, Case{"Z", 'G'}, Case{"\xC5", 'G'},
                          Case{"\x81", 'F'}, Case{"\xC0", 'A'}, Case{"\xC1", 'B'}, Case{"\xC2", 'C'},
                          Case{"\xC3", 'D'}, Case{"\xC4", 'E'}, Case{"H", 'H'}, Case{"B23", 'B'}})
        EXPECT_EQ(NormalizeTaxLetter(c.cell), c.letter) << c.cell.toHex().constData();
    // An empty cell gives no letter, unlike a blank, which reads as G.
    EXPECT_FALSE(NormalizeTaxLetter({}).has_value());

    // What a technician types in the Macedonian layout: Cyrillic А (U+0410), Ѓ and Е.
    const QString cyrillic = QString(QChar(0x0410)) + QChar(0x0403) + QChar(0x0415) + QStringLiteral("ж");
    const QByteArray bytes = EditorTextToBytes(cyrillic, TDocumentCodePage::Windows1251);
    EXPECT_EQ(bytes, QByteArray("\xC0\x81\xC5\xE6"));
    EXPECT_EQ(NormalizeTaxLetter(bytes.left(1)), 'A');
    EXPECT_EQ(Shown(ComputeTotal(ReceiptOf({{"Леб", "1", bytes.left(1), "2.00", ""}}), Macedonian(), true)),
              "2.00");
    EXPECT_EQ(BytesToEditorText(bytes, TDocumentCodePage::Windows1251), cyrillic);
    // The byte E6 is "ć" here and "ж" in Windows-1251 above. Bytes alone do not tell their code
    // page, so both conversions take it as a parameter.
    EXPECT_EQ(EditorTextToBytes(QStringLiteral("Żółć"), TDocumentCodePage::Windows1250), "\xAF\xF3\xB3\xE6");
    // A character that the page does not have becomes "?" and cannot be recovered from the bytes.
    EXPECT_EQ(EditorTextToBytes(QStringLiteral("Ż"), TDocumentCodePage::Windows1251), "?");
    QByteArray all;
    // Both pages leave some byte values unassigned. These must survive as well, or text read from
    // bytes and converted back would change without an edit.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (TDocumentCodePage page : {TDocumentCodePage::Windows1250, TDocumentCodePage::Windows1251})
        EXPECT_EQ(EditorTextToBytes(BytesToEditorText(all, page), page), all) << "every byte survives";
}

TEST(ReceiptEditing, InsertDeleteAndTheCharacterSetLines)
{
    TReceiptDocument doc = ReceiptOf({{"a", "1", "A", "1", ""}, {"b", "2", "A", "1", ""}});
    doc.Cells[TReceiptDocument::RowCount - 1] = {"last", "", "", "", ""};
    // The rows from here on move down by one within a fixed grid, so whatever stood in the last
    // row falls off the end.
    InsertLine(doc, 1);
    EXPECT_TRUE(doc.Cell(0, 1).isEmpty());
    EXPECT_EQ(doc.Cell(0, 2), "a");
    EXPECT_EQ(doc.Cell(1, 3), "2");
    EXPECT_TRUE(doc.Cells.back()[0].isEmpty()) << "the last row's content is lost";
    // Deleting moves the rows up again and restores "a" and "b", but the row pushed out by the
    // insert does not return: the last row comes back empty.
    DeleteLine(doc, 1);
    EXPECT_EQ(doc.Cell(0, 1), "a");
    EXPECT_EQ(doc.Cell(0, 2), "b");
    EXPECT_TRUE(doc.Cells.back()[0].isEmpty());

    TReceiptDocument chars;
    FillCharacterSetLines(chars);
    // The bytes from 20 to FF are 224 characters. At 20 to a line they fill 11 lines and leave 4,
    // FC to FF, for the twelfth.
    EXPECT_EQ(LineCount(chars), 12);
    EXPECT_EQ(chars.Cell(0, 1), " !\"#$%&'()*+,-./0123");
    EXPECT_EQ(chars.Cell(0, 12), "\xFC\xFD\xFE\xFF");
    // The other cells make it a complete line with quantity, PTU and price, so it can be sent like
    // a typed one.
    EXPECT_EQ(chars.Cells[5], (TReceiptDocument::TRow{chars.Cell(0, 5), "1", "A", "1", ""}));
}

TEST(ReceiptSending, OffLineReceiptsAnnounceTheirItemsUpToTheFirstDeposit)
{
    TReceiptDocument doc =
        ReceiptOf({{"Chleb", "1", "A", "1", ""}, {"#+1", "1", "A", "1", ""}, {"Mleko", "1", "A", "1", ""}});
    // Types 1 and 3 announce their lines, 0 and 2 announce none. The count stops at the deposit in
    // row 2, so "Mleko" behind it is not included.
    for (const auto &[type, count] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}, std::pair{3, 1}}) {
        doc.ReceiptType = type;
        EXPECT_EQ(AnnouncedLineCount(doc), count) << type;
    }
    doc.Cells[2][0] = "Masło";
    doc.ReceiptType = 1;
    // With an item in place of the deposit the count runs on through all three lines.
    EXPECT_EQ(AnnouncedLineCount(doc), 3);
}

TEST(ReceiptSending, TheEndCommandOfEachCloseKindAndVersion)
{
    // Chleb 3.00, deposits collected (1.00) and returned (0.25), one collected after the gap (2.00); 10 in
    // cash, 5 by card and 2 in the fifth form: the change is 17 - 3.75.
    TReceiptDocument full = ReceiptOf({{"Chleb", "2", "A", "1.50", ""},
                                       {"#+5", "2", "A", "0.50", ""},
                                       {"#-7", "1", "A", "0.25", ""},
                                       {"", "", "", "", ""},
                                       {"#+9", "1", "A", "2.00", ""}});
    // Paid is 10 + 5 + 2 = 17 and due 3.00 + 1.00 - 0.25 = 3.75, which leaves 13.25. The deposit
    // behind the gap is not in this sum, although close kind 2 lists it.
    full.Payments[1].Amount = "10";
    full.Payments[2] = {"5", "Visa", "EUR"};
    full.Payments[5] = {"2", {}, {}};

    struct Case {
        const char *what;
        TReceiptDocument doc;
        TReceiptContext ctx;
        TEndChoice::THelper helper;
        QByteArray packet;
    };
    // The documents below are copies of this one or of full, changed just where a case needs it,
    // so a packet can be compared with that of its source.
    TReceiptDocument golden = BreadReceipt();
    golden.Payments[1].Amount = "3.00";
    TReceiptDocument plain = golden;
    plain.ShortEnd = false;
    TReceiptDocument footer = golden;
    footer.ShortEnd = false;
    footer.FooterLines = {"Dziekujemy"};
    footer.EndType = 1;
    footer.TotalDiscount = "10";
    TReceiptDocument zeroParameter = footer;
    zeroParameter.EndType = 0;
    zeroParameter.TotalDiscount = "0";
    TReceiptDocument kind1 = full, kind2 = full;
    kind1.CloseKind = 1;
    kind2.CloseKind = 2;
    TReceiptDocument macedonian0 = golden;
    macedonian0.TotalDiscount = "2,5";
    macedonian0.FooterLines = {"Fala"};
    macedonian0.Payments[1].Amount = "5";
    macedonian0.Payments[5].Amount = "2";
    TReceiptDocument macedonian1 = full;
    macedonian1.CloseKind = 1;
    macedonian1.FooterLines = {"Fala", "Pak"};

    // The total goes out before the discount: in the footer case 3.00 stands beside the 10.00
    // percent. Totals have "." even where the document is read with ",". The Polish kind 1 packet
    // has no field for the 2 paid in the fifth form, yet its change of 13.25 counts it; the
    // Macedonian one carries it near the end.
    const Case cases[] = {
        {"golden", golden, Polish(), TEndChoice::End, "1;0;0;0;0;1$e00A\r3.00/3.00/0.00/"},
        {"no options", plain, Polish(), TEndChoice::End, "1;0$e00A\r3.00/3.00/"},
        {"footer, end type, discount", footer, Polish(), TEndChoice::End,
         "1;0;1;1;1;0$e00A\rDziekujemy\r3.00/3.00/10.00/"},
        {"zero discount as a parameter, Polish locale", zeroParameter, Polish(','), TEndChoice::End,
         "1;0.00;1;0$e00A\rDziekujemy\r3.00/3.00/"},
        {"kind 1 Polish", kind1, Polish(), TEndChoice::End2,
         "5;0;1;0;1;1;0;0;1;1;1$x00A\r\r\r\r\r\rVisa\r\r\r3.00/0.00/10/5/0/0/1.00/0.25/13.25/"},
        {"kind 2 Polish", kind2, Polish(), TEndChoice::End3,
         "0;0;1;0;0;2;1;1;2;1;1;1;4;0$y00\rA\r123456\rVisa\r\r5\r9\r2\r1\r7\r1\r"
         "3.00/0.00/0.00/10/5/2/13.25/1.00/2.00/0.25/"},
        {"kind 0 Macedonian", macedonian0, Macedonian(','), TEndChoice::End,
         "1;0;1;0;1;$e00A\rFala\r5/3.00/3/2/"},
        {"kind 1 Macedonian", macedonian1, Macedonian(), TEndChoice::End2,
         "2;0;1;0;1;1;0;0;1;1;1$x00A\rFala\rPak\rVisa\r\r\r3.00/0.00/10/5/0/0/1.00/0.25/13.25/2/EUR\r"},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<TEndChoice> end = ChooseEnd(c.doc, c.ctx);
        // Checking the helper first separates a wrong choice of command from a wrongly built
        // packet.
        EXPECT_EQ(end->Helper, c.helper) << c.what;
        EXPECT_EQ(end->Packet({}), c.packet) << c.what;
    }

    // Close kind 2 takes the deposits of the whole grid, each with the deposit formula's quantity.
    TReceiptContext priceIsAmount = Polish();
    priceIsAmount.DepositMethod = 1;
    const std::unique_ptr<TEndChoice> end = ChooseEnd(kind2, priceIsAmount);
    EXPECT_EQ(end->CollectedQuantities, (QStringList{"1", "1"}));
    // The first amount is still 2 x 0.50 = 1.00 although its quantity goes out as 1: the
    // multiplication is already in the amount.
    EXPECT_EQ(end->CollectedAmounts, (QStringList{"1.00", "2.00"}));
    // The returned deposit is kept in lists of its own, with the number taken from "#-7" without
    // its sign.
    EXPECT_EQ(end->ReturnedNumbers, QStringList{"7"});
}
