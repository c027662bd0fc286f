// Reading and programming the tax rates against the device emulator.
#include "Dialog.Warning.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.TaxRates.Reader.h"
#include "FiscalPrinter.TaxRates.Writer.h"

namespace {

// Collects the warnings instead of showing them, so that a test can check their text or that there
// were none.
class RecordingWarnings : public TWarningDialog {
public:
    void ShowWarning(const QString &Message) override { shown.append(Message); }
    QStringList shown;
};

// Assigns the values to the letters from A on. A shorter list leaves the remaining rates
// undefined, and an eighth value would throw at H.
TTaxRates ratesOf(std::initializer_list<int> values)
{
    TTaxRates rates;
    int i = 0;
    for (int v : values)
        rates[QChar('A' + i++)] = v;
    return rates;
}

class TaxRatesIO : public EmulatorLinkTest {
protected:
    TTaxRates read()
    {
        // The rates start at 1, a value the tests do not expect back, so a field the reader failed
        // to fill would show up in the comparison.
        TTaxRates rates = ratesOf({1, 1, 1, 1, 1, 1, 1});
        TFiscalPrinterTaxRatesReader reader(&link, &rates);
        EXPECT_TRUE(reader.Execute());
        return rates;
    }
    bool write(const TTaxRates &rates)
    {
        TFiscalPrinterTaxRatesWriter writer(&link, &rates, &warnings);
        // A fixed date keeps the expected frames constant: it appears in the rates packet and in
        // the daily report request.
        writer.SetDailyReportDate(QDate(2024, 5, 7));
        return writer.Execute();
    }
    RecordingWarnings warnings;
};

} // namespace

TEST_F(TaxRatesIO, DefaultsOfTheDeviceAreRead)
{
    EXPECT_EQ(read(), ratesOf({2300, 800, 500, 0, -1, -2, -2}));
    EXPECT_EQ(frameKeys(), (QList<QByteArray>{"1#e", "23#s"}));
}

TEST_F(TaxRatesIO, WrittenAndReadBack)
{
    const TTaxRates rates = ratesOf({2300, 850, -1, -2, 0, 550, 2});
    ASSERT_TRUE(write(rates));
    // The seven rates go out in letter order, then the date. 850 becomes 8.5, 2 becomes 0.02, and
    // -1 and -2 become 100 and 101.
    EXPECT_EQ(frameData().last(), "7;1$p23/8.5/100/101/0/5.5/0.02/2024-05-07;");
    EXPECT_EQ(read(), rates);
    EXPECT_TRUE(warnings.shown.isEmpty());
}

TEST_F(TaxRatesIO, UndefinedAndOtherGoAsEmptyFields)
{
    // A is -4 and C is -3, and both leave an empty field. Reading back therefore gives the device
    // defaults 2300 and 500 for them, with only B changed, to 700.
    ASSERT_TRUE(write(ratesOf({-4, 700, -3, 0, -1, -2, -2})));
    EXPECT_EQ(frameData().last(), "7;1$p/7//0/100/101/101/2024-05-07;");
    // The device keeps the rates of the empty fields.
    EXPECT_EQ(read(), ratesOf({2300, 700, 500, 0, -1, -2, -2}));
}

TEST_F(TaxRatesIO, SameRatesAgainIsSuccessWithAWarning)
{
    // These are the rates the device starts with. The writer sends them once, turns the device's
    // refusal into a warning and still returns true.
    ASSERT_TRUE(write(ratesOf({2300, 800, 500, 0, -1, -2, -2})));
    EXPECT_EQ(warnings.shown, QStringList{QStringLiteral("Identyczne stawki PTU są już zaprogramowane")});
    EXPECT_EQ(countOf(frameKeys(), "7;1$p"), 1);
}

TEST_F(TaxRatesIO, DailyReportOnceThenRaised)
{
    const TTaxRates rates = ratesOf({2300, 800, 500, 0, -1, -2, 1000});
    // The last argument limits the fault to one use: the first rates packet fails with error 8,
    // the writer makes the daily report, and the repeated packet succeeds.
    emu.addFault(EmulatorFault::deviceError("$p", 8, 1));
    ASSERT_TRUE(write(rates));
    EXPECT_EQ(frameKeys(), (QList<QByteArray>{"1#e", "7;1$p", "#n", "1;24;05;07#r", "7;1$p"}));
    EXPECT_EQ(read(), rates);

    // Clearing the transcript makes the counts below cover the second write alone.
    emu.clearTranscript();
    // Without a limit the fault hits the repeated packet too. The writer then raises the error
    // after one report and two attempts instead of looping.
    emu.addFault(EmulatorFault::deviceError("$p", 8));
    try {
        write(ratesOf({2300, 800, 500, 0, -1, -2, 500}));
        FAIL() << "no error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Sprzedaż musi być zerowa (8)")));
    }
    EXPECT_EQ(countOf(frameKeys(), "1;24;05;07#r"), 1);
    EXPECT_EQ(countOf(frameKeys(), "7;1$p"), 2);
}

TEST_F(TaxRatesIO, OtherDeviceErrorsAreRaised)
{
    // Any number other than 8 would do to show this path: the packet is sent once, with no repeat
    // and no warning, and the error reaches the caller.
    emu.addFault(EmulatorFault::deviceError("$p", 1532));
    EXPECT_THROW(write(ratesOf({2300, 800, 500, 0, -1, -2, 1000})), EFiscalPrinterError);
    EXPECT_EQ(countOf(frameKeys(), "7;1$p"), 1);
    EXPECT_TRUE(warnings.shown.isEmpty());
}

TEST_F(TaxRatesIO, BrokenAnswersAndMissingRates)
{
    // The second rate has a comma where the device format uses a dot, so parsing succeeds for A
    // and fails at B.
    emu.addCommand(EmulatorCommand::onFrame(
        "23", "#s", [](EmulatorExchange &x) { x.sendFrame("1;23#X0;0;0;0;0;0;0;0;0/23.00/8,00/5.00/"); }));
    TTaxRates rates = ratesOf({1, 1, 1, 1, 1, 1, 1});
    TFiscalPrinterTaxRatesReader reader(&link, &rates);
    EXPECT_THROW(reader.Execute(), EInvalidFloatInResponse);
    // The reader changes the caller's object even when it throws: A already holds 2300, and the
    // others are -4 instead of the initial 1, so they were reset before parsing.
    EXPECT_EQ(rates, ratesOf({2300, -4, -4, -4, -4, -4, -4}));

    // The link is valid here, so the exception is about the missing rates object alone, for reader
    // and writer alike.
    TFiscalPrinterTaxRatesReader without(&link, nullptr);
    EXPECT_THROW(without.Execute(), ETaxRatesObjectNotAssigned);
    TFiscalPrinterTaxRatesWriter writerWithout(&link, nullptr);
    EXPECT_THROW(writerWithout.Execute(), ETaxRatesObjectNotAssigned);
}
