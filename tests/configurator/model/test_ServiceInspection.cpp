// Service inspections against the device emulator over 127.0.0.1: registration, the next-inspection date and
// service phone, and the cancellable wait for the confirmation on the device's keypad.
#include "Common.Conversions.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.ErrorList.h"
#include "FiscalPrinter.ServiceInspection.Writer.h"
#include "FiscalPrinter.ServiceInspectionDate.Reader.h"
#include "FiscalPrinter.ServiceInspectionDate.Writer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Each test runs over an emulator link set up with Windows 1250 and CP852 as its two code pages.
// The inherited link, emu and commands() give the tests the connection to write to, the device
// state to prepare, and the requests to compare afterwards.
class InspectionOnDevice : public EmulatorLinkTest {
protected:
    InspectionOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250"), QStringLiteral("CP852")) {}

    // Changes one emulator value inside withState; the tests call it before Execute to choose how
    // the device will behave during the wait.
    void set(const QByteArray &key, const QByteArray &value)
    {
        emu.withState([&](EmulatorState &s) { s.values[key] = value; });
    }

    // The time has to be midnight: the reader's result is compared with this value as a whole
    // QDateTime, and the packet carries no time of day.
    const QDateTime june14{QDate(2027, 6, 14), QTime(0, 0)};
};

} // namespace

// With true as the last argument, the writer sends the identifier and nothing else, so the surname
// that is set here must not turn up in the packet.
TEST_F(InspectionOnDevice, RegistersTheIdentifierAlone)
{
    TServiceInspection inspection;
    inspection.SetServicemanID(QStringLiteral("123456"));
    inspection.SetServicemanSurname(QStringLiteral("not sent"));
    TFiscalPrinterServiceInspectionWriter writer(&link, &inspection, true);
    EXPECT_TRUE(writer.Execute());
    // The inspection packet is the second command, after "1#e", which is why the full-record test
    // picks it with value(1).
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "2$o123456\r"}));
    EXPECT_EQ(emu.state().values.value("inspection.registered"), QByteArray("123456\r"));
}

// Polish letters go in the device's code page (CP852 here), like every other text sent to it.
TEST_F(InspectionOnDevice, RegistersTheFullRecordInTheDeviceCodePage)
{
    TServiceInspection inspection;
    inspection.SetServicemanID(QStringLiteral("AB12"));
    inspection.SetServicemanForename(QStringLiteral("Łukasz"));
    inspection.SetServicemanSurname(QStringLiteral("Żółć"));
    inspection.SetServicemanPhoneNumber(QStringLiteral("600100200"));
    inspection.SetNextInspectionDate(june14);
    TFiscalPrinterServiceInspectionWriter writer(&link, &inspection, false);
    EXPECT_TRUE(writer.Execute());
    // Five fields in fixed order, each closed by its own CR: identifier, forename, surname, phone,
    // date. The date is written day first with a four-digit year (14-06-2027), unlike the 27/06/14
    // of the date packet.
    const QByteArray expected = "20$oAB12\r" + TConverter::WinToCP852(QStringLiteral("Łukasz")) + '\r' +
                                TConverter::WinToCP852(QStringLiteral("Żółć")) + "\r600100200\r14-06-2027\r";
    // value(1) gives an empty array when fewer than two commands were sent, so a missing packet
    // fails the comparison instead of indexing out of range.
    EXPECT_EQ(commands().value(1), expected);
    // "20$o" (4 bytes), "AB12" (4) and CR (1) fill offsets 0 to 8, so offset 9 is the first byte
    // of the forename. The literal byte checks the encoding independently of WinToCP852, which
    // also built the expected packet.
    EXPECT_EQ(commands().value(1).mid(9, 1), QByteArray("\x9d")); // "Ł" in CP852
}

// The inspection writers raise every device error, error 8 too: they never send a daily report.
TEST_F(InspectionOnDevice, Error8IsRaisedWithoutADailyReport)
{
    emu.addFault(EmulatorFault::deviceError("$o", 8));
    TServiceInspection inspection;
    inspection.SetServicemanID(QStringLiteral("123456"));
    // A try block is used instead of EXPECT_THROW because the message is checked too: it must hold
    // the device's text together with the error number.
    try {
        TFiscalPrinterServiceInspectionWriter(&link, &inspection, true).Execute();
        FAIL() << "no device error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("Sprzedaż musi być zerowa (8)"))) << e.what();
    }

    emu.addFault(EmulatorFault::deviceError("1^t", 8));
    TFiscalPrinterServiceInspectionDateWriter dateWriter(&link, june14, QStringLiteral("600100200"));
    EXPECT_THROW(dateWriter.Execute(), EFiscalPrinterError);

    // This loop comes after both writers have failed, so it looks for a report request behind
    // either of them.
    for (const QByteArray &c : commands())
        EXPECT_FALSE(c.endsWith("#r")) << c.constData();
}

TEST_F(InspectionOnDevice, ProgramsTheDateAndReadsItBack)
{
    set("inspection.confirm", "2"); // two status rounds until the keypad confirms
    int reports = 0;
    TFiscalPrinterServiceInspectionDateWriter writer(&link, june14, QStringLiteral("600 100 200"));
    // The position stays at -1, outside the 0 to 100 range, in every report: the wait has no
    // measurable progress. The calls still matter, because they are where a caller can cancel.
    EXPECT_TRUE(writer.Execute([&](int min, int max, int position) {
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 100);
        EXPECT_EQ(position, -1);
        ++reports;
    }));
    // The date packet puts a two-digit year first, separates with slashes and has a single CR at
    // the end. The blanks in the phone number are sent unchanged.
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "1^t27/06/14/600 100 200\r"}));
    EXPECT_EQ(reports, 4); // at the start and after each of the three rounds

    // A separate reader object fetches the values, so they come from the device and not from
    // anything the writer remembered.
    TFiscalPrinterServiceInspectionDateReader reader(&link);
    ASSERT_TRUE(reader.Execute());
    EXPECT_EQ(reader.ServiceInspectionDate(), june14);
    EXPECT_EQ(reader.ServicePhoneNumber(), QStringLiteral("600 100 200"));
}

TEST_F(InspectionOnDevice, DateReaderAnswers)
{
    QByteArray answer;
    // The handler holds answer by reference, so assigning a new text before each Execute changes
    // the reply without registering another command.
    emu.addCommand(
        EmulatorCommand::onFrame("11", "^t", [&answer](EmulatorExchange &x) { x.sendFrame(answer); }));
    // An all-zero date and an impossible one (30 February) both give a null QDateTime while
    // Execute still succeeds and the phone is kept. Single digits are accepted: 27/6/4 is read as
    // 4 June 2027.
    struct Case {
        const char *answer;
        QDateTime date;
        const char *phone;
    } cases[] = {
        {"1^t00/00/00/\r", QDateTime(), ""},
        {"1^t27/02/30/500\r", QDateTime(), "500"},
        {"1^t27/6/4/+48 12 345\r", TConverter::DateTimeOf(QDate(2027, 6, 4), QTime(0, 0)), "+48 12 345"},
    };
    for (const Case &c : cases) {
        answer = c.answer;
        TFiscalPrinterServiceInspectionDateReader reader(&link);
        ASSERT_TRUE(reader.Execute()) << c.answer;
        EXPECT_EQ(reader.ServiceInspectionDate(), c.date) << c.answer;
        EXPECT_EQ(reader.ServicePhoneNumber(), QString::fromLatin1(c.phone)) << c.answer;
    }
    // Digits that form no real date are tolerated, but a month that is not a number makes Execute
    // throw.
    answer = "1^t27/xx/14/500\r";
    EXPECT_THROW(TFiscalPrinterServiceInspectionDateReader(&link).Execute(), EInvalidIntegerInResponse);
}

// A device that keeps the date on its display waits for ever; the cancel button ends the wait at once.
TEST_F(InspectionOnDevice, CancelFromTheProgressCallbackEndsTheWaitRightThere)
{
    set("inspection.confirm", "-1");
    TFiscalPrinterServiceInspectionDateWriter writer(&link, june14, QStringLiteral("600100200"));
    int reports = 0;
    // No transcript has a size of -1, so the later comparison fails if the callback never gets as
    // far as the cancel.
    qsizetype requestsAtCancel = -1;
    const bool result = writer.Execute([&](int, int, int) {
        // The first report comes before any status round and each later one follows a round, so
        // the fourth arrives after round three. That is why three DLE requests are expected below.
        if (++reports == 4) {
            writer.SetCancelled(true);
            requestsAtCancel = emu.transcript().size();
        }
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(writer.Cancelled());
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(emu.transcript().size(), requestsAtCancel); // no status round after the cancel
    // Counting starts at the date packet, so a DLE sent before it would not be included.
    const QList<QByteArray> keys = emu.requestKeys();
    EXPECT_EQ(keys.mid(keys.indexOf("1^t")).count("DLE"), 3); // the device answered DLE while it waited
}

// Execute drops a cancel flag set beforehand: the wait runs to its confirmation, and Cancelled()
// reads false afterwards. A cancel therefore has to come while Execute is running, as from the
// progress callback.
TEST_F(InspectionOnDevice, ACancelBeforeExecuteHasNoEffect)
{
    TFiscalPrinterServiceInspectionDateWriter writer(&link, june14, QStringLiteral("600100200"));
    writer.SetCancelled(true);
    EXPECT_TRUE(writer.Execute());
    EXPECT_FALSE(writer.Cancelled());
}

// A device that answers neither ENQ nor DLE ends the wait with the read error naming the date packet.
TEST_F(InspectionOnDevice, ASilentDeviceEndsTheWaitAfterTheLimit)
{
    set("inspection.dead", "1");
    TFiscalPrinterServiceInspectionDateWriter writer(&link, june14, QStringLiteral("600100200"));
    // The limit is in milliseconds, the unit of clock.elapsed(), with which it is compared below.
    writer.SetSilenceLimit(1500);
    QElapsedTimer clock;
    clock.start();
    try {
        writer.Execute();
        FAIL() << "the wait did not end";
    } catch (const ECanNotReadFromDevice &e) {
        // The message spells control characters out as <ESC> and <CR>, and it must quote the date
        // packet even though ENQ and DLE were tried after it.
        EXPECT_TRUE(
            e.Message().contains(QStringLiteral("(Ostatnie zapytanie: <ESC>P1^t27/06/14/600100200<CR>")))
            << e.what();
    }
    // The lower bound shows that the writer does not give up before the limit. The upper one is
    // twenty times the limit and only shows that the wait ends.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_LT(clock.elapsed(), 30000);
}

// A null link must end in an exception of its own type for all three request classes. No fixture
// is needed, since nothing is sent.
TEST(InspectionWithoutLink, RequestsRefuseToRun)
{
    TServiceInspection inspection;
    EXPECT_THROW(TFiscalPrinterServiceInspectionWriter(nullptr, &inspection, true).Execute(),
                 ECommunicationObjectNotAssigned);
    // The date is null and the phone empty as well, yet the missing link is what gets reported.
    EXPECT_THROW(TFiscalPrinterServiceInspectionDateWriter(nullptr, QDateTime(), QString()).Execute(),
                 ECommunicationObjectNotAssigned);
    EXPECT_THROW(TFiscalPrinterServiceInspectionDateReader(nullptr).Execute(),
                 ECommunicationObjectNotAssigned);
}
