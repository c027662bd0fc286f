// Document files hold the editors' limits: a value read from a ".par", ".apt", ".fv" or ".pgr" file into an
// edit is one that typing could have left there; a negative, signed, over-long or otherwise refused value
// reads as the field's default and the edit shows that default. Against the emulator: a generator file that
// asks for a pause of -1 seconds still finishes its receipts, and no copy count above 999 reaches the device.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "DocumentLimits.h"
#include "EditAdmits.h"
#include "FormInvoice.h"
#include "FormReceipt.h"
#include "MessageBoxes.h"
#include "PharmReceiptDocument.h"
#include "ReceiptFile.h"
#include "ReceiptFixtures.h"
#include "ReceiptGeneratorForm.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace console;

namespace {

// Far longer than the text edits under test take, and not digits either, so a digits-only edit
// refuses it twice over.
const QString Long = QString(40000, QLatin1Char('x'));

// The values typing cannot leave in an edit of up to N digits.
QStringList NotDigits(int N)
{
    // Each value breaks a different rule: sign, space, letter, comma or length. With N = 3 the
    // repeated nines are "9999", one digit too many. "2147484" has seven digits, so it is refused
    // only while N stays below 7; the tests use 3, 4 and 5.
    return {QStringLiteral("-1"),      QStringLiteral("+1"),
            QStringLiteral("1 2"),     QStringLiteral("0x10"),
            QStringLiteral("1,5"),     QString(N + 1, QLatin1Char('9')),
            QStringLiteral("2147484"), Long};
}

// Calls on the same path add up: keys written earlier stay in the file. A test that wants a file
// with exactly one key has to remove the file first.
void Write(const QString &File, const QString &Section, const QString &Key, const QString &Value)
{
    TIniFile ini(File);
    ini.WriteString(Section, Key, Value);
}

// Every line edit of the window holds what typing could leave in it.
void ExpectEditsAdmitTheirTexts(const QWidget &Window)
{
    // The search is recursive, so edits inside nested frames and on tab pages that are not showing
    // are checked too.
    for (const QLineEdit *edit : Window.findChildren<QLineEdit *>())
        EXPECT_TRUE(EditAdmits(edit, edit->text())) << edit->objectName().toStdString();
}

// One row of a limits table. Each Refused value must read back as Default, each Kept value must
// come back unchanged.
struct TLimitedKey {
    const char *Section, *Key;
    QString Default;
    QStringList Refused, Kept;
};

class DocumentLimits : public ::testing::Test {
protected:
    // The directory belongs to the fixture, so the files of one test are not there for the next
    // and vanish with it.
    QString File(const char *Name) const { return Dir.filePath(QLatin1String(Name)); }
    QTemporaryDir Dir;
    TScriptedMessageBoxes Boxes;
};

} // namespace

TEST_F(DocumentLimits, AReceiptFileGivesEachEditWhatTypingCould)
{
    // Only CopyCount is held to digits, at most three of them, and it may also be empty. The other
    // keys are free text limited by length, which is why "-1" is kept as a cashier but refused as
    // a copy count.
    const TLimitedKey keys[] = {
        {"Ending", "CopyCount", "1", NotDigits(3), {"999", "0", ""}},
        {"Ending", "Cashier", "00A", {Long}, {"-1", "KASJER 7"}},
        {"Ending", "Bonus", "0", {Long}, {"-2,5"}},
        {"Metadata", "TransactionID", "882231900000038", {Long}, {"+48"}},
        {"Metadata", "CustomerIdentifier", "123-456-78-90", {Long}, {"PL 1"}},
    };
    // The last return serves as the fallback: a key added to the table without its own branch here
    // would be compared with CustomerIdentifier.
    const auto field = [](const TReceiptDocument &Doc, const QString &Key) -> QByteArray {
        if (Key == "CopyCount")
            return Doc.Copies;
        if (Key == "Cashier")
            return Doc.Cashier;
        if (Key == "Bonus")
            return Doc.TotalDiscount;
        if (Key == "TransactionID")
            return Doc.TransactionID;
        return Doc.CustomerIdentifier;
    };
    for (const TLimitedKey &k : keys)
        for (const bool refused : {true, false})
            for (const QString &value : refused ? k.Refused : k.Kept) {
                // Only the first 20 characters go into the trace, so that a failure with the
                // 40000-character value stays readable.
                SCOPED_TRACE(std::string(k.Key) + "=" + value.left(20).toStdString());
                const QString name = File("crafted.par");
                // Without this the keys of earlier rows would pile up in the file and a row would
                // no longer test its key alone.
                QFile::remove(name);
                Write(name, k.Section, k.Key, value);
                TReceiptDocument doc;
                LoadReceiptDocument(name, doc, {});
                // For example, CopyCount=9999 must read as "1", while CopyCount=999 must read as
                // "999".
                EXPECT_EQ(QString::fromLatin1(field(doc, k.Key)), refused ? k.Default : value);
            }

    // The device version is 0 or 1; any other reads as the current one.
    for (const char *version : {"2", "-1", "99999999999"}) {
        const QString name = File("version.par");
        Write(name, "Type", "PRINTERVERSION", version);
        TReceiptDocument doc;
        TReceiptContext macedonian;
        // Loading the same file with two contexts shows that a refused version falls back to the
        // one passed in, not to a fixed number: "2" gives 1 here and 0 with the default context.
        macedonian.PrinterVersion = 1;
        EXPECT_EQ(LoadReceiptDocument(name, doc, macedonian).PrinterVersion, 1) << version;
        EXPECT_EQ(LoadReceiptDocument(name, doc, {}).PrinterVersion, 0) << version;
    }

    // The window shows the defaults.
    const QString name = File("window.par");
    Write(name, "Ending", "CopyCount", "250000");
    Write(name, "Ending", "Cashier", Long);
    // Neither a parent nor a link is needed, as the form only loads the file and shows it.
    TReceiptForm form(nullptr, nullptr);
    form.LoadFromFile(name);
    EXPECT_EQ(form.CopiesEd->text(), "1");
    EXPECT_EQ(form.ParUnitCodeEd->text(), "00A");
    ExpectEditsAdmitTheirTexts(form);
}

// This limit counts characters, not digits: "-1" is two characters and is kept, "100" is three and
// reads as "1".
TEST_F(DocumentLimits, APharmacyReceiptFileKeepsItsCopyCountToTwoCharacters)
{
    struct Case {
        const char *value, *expected;
    };
    for (const Case &c : {Case{"100", "1"}, Case{"-1", "-1"}, Case{"99", "99"}, Case{"250000", "1"}}) {
        const QString name = File("crafted.apt");
        // The loop can reuse the file without removing it, because each round overwrites the same
        // single key.
        Write(name, "Ending", "CopyCount", c.value);
        EXPECT_EQ(LoadPharmReceiptDocument(name).Copies, c.expected) << c.value;
    }
    const QString name = File("long.apt");
    Write(name, "Ending", "Cash", Long);
    EXPECT_EQ(LoadPharmReceiptDocument(name).Cash, "0");
}

TEST_F(DocumentLimits, AnInvoiceFileGivesEachEditWhatTypingCould)
{
    // One form takes all the files in turn, so a refused value must not get into edits that an
    // earlier load has already filled.
    TInvoiceForm form(nullptr, nullptr);
    for (const QString &value : NotDigits(3)) {
        const QString name = File("crafted.fv");
        QFile::remove(name);
        Write(name, "InvoiceItems", "CopiesEd", value);
        Write(name, "InvoiceItems", "TransactionID", Long);
        // No default is compared for the number; the check over all line edits below covers it.
        Write(name, "InvoiceData", "Number", Long);
        form.LoadFromFile(name);
        EXPECT_EQ(form.CopiesEd->text(), "1") << value.left(20).toStdString();
        EXPECT_EQ(form.TransactionID->text(), "882231900000038");
        ExpectEditsAdmitTheirTexts(form);
    }
    const QString name = File("kept.fv");
    Write(name, "InvoiceItems", "CopiesEd", "999");
    form.LoadFromFile(name);
    // The largest three-digit count is kept, which shows that the loop above fails values for
    // their form and not every value given.
    EXPECT_EQ(form.CopiesEd->text(), "999");
}

TEST_F(DocumentLimits, AGeneratorFileGivesEachEditWhatTypingCould)
{
    // Copies is limited by length alone: "-1" and the five characters of "99999" are kept, the six
    // of "123456" are refused. The other numeric keys take digits only, up to the number given to
    // NotDigits.
    const TLimitedKey keys[] = {
        {"Section", "Items", "10", NotDigits(4), {"9999", ""}},
        {"Section", "Beg", "1", NotDigits(5), {"99999"}},
        {"Section", "End", "1", NotDigits(4), {"9999"}},
        {"Lines", "Lines", "1", NotDigits(3), {"999"}},
        {"Quantities", "Quantity", "1", NotDigits(3), {"999"}},
        {"Sending", "Copies", "1", {"123456", Long}, {"-1", "99999"}},
        {"Sending", "Frequency", "3", NotDigits(4), {"9999", "0"}},
        {"DailyReport", "ReceiptCount", "3", NotDigits(4), {"9999"}},
        {"RandomNames", "RandomNameMinLength", "3", NotDigits(4), {"9999"}},
        {"RandomNames", "RandomNameMaxLength", "40", NotDigits(4), {"30"}},
        {"Results", "FileName", "", {Long}, {"wyniki.pgr"}},
    };
    // A key without a pair gives an empty string, so a new table row needs its pair here as well.
    const auto field = [](const GeneratorSettings &S, const QString &Key) {
        const std::pair<const char *, QString> fields[] = {
            {"Items", S.Items},
            {"Beg", S.Beg},
            {"End", S.End},
            {"Lines", S.Lines},
            {"Quantity", S.Quantity},
            {"Copies", S.Copies},
            {"Frequency", S.Frequency},
            {"ReceiptCount", S.ReceiptCount},
            {"RandomNameMinLength", S.RandomNameMinLength},
            {"RandomNameMaxLength", S.RandomNameMaxLength},
            {"FileName", S.FileName},
        };
        for (const auto &[name, value] : fields)
            if (Key == QLatin1String(name))
                return value;
        return QString();
    };
    TReceiptGeneratorForm form(nullptr, nullptr);
    for (const TLimitedKey &k : keys)
        for (const bool refused : {true, false})
            for (const QString &value : refused ? k.Refused : k.Kept) {
                SCOPED_TRACE(std::string(k.Key) + "=" + value.left(20).toStdString());
                const QString name = File("crafted.pgr");
                QFile::remove(name);
                Write(name, k.Section, k.Key, value);
                // The call needs this variable for its second argument; its result is not checked.
                bool limited = false;
                EXPECT_EQ(field(ReadGeneratorDocument(TIniFile(name), limited), k.Key),
                          refused ? k.Default : value);
                // The same value is checked twice, first as the reader returns it and then after a
                // trip through the window's edits, which have limits of their own.
                form.LoadFromFile(name);
                EXPECT_EQ(field(form.Settings(), k.Key), refused ? k.Default : value);
                ExpectEditsAdmitTheirTexts(form);
            }
}

class DocumentLimitsOnDevice : public DocumentLimits {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // connection.
        ASSERT_TRUE(Link.Connected);
        Emu.setStrict(false);
        // Whatever was exchanged while connecting is dropped, so that Count sees only what the
        // test sends.
        Emu.clearTranscript();
    }
    int Count(const QByteArray &Command)
    {
        unsigned char status = 0;
        // The query goes out behind the frames already sent on this link, so the transcript is
        // read only after this exchange.
        Link.Link->QueryStatusByte(5, status);
        int n = 0;
        // The match is on the start of the frame: "0$h" counts whatever follows it, but not a
        // frame beginning "10$h".
        for (const EmulatorTranscriptEntry &e : Emu.transcript())
            if (e.request.kind == EmulatorRequestKind::Frame && e.request.data.startsWith(Command))
                ++n;
        return n;
    }
    // The emulator is declared before the link, because the link is built on it and has to be
    // destroyed first.
    DeviceEmulator Emu;
    TLinkOnEmulator Link{Emu, true};
};

// A pause of -1 seconds was a timer Qt refused: the run waited for ever with all input dropped.
TEST_F(DocumentLimitsOnDevice, AGeneratorFileWithAPauseOfMinusOneFinishesItsReceipts)
{
    const QString name = File("pause.pgr");
    {
        // The inner block ends the ini object before the form opens the same file.
        TIniFile ini(name);
        ini.BeginUpdate();
        ini.WriteString("Sending", "Copies", "2");
        ini.WriteInteger("Sending", "Option", 1);
        ini.WriteString("Sending", "Frequency", "-1");
        ini.WriteString("Database", "11", "Chleb");
        ini.WriteString("Database", "12", "A");
        ini.WriteString("Database", "13", "2.50");
        ini.WriteInteger("Database", "LinesCount", 1);
        ini.EndUpdate();
    }
    TReceiptGeneratorForm form(nullptr, Link.Link.get());
    form.LoadFromFile(name);
    EXPECT_EQ(form.Settings().Frequency, "3") << "shown as the default";
    form.SendToPrinter();
    // The file asks for two copies, so two receipts must start and, on the next line, two must
    // end; a run stuck in its pause would not get to the second.
    EXPECT_EQ(Count("0$h"), 2);
    EXPECT_EQ(Count("1;0$e00A"), 2);
}

TEST_F(DocumentLimitsOnDevice, NoCopyCountAbove999ReachesTheDevice)
{
    for (const char *copies : {"250000", "1000", "-1"}) {
        const QString name = File("copies.par");
        // Keys 10 to 13 hold the four cells of one receipt line: name, quantity, PTU and price.
        Write(name, "Bill lines", "10", "Chleb");
        Write(name, "Bill lines", "11", "1");
        Write(name, "Bill lines", "12", "A");
        Write(name, "Bill lines", "13", "1.50");
        Write(name, "Ending", "CopyCount", copies);
        TReceiptForm form(nullptr, Link.Link.get());
        form.LoadFromFile(name);
        // Cleared in each round, otherwise the receipts of the earlier copy counts would be added
        // to this one.
        Emu.clearTranscript();
        form.SendToPrinter();
        EXPECT_EQ(Count("0$h"), 1) << copies << ": the default copy count";
    }
}
