// Reading and setting the device clock against the device emulator over 127.0.0.1.
#include "Common.Conversions.h"
#include "EmulatorLinkFixture.h"
#include "FiscalPrinter.DateTime.Reader.h"
#include "FiscalPrinter.DateTime.Writer.h"
#include "FiscalPrinter.ErrorList.h"

#include <gtest/gtest.h>

namespace {

class ClockOnDevice : public EmulatorLinkTest {
protected:
    ClockOnDevice() : EmulatorLinkTest(QStringLiteral("Windows 1250"), QStringLiteral("CP852")) {}

    // The daily report with the date the writers are given, as the device must receive it.
    static QByteArray dailyReport() { return "1;29;12;31#r"; }
};

} // namespace

TEST_F(ClockOnDevice, ReadsTheDeviceClock)
{
    // The reading may come later than this value, so it is held to a window of ten seconds instead
    // of being compared for equality. The window, 23:58:40 to 23:58:50, stays clear of midnight.
    const QDateTime set(QDate(2031, 12, 30), QTime(23, 58, 40));
    emu.withState([&](EmulatorState &s) { s.setClock(set); });
    TFiscalPrinterDateTimeReader reader(&link);
    ASSERT_TRUE(reader.Execute());
    EXPECT_GE(reader.DateTime(), set);
    EXPECT_LE(reader.DateTime(), set.addSecs(10));
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "#c"}));
}

// The answer ends its seconds with the frame's ESC, or with ";" before it; both mean the same.
TEST_F(ClockOnDevice, AcceptsBothEndingsOfTheClockAnswer)
{
    // The handler keeps a reference to this local, so each assignment below changes the next
    // answer without registering the command again.
    QByteArray answer;
    emu.addCommand(
        EmulatorCommand::onFrame("#c", [&answer](EmulatorExchange &x) { x.sendFrame(answer, false); }));
    // The fields are year counted from 2000, month, day, hour, minute and second, without leading
    // zeros: 25;3;4;5;6;7 is 4 March 2025, 05:06:07, and year 0 is a valid 2000.
    struct Case {
        const char *answer;
        QDateTime expected;
    } cases[] = {
        {"1#C25;3;4;5;6;7", TConverter::DateTimeOf(QDate(2025, 3, 4), QTime(5, 6, 7))},
        {"1#C25;3;4;5;6;7;", TConverter::DateTimeOf(QDate(2025, 3, 4), QTime(5, 6, 7))},
        {"1#C0;1;1;0;0;0", TConverter::DateTimeOf(QDate(2000, 1, 1), QTime(0, 0, 0))},
    };
    for (const Case &c : cases) {
        answer = c.answer;
        TFiscalPrinterDateTimeReader reader(&link);
        ASSERT_TRUE(reader.Execute()) << c.answer;
        EXPECT_EQ(reader.DateTime(), c.expected) << c.answer;
    }
}

// Two failures are kept apart: an answer that does not parse raises EInvalidIntegerInResponse,
// while one made of good integers that form no date or time raises EConvertError.
TEST_F(ClockOnDevice, BrokenClockAnswersRaise)
{
    QByteArray answer;
    emu.addCommand(
        EmulatorCommand::onFrame("#c", [&answer](EmulatorExchange &x) { x.sendFrame(answer, false); }));

    answer = "1#X25;3;4;5;6;7";
    EXPECT_THROW(TFiscalPrinterDateTimeReader(&link).Execute(), EInvalidIntegerInResponse);
    answer = "1#C25;3;x;5;6;7";
    EXPECT_THROW(TFiscalPrinterDateTimeReader(&link).Execute(), EInvalidIntegerInResponse);
    // Month 13, 30 February and hour 25. 2024 is a leap year, yet its February ends on the 29th.
    for (const char *impossible : {"1#C24;13;1;0;0;0", "1#C24;2;30;10;0;0", "1#C24;2;3;25;0;0"}) {
        answer = impossible;
        TFiscalPrinterDateTimeReader reader(&link);
        EXPECT_THROW(reader.Execute(), EConvertError) << impossible;
        // After the exception the reader must hold no half-built date that a caller could take for
        // a reading.
        EXPECT_FALSE(reader.DateTime().isValid()) << impossible;
    }
}

TEST_F(ClockOnDevice, SetsTheDeviceClock)
{
    TFiscalPrinterDateTimeWriter writer(&link);
    writer.SetDateTime(QDateTime(QDate(2027, 6, 14), QTime(9, 5, 0)));
    ASSERT_TRUE(writer.Execute());
    // Unlike the answers the reader accepts, the request pads every field to two digits, so
    // 9:05:00 goes out as 09;05;00.
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "27;06;14;09;05;00$c"}));
    const QDateTime now = emu.state().clock();
    EXPECT_GE(now, QDateTime(QDate(2027, 6, 14), QTime(9, 5, 0)));
    EXPECT_LE(now, QDateTime(QDate(2027, 6, 14), QTime(9, 5, 30)));
}

// Error 8: one daily report with the computer's date, then the clock once more.
TEST_F(ClockOnDevice, DailyReportOnceThenTheClockAgain)
{
    // The first clock command is refused with error 8, and the daily report lifts the refusal, so
    // the repeated command passes.
    emu.withState([](EmulatorState &s) { s.dailyReportRequired = EmulatorState::DailyReport::Once; });
    TFiscalPrinterDateTimeWriter writer(&link);
    writer.SetDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    // Differs from the clock date on purpose of the check: the report must carry 29;12;31 and not
    // 27;01;02.
    writer.SetDailyReportDate(QDate(2029, 12, 31));
    ASSERT_TRUE(writer.Execute());
    EXPECT_TRUE(writer.PerformDailyReport);
    EXPECT_EQ(commands(),
              (QList<QByteArray>{"1#e", "27;01;02;03;04;05$c", dailyReport(), "27;01;02;03;04;05$c"}));
}

TEST_F(ClockOnDevice, ASecondError8IsRaisedAfterOneRound)
{
    // Here the report does not lift the refusal. The second error 8 has to reach the caller, which
    // limits the exchange to four frames instead of a loop of reports.
    emu.withState([](EmulatorState &s) { s.dailyReportRequired = EmulatorState::DailyReport::Always; });
    TFiscalPrinterDateTimeWriter writer(&link);
    writer.SetDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    writer.SetDailyReportDate(QDate(2029, 12, 31));
    try {
        writer.Execute();
        FAIL() << "no device error";
    } catch (const EFiscalPrinterError &e) {
        // The message carries the device's text with the error code in brackets, so both are
        // checked at once.
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("Sprzedaż musi być zerowa (8)"))) << e.what();
    }
    EXPECT_EQ(commands(),
              (QList<QByteArray>{"1#e", "27;01;02;03;04;05$c", dailyReport(), "27;01;02;03;04;05$c"}));
}

TEST_F(ClockOnDevice, OtherDeviceErrorsAreRaisedWithoutADailyReport)
{
    // A code other than 8 must end the run at the first clock command, even though a report date
    // has been set.
    emu.addFault(EmulatorFault::deviceError("$c", 10));
    TFiscalPrinterDateTimeWriter writer(&link);
    writer.SetDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    writer.SetDailyReportDate(QDate(2029, 12, 31));
    try {
        writer.Execute();
        FAIL() << "no device error";
    } catch (const EFiscalPrinterError &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("Niedozwolona zmiana czasu (10)"))) << e.what();
    }
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "27;01;02;03;04;05$c"}));
}

// A failed daily report is not retried either: its own error is raised and the clock is not sent again.
TEST_F(ClockOnDevice, AFailingDailyReportIsRaised)
{
    emu.withState([](EmulatorState &s) { s.dailyReportRequired = EmulatorState::DailyReport::Once; });
    // The refusal of the clock leads the writer to the report, and this fault then makes the
    // report itself fail.
    emu.addFault(EmulatorFault::deviceError("#r", 999));
    TFiscalPrinterDateTimeWriter writer(&link);
    writer.SetDateTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)));
    writer.SetDailyReportDate(QDate(2029, 12, 31));
    EXPECT_THROW(writer.Execute(), EFiscalPrinterError);
    EXPECT_EQ(commands(), (QList<QByteArray>{"1#e", "27;01;02;03;04;05$c", dailyReport()}));
}

// Needs no emulator, so it uses no fixture: a null link has to end in its own exception type
// before anything is sent.
TEST(ClockWithoutLink, RequestsRefuseToRun)
{
    EXPECT_THROW(TFiscalPrinterDateTimeReader(nullptr).Execute(), ECommunicationObjectNotAssigned);
    EXPECT_THROW(TFiscalPrinterDateTimeWriter(nullptr).Execute(), ECommunicationObjectNotAssigned);
}
