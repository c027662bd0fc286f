// The date-and-time step: its checks and stepping buttons, the clock it sends to the device emulator over
// 127.0.0.1 (the daily report the device may demand first included), the host's reads when the step is
// shown, and the time server asked through a responder on 127.0.0.1.

#include "Common.Conversions.h"
#include "Communication.SNTPClient.h"
#include "Data.Utils.h"
#include "FiscalPrinter.ErrorList.h"
#include "Frame.Creator.DateAndTimeFrame.h"
#include "Frame.Creator.h"
#include "SNTPResponder.h"
#include "StepOnDeviceFixture.h"
#include "TestSupport.h"

#include <QTest>

namespace {

// Pins the two outside inputs of the step, the computer's clock and the question whether the main
// window is active, so that expected texts and commands can be written out in full. The hooks are
// static and outlive a single step, so a test that replaces one relies on TearDown to clear it.
class DateAndTimeStep : public StepOnDevice {
protected:
    void SetUp() override
    {
        StepOnDevice::SetUp();
        // Reads the Clock member at the moment of the call, so a test may move Clock after the
        // step was built. It is set before the step exists, because a fresh step already shows
        // this time.
        TFiscalizationDateAndTimeFrame::SetSystemClock([this] { return Clock; });
        TFiscalizationDateAndTimeFrame::SetMainWindowActiveQuery([] { return true; });
        Step = std::make_unique<TFiscalizationDateAndTimeFrame>();
        Step->SetCreatorMode(TCreatorMode::Fiscalization);
    }
    void TearDown() override
    {
        // The step goes first, while its hooks still answer. The clock hook holds this fixture's
        // address, so left in place it would be called on a destroyed object by the next step
        // built.
        Step.reset();
        TFiscalizationDateAndTimeFrame::SetSystemClock(nullptr);
        TFiscalizationDateAndTimeFrame::SetMainWindowActiveQuery(nullptr);
        StepOnDevice::TearDown();
    }
    // Puts the texts in by program and checks nothing, so a test can also pass impossible values
    // such as hour 24. Where real typing matters, the test sends key clicks instead.
    void Choose(const char *hour, const char *minute, const char *date)
    {
        Step->SelectedHour->setText(QString::fromLatin1(hour));
        Step->SelectedMinute->setText(QString::fromLatin1(minute));
        Step->SelectedDate->setText(QString::fromLatin1(date));
    }
    QString Chosen() const
    {
        return Step->SelectedHour->text() + ':' + Step->SelectedMinute->text() + ' ' +
               Step->SelectedDate->text();
    }
    // The last 00 is literal text in the format, not the seconds of t: 2026-03-09 08:07:06 gives
    // 26;03;09;08;07;00$c.
    static QByteArray ClockCommand(const QDateTime &t)
    {
        return t.toString("yy;MM;dd;HH;mm;00").toLatin1() + "$c";
    }
    // Takes the day from the machine's real calendar, not from Clock, so the expected report
    // carries today's date while the clock commands beside it carry the fixed one.
    static QByteArray TodaysReport() { return QDate::currentDate().toString("1;yy;MM;dd").toLatin1() + "#r"; }
    int DailyReports() const
    {
        const QList<QByteArray> sent = Commands();
        return int(
            std::count_if(sent.begin(), sent.end(), [](const QByteArray &c) { return c.endsWith("#r"); }));
    }

    // The 6 seconds matter: a command that passed them on would differ from the expected 00.
    QDateTime Clock = TConverter::DateTimeOf(QDate(2026, 3, 9), QTime(8, 7, 6));
    std::unique_ptr<TFiscalizationDateAndTimeFrame> Step;
};

} // namespace

TEST_F(DateAndTimeStep, ChecksHourMinuteAndDate)
{
    // The refused rows go one past the hour and minute ranges, name a day February lacks, leave
    // out the year, and use a letter. The accepted ones are 23:59, the top of both ranges, and 0:0
    // with a one-digit day and month, so leading zeros are not required.
    const struct {
        const char *hour, *minute, *date;
        bool prepared;
    } cases[] = {
        {"24", "15", "01.02.2024", false}, {"12", "60", "01.02.2024", false},
        {"12", "15", "31.02.2024", false}, {"12", "15", "1.2", false},
        {"x", "15", "01.02.2024", false},  {"23", "59", "01.02.2024", true},
        {"0", "0", "1.2.2024", true},
    };
    for (const auto &c : cases) {
        Choose(c.hour, c.minute, c.date);
        EXPECT_EQ(Step->GetIsPrepared(), c.prepared) << c.hour << ":" << c.minute << " " << c.date;
        EXPECT_EQ(Step->QLMButtonSend->isEnabled(), c.prepared) << c.hour << ":" << c.minute << " " << c.date;
        // Nothing was sent: the creator may not go on.
        EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
    }
}

TEST_F(DateAndTimeStep, SteppingButtonsWrapAndMarkTheTimeAsChosenByHand)
{
    EXPECT_EQ(Chosen(), QStringLiteral("08:07 09.03.2026"));
    EXPECT_FALSE(Step->UserChangedTime());
    // Both values stand at an edge: one hour up from 23 has to give 00, and one minute down from
    // 00 has to give 59, both with two digits.
    Choose("23", "00", "09.03.2026");
    Step->IncSelectedHour->click();
    EXPECT_EQ(Step->SelectedHour->text(), QStringLiteral("00"));
    Step->DecSelectedMinute->click();
    EXPECT_EQ(Step->SelectedMinute->text(), QStringLiteral("59"));
    EXPECT_TRUE(Step->UserChangedTime());

    // Opening the calendar is no choice; a day picked in it is.
    Step->QLMButtonGetSystemTimeClick();
    // The system time taken just before has cleared the mark left by the stepping buttons, so the
    // false expected below shows that opening the calendar does not set it.
    Step->SelectDate->click();
    EXPECT_FALSE(Step->Calendar->isHidden());
    EXPECT_EQ(Step->Calendar->selectedDate(), QDate(2026, 3, 9));
    EXPECT_FALSE(Step->UserChangedTime());
    Step->Calendar->setSelectedDate(QDate(2026, 4, 1));
    EXPECT_EQ(Step->SelectedDate->text(), QStringLiteral("01.04.2026"));
    EXPECT_TRUE(Step->UserChangedTime());

    // Clears the mark again. Then a text that is no number has to survive the step down unchanged,
    // yet the time still counts as chosen by hand.
    Step->QLMButtonGetSystemTimeClick();
    Step->SelectedHour->setText(QStringLiteral("ab"));
    Step->DecSelectedHour->click();
    EXPECT_EQ(Step->SelectedHour->text(), QStringLiteral("ab"));
    EXPECT_TRUE(Step->UserChangedTime());
}

// An untouched step sends the computer's time at the moment of sending, with seconds 0.
TEST_F(DateAndTimeStep, AnUntouchedStepSendsTheTimeOfSendingAndCompletes)
{
    // Moved after the step was shown, so the edits hold the 2026 time when the button is pressed.
    // The command has to carry 23:58 of the new day, with the 41 seconds dropped.
    Clock = TConverter::DateTimeOf(QDate(2027, 11, 30), QTime(23, 58, 41));
    Step->QLMButtonSend->click();
    EXPECT_EQ(Commands(), (QList<QByteArray>{"1#e", "27;11;30;23;58;00$c"}));
    EXPECT_TRUE(Step->GetIsCompleted());
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());
    // What the step remembers is the time as programmed, without the 41 seconds, not the raw clock
    // reading.
    EXPECT_EQ(Step->DataSent(), TConverter::DateTimeOf(QDate(2027, 11, 30), QTime(23, 58, 0)));

    // Unprepare and a loaded file forget the programmed clock.
    Step->Unprepare();
    // Unprepare takes away the sent state but not the validity of the edits: the step can be sent
    // again at once, while going on is barred until that happens.
    EXPECT_TRUE(Step->GetIsPrepared());
    EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
    // Completes the step once more, so that the load below has a programmed clock to forget.
    Step->SendData();
    EXPECT_TRUE(Step->QLMButtonNext->isEnabled());
    TIniFile ini(Dir.filePath(QStringLiteral("a_kreator.txt")));
    Step->LoadData(ini, QStringLiteral("DateAndTimeFrame"));
    EXPECT_FALSE(Step->GetIsCompleted());
    EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
}

// A time typed into the edits is the technician's choice and is sent as typed.
TEST_F(DateAndTimeStep, ATypedTimeIsSentAsTyped)
{
    // Cleared first, so that the typed digits do not join the 08 already shown.
    Step->SelectedHour->clear();
    QTest::keyClicks(Step->SelectedHour, QStringLiteral("06"));
    // The computer now says 09:07. An untouched step would send that; the expected 06:07 keeps the
    // typed hour and the minute shown when it was typed.
    Clock = Clock.addSecs(3600);
    Step->SendData();
    EXPECT_EQ(Commands().last(), QByteArray("26;03;09;06;07;00$c"));
}

TEST_F(DateAndTimeStep, ADailyReportOfTodayComesFirstWhenTheDeviceAsksOnce)
{
    // The first clock command is refused with the demand for a report, the report meets it, and
    // the same clock command is repeated. One refusal therefore costs one report and one retry.
    Emulator.withState([](EmulatorState &s) { s.dailyReportRequired = EmulatorState::DailyReport::Once; });
    Step->SendData();
    EXPECT_EQ(Commands(),
              (QList<QByteArray>{"1#e", ClockCommand(Clock), TodaysReport(), ClockCommand(Clock)}));
    EXPECT_TRUE(Step->GetIsCompleted());
}

TEST_F(DateAndTimeStep, DeviceFailuresLeaveTheStepUncompleted)
{
    // Each case names a way to fail and the number of daily reports that may go out on the way.
    // The step fails in all three; what differs is whether the device's error was a real demand
    // for a report.
    struct Case {
        const char *name;
        std::function<void()> arrange;
        int dailyReports;
    };
    const Case cases[] = {
        {"error 8 always",
         [this] {
             // The device repeats its demand even after a report. One report is expected, so the
             // step gives up after the second refusal instead of sending reports in a loop.
             Emulator.withState(
                 [](EmulatorState &s) { s.dailyReportRequired = EmulatorState::DailyReport::Always; });
         },
         1},
        {"time change refused", [this] { Emulator.addFault(EmulatorFault::deviceError("$c", 10)); }, 0},
        // A device that never confirms the clock: its stale error 8 must not bring a daily report.
        {"stale 8, unconfirmed clock",
         [this] {
             // The 8 is there before the step writes anything, and the device stays busy after the
             // clock command. Taking that old number for the answer to this write would print a
             // report nobody asked for.
             Emulator.withState([](EmulatorState &s) {
                 s.lastCommandOK = false;
                 s.lastError = 8;
                 s.busyAfter = "$c";
             });
             // Shorter limits end the wait on the busy device soon. They stay on the shared step,
             // which does no harm because this is the last case.
             Step->FWriterSetup = [](TFiscalPrinterDataReader &writer) {
                 writer.SetTimeout(150);
                 writer.SetStatusWaitLimit(300);
             };
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use one emulator and one step. State, faults and transcript are cleared before
        // arranging, otherwise the fault of one case would hit the next and DailyReports would
        // count both.
        Emulator.withState([](EmulatorState &s) { s = EmulatorState(); });
        Emulator.clearFaults();
        Emulator.clearTranscript();
        c.arrange();
        EXPECT_THROW(Step->SendData(), EFiscalPrinterError);
        EXPECT_FALSE(Step->GetIsCompleted());
        EXPECT_FALSE(Step->QLMButtonNext->isEnabled());
        EXPECT_EQ(DailyReports(), c.dailyReports);
    }
}

// A stale error 8 of an earlier command is not this write's: the clock is set without a daily report.
TEST_F(DateAndTimeStep, AStaleError8BringsNoDailyReport)
{
    // The same old error as in the last failing case, but here the device confirms the clock, so
    // the step completes.
    Emulator.withState([](EmulatorState &s) {
        s.lastCommandOK = false;
        s.lastError = 8;
    });
    Step->SendData();
    EXPECT_EQ(DailyReports(), 0);
    EXPECT_TRUE(Step->GetIsCompleted());
}

TEST_F(DateAndTimeStep, ReadsTheDeviceClockOnlyWhileTheMainWindowIsActive)
{
    // A date far from the fixture's Clock, so the labels can show it only if it came from the
    // device.
    Emulator.withState(
        [](EmulatorState &s) { s.setClock(TConverter::DateTimeOf(QDate(2031, 5, 6), QTime(7, 8))); });
    Step->QLMButtonReadDateTimeFromDevice->click();
    EXPECT_EQ(Step->QLMLabelDeviceTime->Text(), QStringLiteral("07:08"));
    EXPECT_EQ(Step->QLMLabelDeviceDate->Text(), QStringLiteral("06.05.2031"));
    EXPECT_EQ(Commands(), (QList<QByteArray>{"1#e", "#c"}));

    // The button's handler is then called with the transcript emptied, so one command of whatever
    // kind would fail the check.
    TFiscalizationDateAndTimeFrame::SetMainWindowActiveQuery([] { return false; });
    Emulator.clearTranscript();
    Step->QLMButtonReadDateTimeFromDeviceClick();
    EXPECT_TRUE(Commands().isEmpty());
}

// The creator shows the step with fresh times: SetStepIndex takes the computer's clock first, then the
// device's; coming back to the step reads the device's first. Going to step 0 with SetStepIndex does both.
TEST_F(DateAndTimeStep, TheCreatorReadsBothClocksInItsTwoOrders)
{
    QStringList order;
    int seen = 0;
    // System reads announce themselves through the hook, device reads only by a #c in the
    // emulator's list. This adds a "device" entry for each #c not noted yet. It runs before a
    // "system" entry is written and after each step change, which keeps the two kinds in their
    // true order.
    const auto note = [&] {
        for (const int reads = int(Commands().count("#c")); seen < reads; ++seen)
            order << QStringLiteral("device");
    };
    TFiscalizationDateAndTimeFrame::SetSystemClock([&] {
        note();
        order << QStringLiteral("system");
        return Clock;
    });
    TCreatorFrame creator;
    // Leaves step 0, so that going there below is a real change; the entries collected up to then
    // are dropped.
    creator.SetStepIndex(1);
    note();
    order.clear();
    creator.SetStepIndex(0);
    note();
    // The first two entries are the order of coming back to the step, the same as with the back
    // button below; the last two are the order of SetStepIndex itself.
    EXPECT_EQ(order, (QStringList{"device", "system", "system", "device"}));

    creator.SetStepIndex(1);
    note();
    order.clear();
    creator.FindFrame(1)->QLMButtonBack->click();
    note();
    EXPECT_EQ(creator.GetStepIndex(), 0);
    EXPECT_EQ(order, (QStringList{"device", "system"}));
}

// A device that does not answer while the step is shown: the failure is shown, the computer's time is
// still taken and the creator is still on the step.
TEST_F(DateAndTimeStep, AFailedDeviceReadDoesNotStopTheStepChange)
{
    TCreatorFrame creator;
    creator.SetStepIndex(1);
    // Added after the creator has left step 0, so the read that fails is the one made on the way
    // back.
    Emulator.addFault(EmulatorFault::silence("#c"));
    // The device is read before the computer on this path, so the 2028 date in the edit shows that
    // the failed read did not cut off what follows it.
    Clock = TConverter::DateTimeOf(QDate(2028, 8, 8), QTime(8, 8));
    creator.FindFrame(1)->QLMButtonBack->click();
    EXPECT_EQ(creator.GetStepIndex(), 0);
    auto *step = static_cast<TFiscalizationDateAndTimeFrame *>(creator.FindFrame(0));
    EXPECT_EQ(step->SelectedDate->text(), QStringLiteral("08.08.2028"));
    EXPECT_TRUE(Dialog().isVisible());
}

// Points the program's shared time server setting at this machine. The port is left to each test,
// since it is known only once a responder is listening.
class DateAndTimeFromServer : public DateAndTimeStep {
protected:
    void SetUp() override
    {
        DateAndTimeStep::SetUp();
        Server = OnlineSettings().NTPServer;
        OnlineSettings().NTPServer = QStringLiteral("127.0.0.1");
    }
    void TearDown() override
    {
        // The setting belongs to the whole process, so the old value goes back for the tests that
        // follow.
        OnlineSettings().NTPServer = Server;
        DateAndTimeStep::TearDown();
    }
    QString Server;
};

TEST_F(DateAndTimeFromServer, AGoodAnswerFillsTheEdits)
{
    const QDateTime served(QDate(2035, 7, 1), QTime(10, 20, 30), Qt::UTC);
    SNTPResponder responder(SNTPResponder::Answer::Right, served);
    Step->FNTPPort = responder.Port();
    Step->QLMButtonReadDateTimeFromNTPServer->click();
    // The server speaks UTC and the step shows local time, so the expected text is worked out in
    // the zone of the machine that runs the test.
    const QDateTime local = served.toLocalTime();
    EXPECT_EQ(Chosen(), local.toString("HH:mm dd.MM.yyyy"));
    EXPECT_TRUE(Step->UserChangedTime());
    EXPECT_EQ(responder.Requests(), 1);
}

// No stray, forged or broken datagram may set the clock: every bad answer is the server message, and the
// edits keep what they showed.
TEST_F(DateAndTimeFromServer, EveryBadAnswerIsTheServerMessageAndChangesNothing)
{
    using A = SNTPResponder::Answer;
    // Covers silence, lateness, a short datagram, wrong header values, an empty time, an origin
    // that is not the request's, and a sender on another port.
    const std::pair<A, const char *> answers[] = {
        {A::Never, "never"},        {A::Late, "late"},          {A::Short, "short"},
        {A::ClientMode, "mode 3"},  {A::Stratum0, "stratum 0"}, {A::Stratum16, "stratum 16"},
        {A::ZeroTime, "zero time"}, {A::WrongOrigin, "origin"}, {A::OtherPort, "another port"},
    };
    const QString before = Chosen();
    for (const auto &[how, name] : answers) {
        SCOPED_TRACE(name);
        SNTPResponder responder(how, QDateTime(QDate(2035, 7, 1), QTime(10, 20, 30), Qt::UTC));
        Step->FNTPPort = responder.Port();
        // Shortened, because a server that stays silent is noticed only when this time has run
        // out.
        Step->FNTPTimeout = 400;
        try {
            // Calls the handler directly, so that its exception arrives in the catch below. Any
            // other exception type is not caught here and fails the test.
            Step->QLMButtonReadDateTimeFromNTPServerClick();
            ADD_FAILURE() << "no error";
        } catch (const EServerNotAvailable &e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Brak połączenia z siecią Internet lub brak dostępu\r\ndo serwera czasu."));
        }
        EXPECT_EQ(Chosen(), before);
        EXPECT_FALSE(Step->UserChangedTime());
    }
}

TEST(NTPTimestamps, RoundTripInBothEras)
{
    // The 32-bit seconds of an NTP timestamp run out in February 2036, so the 2040 date lies in
    // the second era. The fractions .999 and .500 check that milliseconds come back without a
    // rounding loss.
    for (const QDateTime &t : {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
                               QDateTime(QDate(2026, 3, 9), QTime(8, 7, 6, 500), Qt::UTC),
                               QDateTime(QDate(2040, 2, 29), QTime(12, 0), Qt::UTC)}) {
        const qint64 ms = t.toMSecsSinceEpoch();
        EXPECT_EQ(NTPTimestampToMSecs(MSecsToNTPTimestamp(ms)), ms) << t.toString(Qt::ISODate).toStdString();
        // Compared with the responder's own conversion too: two errors that cancel out on the
        // round trip would still show here.
        EXPECT_EQ(MSecsToNTPTimestamp(ms), SNTPResponder::Timestamp(t))
            << t.toString(Qt::ISODate).toStdString();
    }
}

// The three steps in the online creator, in both themes, for a person to look at.
TEST_F(DateAndTimeStep, ScreensOfTheClockRatesAndTaxOfficeSteps)
{
    const QString folder = testsupport::outputDir("screens");
    for (const TQLMColorTheme theme : {QLMBright, QLMDark}) {
        TCreatorFrame creator;
        creator.SetCreatorMode(TCreatorMode::Fiscalization);
        creator.SetDeviceCategory(TDeviceCategory::General);
        creator.SetTheme(theme);
        creator.show();
        const QString suffix = theme == QLMBright ? QStringLiteral("bright") : QStringLiteral("dark");
        for (const auto &[index, name] :
             {std::pair{0, "date-and-time"}, std::pair{1, "tax-rates"}, std::pair{6, "tax-office"}}) {
            creator.SetStepIndex(index);
            // Lets pending layout and paint events run before the picture is taken.
            QApplication::processEvents();
            const QString file =
                folder + QStringLiteral("/creator-step-%1-%2.png").arg(QLatin1String(name), suffix);
            // Only the saving is checked; how the steps look is left to the person.
            EXPECT_TRUE(creator.grab().save(file)) << file.toStdString();
        }
    }
}
