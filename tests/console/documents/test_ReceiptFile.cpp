// The receipt document file: the bytes written (key order, CR LF, Windows-1250), reading it back, the cells
// a file clears, and a Macedonian file read by a Polish editor.
#include "ReceiptFile.h"
#include "ReceiptFixtures.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets the printer version alone; the other context fields, the decimal separator among them, keep
// their defaults, so a test that depends on one of those sets it itself.
TReceiptContext Version(int PrinterVersion)
{
    TReceiptContext ctx;
    ctx.PrinterVersion = PrinterVersion;
    return ctx;
}

// An off-line receipt with a Polish name, two footer lines, cash and card, and a row after the gap that the
// file leaves out.
TReceiptDocument Sample()
{
    // Cells are numbered from 1, as Cells[1] being "Chleb" shows below, so the blank row is 3 and
    // "Po przerwie" is row 4. Saving stops at the blank row, which is why SampleFile ends its bill
    // lines at key 24.
    TReceiptDocument doc = ReceiptOf({{"Chleb", "2", "A", "1.50", ""},
                                      {"\xAFur", "1", "B", "4.50", "5%"},
                                      {"", "", "", "", ""},
                                      {"Po przerwie", "1", "A", "9", ""}});
    doc.ReceiptType = 1;
    doc.FooterLines = {"Dzi\xEAkujemy", "Zapraszamy"};
    // Payments are numbered from 1 in the order of the [Ending] keys: cash, card, cheque, voucher,
    // other, credit. Each entry holds an amount, a name and a currency, in that order.
    doc.Payments[1].Amount = "7.50";
    doc.Payments[2] = {"2", "Visa", {}};
    doc.SendTransactionID = true;
    doc.EndType = 1;
    doc.CloseKind = 1;
    return doc;
}

// Bill line keys are the row number followed by the column number, so 23 is the price in row 2.
// The customer and transaction numbers are not set in Sample; they are the defaults of the
// document it builds on. When editing the text, remember that a \x escape swallows every hex digit
// after it: "\xEAk" ends at the k, but a letter from a to f there would change the byte.
const QByteArray SampleFile = "[Type]\r\n"
                              "ONLINE=0\r\n"
                              "RETURN=0\r\n"
                              "PRINTERVERSION=0\r\n"
                              "[Extra lines]\r\n"
                              "0=Dzi\xEAkujemy\r\n"
                              "1=Zapraszamy\r\n"
                              "[Metadata]\r\n"
                              "PrintCustomerIdentifier=0\r\n"
                              "CustomerIdentifier=123-456-78-90\r\n"
                              "SendTransactionID=1\r\n"
                              "TransactionID=882231900000038\r\n"
                              "[Bill lines]\r\n"
                              "10=Chleb\r\n"
                              "11=2\r\n"
                              "12=A\r\n"
                              "13=1.50\r\n"
                              "14=\r\n"
                              "20=\xAFur\r\n"
                              "21=1\r\n"
                              "22=B\r\n"
                              "23=4.50\r\n"
                              "24=5%\r\n"
                              "[Ending]\r\n"
                              "Cash=7.50\r\n"
                              "CardName=Visa\r\n"
                              "Card=2\r\n"
                              "ChequeName=\r\n"
                              "Cheque=\r\n"
                              "VoucherName=\r\n"
                              "Voucher=\r\n"
                              "OtherName=\r\n"
                              "Other=\r\n"
                              "CreditName=\r\n"
                              "Credit=\r\n"
                              "Bonus=0\r\n"
                              "Cashier=00A\r\n"
                              "CopyCount=1\r\n"
                              "ShortEnd=1\r\n"
                              "EndType=1\r\n"
                              "CloseEx2=1\r\n";

} // namespace

class ReceiptFile : public ::testing::Test {
protected:
    // The directory belongs to one fixture object and goes away with it, so two tests may both use
    // b.par without meeting each other's file.
    QString Path(const QString &Name) const { return dir.filePath(Name); }
    QTemporaryDir dir;
};

TEST_F(ReceiptFile, WritesTheKeysInOrderAndReadsThemBack)
{
    const TReceiptDocument doc = Sample();
    SaveReceiptDocument(Path("a.par"), doc, Version(0));
    EXPECT_EQ(testsupport::readFile(Path("a.par")), SampleFile);

    TReceiptDocument loaded;
    // The total is worked out while loading: 2 x 1.50 is 3.00, and 4.50 less 5% is 4.275, which
    // counts as 4.27.
    const TLoadedReceipt result = LoadReceiptDocument(Path("a.par"), loaded, Version(0));
    EXPECT_EQ(result.PrinterVersion, 0);
    EXPECT_EQ(result.TotalText, "7.27") << "Podlicz ran: 3.00 + 4.27";
    TReceiptDocument expected = doc;
    // Row 4 is the one difference to expect after the round trip, as row 3 was blank already and
    // nothing behind it was written.
    expected.Cells[4] = {};
    EXPECT_TRUE(loaded == expected);
    EXPECT_EQ(loaded.FooterLines, doc.FooterLines);
    EXPECT_EQ(loaded.Cell(0, 2), "\xAFur");

    // Saving again over the file rewrites the erased sections and keeps the rest byte for byte.
    testsupport::writeFile(Path("a.par"), "[Own]\r\nkey=1\r\n" + SampleFile);
    TReceiptDocument shorter = doc;
    // Blanking row 2 moves the gap up to it, so row 1 is the last one saved although row 4 still
    // has text.
    shorter.Cells[2] = {};
    shorter.FooterLines = {"Jedna"};
    SaveReceiptDocument(Path("a.par"), shorter, Version(0));
    const QByteArray written = testsupport::readFile(Path("a.par"));
    EXPECT_TRUE(written.startsWith("[Own]\r\nkey=1\r\n[Type]\r\n"));
    // In SampleFile [Metadata] stands between these two sections. Here they touch, because both
    // were removed and written anew instead of being changed in place. The exact match also proves
    // that the second footer line did not survive.
    EXPECT_TRUE(written.contains("[Extra lines]\r\n0=Jedna\r\n[Bill lines]"));
    EXPECT_FALSE(written.contains("20=")) << "the old lines are gone";
}

TEST_F(ReceiptFile, AMissingCellTheMarkerAndAnEmptyValueAllClearTheCell)
{
    // Row 1 has one cell of each kind: key 11 is empty, key 12 holds the marker byte and key 14 is
    // absent. Row 2 has no keys at all.
    testsupport::writeFile(Path("b.par"), "[Bill lines]\r\n"
                                          "10=Chleb\r\n"
                                          "11=\r\n"
                                          "12=\xA8\r\n"
                                          "13=1.50\r\n");
    // Both rows start out filled, so a cell that loading merely skipped would still show its old
    // text and fail the comparison.
    TReceiptDocument doc = ReceiptOf({{"Stary", "9", "C", "9.99", "1"}, {"Drugi", "1", "A", "1", ""}});
    doc.CustomerIdentifier = "999";
    LoadReceiptDocument(Path("b.par"), doc, Version(0));
    EXPECT_EQ(doc.Cells[1], (TReceiptDocument::TRow{"Chleb", "", "", "1.50", ""}));
    EXPECT_EQ(doc.Cells[2], TReceiptDocument::TRow{});
    // Keys the file lacks take their defaults, the metadata the editor's current values.
    EXPECT_EQ(doc.ReceiptType, 0);
    // An absent amount key gives "0" and not an empty text, unlike an absent bill line cell.
    EXPECT_EQ(doc.Payments[1].Amount, "0");
    EXPECT_EQ(doc.Payments[6].Amount, "0");
    EXPECT_EQ(doc.Cashier, "00A");
    EXPECT_EQ(doc.CustomerIdentifier, "999");
    EXPECT_TRUE(doc.ShortEnd);
}

TEST_F(ReceiptFile, AMacedonianFileSwitchesTheVersionAndFillsTheCurrencies)
{
    // The name and the tax letter are Windows-1251 bytes; \xC0 is the Cyrillic capital A, not the
    // Latin one.
    TReceiptDocument mk = ReceiptOf({{"\xCB\xE5\xE1", "1", "\xC0", "10.2", ""}});
    mk.Layout = 1;
    mk.ReceiptType = 2;
    mk.Payments[2] = {"3", "Visa", "EUR"};
    // In this layout the fifth payment is cash in another currency, and its amount is written
    // under Cash2.
    mk.Payments[5] = {"4", {}, {}};
    // Filled on purpose: both the name and the amount must come out empty in the file.
    mk.Payments[6] = {"99", "Kredyt", {}};
    SaveReceiptDocument(Path("mk.par"), mk, Version(1));
    const QByteArray written = testsupport::readFile(Path("mk.par"));
    EXPECT_TRUE(written.contains("PRINTERVERSION=1\r\n"));
    EXPECT_TRUE(written.contains("10=\xCB\xE5\xE1\r\n")) << "the Cyrillic bytes as they are";
    EXPECT_TRUE(written.contains("CreditName=\r\nCredit=\r\n")) << "no credit row in that layout";
    // The keys special to this version come after CloseEx2, the last key of a Polish file, so the
    // part both versions share keeps its order.
    EXPECT_TRUE(written.endsWith("CloseEx2=0\r\nCash2=4\r\nCardCurrency=EUR\r\nChequeCurrency=\r\n"
                                 "VoucherCurrency=\r\nOtherCurrency=\r\nCreditCurrency=\r\n"));

    TReceiptDocument polish;
    // The caller passes version 0, but the PRINTERVERSION in the file decides how the receipt is
    // totalled and is handed back in the result. Only the document's own layout stays as it was.
    const TLoadedReceipt result = LoadReceiptDocument(Path("mk.par"), polish, Version(0));
    EXPECT_EQ(result.PrinterVersion, 1);
    EXPECT_EQ(result.TotalText, "10.00") << "totalled as the Macedonian version";
    EXPECT_EQ(polish.Layout, 0) << "the editor keeps its layout";
    EXPECT_EQ(polish.ReceiptType, 2);
    EXPECT_EQ(polish.Payments[2].Currency, "EUR");
    EXPECT_EQ(polish.Payments[5].Amount, "4");
    EXPECT_EQ(polish.Cell(2, 1), "\xC0");
}

// A file keeps each payment as it stands; read back under either separator, an amount saved in the other one
// keeps its value (older files hold the local form of the program that saved them).
TEST_F(ReceiptFile, PaymentsReadInEitherDecimalSeparator)
{
    QByteArray file = SampleFile;
    // The patterns include the equals sign and the line end, so CardName and VoucherName are left
    // alone.
    file.replace("Cash=7.50\r\n", "Cash=10,48\r\n").replace("Card=2\r\n", "Card=2.5\r\n");
    file.replace("Voucher=\r\n", "Voucher=1.234,5\r\n");
    testsupport::writeFile(Path("b.par"), file);
    // The same file is read twice. "10,48" must become "10.48" under the point and stay "10,48"
    // under the comma, and "2.5" the other way round. "1.234,5" has both separators, so it is not
    // converted under either.
    for (const char separator : {'.', ','}) {
        TReceiptContext ctx = Version(0);
        ctx.DecimalSeparator = separator;
        TReceiptDocument doc;
        LoadReceiptDocument(Path("b.par"), doc, ctx);
        const QByteArray sep(1, separator);
        EXPECT_EQ(doc.Payments[1].Amount, "10" + sep + "48") << separator;
        EXPECT_EQ(doc.Payments[2].Amount, "2" + sep + "5") << separator;
        EXPECT_EQ(doc.Payments[4].Amount, "1.234,5") << "not one amount: as the file holds it";
    }
}
