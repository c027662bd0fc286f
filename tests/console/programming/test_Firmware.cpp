// The firmware update, log and forced-task frames: the update command, the state answer's lines and its
// strict numbers, the two log loops with their end mark, odd statuses, empty lines, bad statuses and the
// record limit, an update-log answer that never ends its frame, and the forced tasks; on the device emulator
// over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameFirmware.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <ctime>
#include <gtest/gtest.h>

using namespace console;
using progtest::TWarsawZone;

namespace {

// Turns a UTF-8 literal into the bytes ToBytes gives, since the frame keeps its lines as bytes and
// Polish letters would not match the raw literal.
QByteArray FirmwareText(const char *Utf8)
{
    return ToBytes(QString::fromUtf8(Utf8));
}

TEST(FirmwareFrames, CommandsAndForcedTasks)
{
    TFrameState s = InitialState(TActualizationControlFrameSpec);
    EXPECT_EQ(BuildPackets(TActualizationControlFrameSpec, s, {}), TPackets{"#FWUPD1/"});
    TFrameState f = InitialState(TForceTasksFrameSpec);
    const QByteArray packets[] = {"1$DRep", "2$DRep", "3$DRep", "4$DRep",
                                  "5$DRep", "0$DLOG", "1$DLOG", "2$DLOG"};
    // Indexes 0 to 4 give the digit index + 1 with $DRep, indexes 5 to 7 give index - 5 with
    // $DLOG. Index 6, for example, becomes 1$DLOG.
    for (int i = 0; i < 8; ++i) {
        f["ForceType"].Index = i;
        EXPECT_EQ(BuildPackets(TForceTasksFrameSpec, f, {}), TPackets{packets[i]}) << i;
    }
    // With nothing chosen the result is an empty packet list, not a packet with a default task.
    f["ForceType"].Index = -1;
    EXPECT_TRUE(BuildPackets(TForceTasksFrameSpec, f, {}).empty());
}

TEST(FirmwareFrames, UpdateState)
{
    const FrameSpec &spec = TReadActualizationStateFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"?FWUPD"});
    // The answer holds three numbers closed by slashes, then three texts closed by CR. Here 3 is
    // the running download, -1 no error and 0 no details; each number fills the line below its
    // heading and the texts fill the last three lines.
    spec.Parse(s, progtest::Framed("?FWUPD3/-1/0/2025-03-05\r2.1\rABCD\r"));
    const QList<QByteArray> lines = {"Status aktualizacji:",
                                     "  Pobieranie aktualizacji",
                                     FirmwareText("Ostatni błąd:"),
                                     FirmwareText("  Nie wystąpił błąd"),
                                     FirmwareText("Rodzaj ostatniego błędu:"),
                                     FirmwareText("  Brak szczegółowych informacji"),
                                     "Data ostatniego poprawnego sprawdzenia: 2025-03-05",
                                     "Numer nowej wersji: 2.1",
                                     "Suma kontrolna nowej wersji: ABCD"};
    EXPECT_EQ(s["Data"].Lines, lines);
    // Numbers outside the known ones are shown with their value, so a newer device still gives a
    // readable report.
    spec.Parse(s, progtest::Framed("?FWUPD9/2/8/"));
    EXPECT_EQ(s["Data"].Lines[1], "  Nieznany status aktualizacji: 9");
    EXPECT_EQ(s["Data"].Lines[3], FirmwareText("  Wystąpił nieznany błąd: 2"));
    EXPECT_EQ(s["Data"].Lines[5], FirmwareText("  Nieznany rodzaj otatniego błędu: 8"));
    EXPECT_EQ(s["Data"].Lines.last(), "Suma kontrolna nowej wersji: ") << "a missing field reads empty";
    // Parse empties the lines and then adds them as it decodes. The status 3 gives its heading and
    // text, the error heading follows, and x stops the decoding there: three lines, none left from
    // the answer before.
    EXPECT_THROW(spec.Parse(s, progtest::Framed("?FWUPD3/x/0/")), EConvertError);
    EXPECT_EQ(s["Data"].Lines.size(), 3) << "the lines before the bad field stay";
}

TEST(FirmwareFrames, LogRequestsAndLines)
{
    const FrameSpec &spec = TReadLogsFrameSpec;
    TReadLogsFrame frame;
    // The state comes from a frame object, whose upper limit starts at the last second of the
    // current day.
    TFrameState s = frame.State();
    QDate date;
    QTime time;
    DecodeDateTime(s["ToDateAndTime"].Date, date, time);
    EXPECT_EQ(date, QDate::currentDate());
    EXPECT_EQ(time.toString("HH:mm:ss"), "23:59:59");
    // The two indexes go out as words, ERROR and TPM, so the order of the list items has to stay
    // in step with the words they stand for.
    s["LogLevel"].Index = 2;
    s["Module"].Index = 2;
    s["ToDateAndTime"].Date = EncodeDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
    // The phase decides the last field: 1, the opening request, ends in 0/, and 2, a following
    // one, ends in 1/. The rest of the request carries the limits and filters.
    s.Ints[RequestPhaseField] = 1;
    EXPECT_EQ(spec.BuildRequest(s, {}),
              TPackets{"@LOG2000-01-01 00:00:00\r2025-03-05 14:07:09\rERROR\rTPM\r0/"});
    s.Ints[RequestPhaseField] = 2;
    EXPECT_EQ(spec.BuildRequest(s, {}).value(0).right(3), "\r1/");

    // Status 1 with a text adds a line, status 1 without a text adds none, and the unknown status
    // 7 drops its text but keeps the loop going. Only status 2 sets rsEnd here and adds the end
    // mark, so four answers leave two lines.
    s.Ints[ReadStateField] = rsContinue;
    spec.Parse(s, progtest::Framed("@LOGfirst\r1/"));
    spec.Parse(s, progtest::Framed("@LOG\r1/"));
    spec.Parse(s, progtest::Framed("@LOGodd\r7/"));
    EXPECT_EQ(s.Ints.value(ReadStateField), rsContinue);
    spec.Parse(s, progtest::Framed("@LOG\r2/"));
    EXPECT_EQ(s.Ints.value(ReadStateField), rsEnd);
    EXPECT_EQ(s["Data"].Lines, (QList<QByteArray>{"first", "--- KONIEC ODCZYTU ---"}));
    EXPECT_THROW(spec.Parse(s, progtest::Framed("@LOGline\rx/")), EConvertError);
}

// Each test runs over TCP and over the pseudo-terminal. Emu comes before On, which is built on it;
// the frames are locals of the tests and are detached there before the link goes.
class FirmwareOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    QList<QByteArray> Requests() { return progtest::RequestsWithoutStatus(Emu); }
    // Sets the answers the emulator gives to log requests: entries are separated by LF, and each
    // is a text, a CR, the status and a slash. A new call replaces the earlier list.
    void Lines(const QByteArray &Lines)
    {
        Emu.withState([&](EmulatorState &S) { S.values["log.lines"] = Lines; });
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(FirmwareOnEmulator, LogLoops)
{
    // The second argument limits the number of lines for one read. It is small so that the endless
    // log below stops soon.
    TReadUpgradeLogsFrame upgrade(nullptr, 20);
    upgrade.SetCommunicationObject(On.Link.get());
    Emu.clearTranscript();
    upgrade.ButtonReadClick();
    EXPECT_EQ(upgrade.State()["Data"].Lines, QList<QByteArray>{"--- KONIEC ODCZYTU ---"});
    EXPECT_EQ(Requests(), QList<QByteArray>{"#LOG"}) << "a first answer with status 2: one request";

    // Four entries and the closing answer with status 2 make five requests. The empty entry and
    // the one with status 5 leave no line, so only one and two stay above the end mark.
    Lines("one\r1/\n\r1/\nodd\r5/\ntwo\r1/");
    upgrade.ButtonReadClick();
    EXPECT_EQ(upgrade.State()["Data"].Lines, (QList<QByteArray>{"one", "two", "--- KONIEC ODCZYTU ---"}));
    EXPECT_EQ(Requests().size(), 5);
    upgrade.ButtonReadClick();
    EXPECT_EQ(upgrade.State()["Data"].Lines.size(), 3) << "a second read starts again";

    // A log cut short is marked as such under what was read.
    const QByteArray marker = ToBytes(rstrReadOutIncomplete);
    // The second answer has x for its status. The line read before it stays, and the marker takes
    // the place of the end mark, so a partial log cannot be taken for a complete one.
    Lines("one\r1/\nbad\rx/");
    EXPECT_THROW(upgrade.ButtonReadClick(), EConvertError);
    EXPECT_EQ(upgrade.State()["Data"].Lines, (QList<QByteArray>{"one", marker}));

    Emu.withState([](EmulatorState &S) { S.values["log.endless"] = "1"; });
    try {
        upgrade.ButtonReadClick();
        ADD_FAILURE() << "an endless log was read";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("20")) << e.Message().toStdString();
    }
    // Twenty lines up to the limit and the marker below them.
    EXPECT_EQ(upgrade.State()["Data"].Lines.size(), 21);
    EXPECT_EQ(upgrade.State()["Data"].Lines.last(), marker);
    // Without this the next read would meet the endless log again instead of the replaced answer.
    Emu.withState([](EmulatorState &S) { S.values.remove("log.endless"); });

    // An answer that never ends its frame stops at the answer limit, its text shortened in the message.
    upgrade.SetMaxAnswerLength(4096);
    // The answer opens a frame and brings 5000 characters without the closing ESC backslash, which
    // is more than the 4096 allowed, so the read gives up on length instead of waiting for an end.
    // The message shows the limit with its thousands set apart by a space.
    Emu.addFault(EmulatorFault::replaceAnswer("#LOG", "\x1bP#LOG" + QByteArray(5000, 'a'), 1));
    try {
        upgrade.ButtonReadClick();
        ADD_FAILURE() << "an unended answer was taken";
    } catch (const EInvalidPacketFrame &e) {
        EXPECT_TRUE(e.Message().contains(" (4 096 bytes)")) << e.Message().toStdString();
    }
    upgrade.SetCommunicationObject(nullptr);

    TReadLogsFrame logs;
    logs.SetCommunicationObject(On.Link.get());
    TFrameState s = logs.State();
    s["LogLevel"].Index = 2;
    s["Module"].Index = 2;
    logs.SetState(s);
    Lines("error line\r1/");
    // The requests of the other log frame are dropped here, before this frame starts its own read.
    Emu.clearTranscript();
    logs.ButtonReadClick();
    EXPECT_EQ(logs.State()["Data"].Lines, (QList<QByteArray>{"error line", "--- KONIEC ODCZYTU ---"}));
    EXPECT_TRUE(Emu.state().values.value("log.request").contains("\rERROR\rTPM\r"))
        << "the words, not indexes";
    logs.SetCommunicationObject(nullptr);
}

TEST_P(FirmwareOnEmulator, AnswersWithoutALineAreNoLinesAndEndByTime)
{
    // Answers between the lines that bring none do not count against the limit of lines.
    TReadLogsFrame logs(nullptr, 3);
    logs.SetCommunicationObject(On.Link.get());
    Lines("\r0/\n\r0/\n\r0/\none\r1/\n\r0/\ntwo\r1/");
    Emu.clearTranscript();
    EXPECT_NO_THROW(logs.ButtonReadClick());
    EXPECT_EQ(logs.State()["Data"].Lines, (QList<QByteArray>{"one", "two", "--- KONIEC ODCZYTU ---"}));
    EXPECT_EQ(Requests().size(), 7);

    // A device that never has a line ready ends the read at the time bound, the log marked as cut short.
    logs.SetMaxPollMs(200);
    Lines("one\r1/");
    // The value 0 makes every answer one without a line, unlike 1, which gives lines without end.
    // The entry set above is therefore never delivered, and only the marker is left in the data.
    Emu.withState([](EmulatorState &S) { S.values["log.endless"] = "0"; });
    try {
        logs.ButtonReadClick();
        ADD_FAILURE() << "a device without a line ready was asked for ever";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), FormatMessage(rstrDeviceNotReady, {"1"}));
    }
    EXPECT_EQ(logs.State()["Data"].Lines, QList<QByteArray>{ToBytes(rstrReadOutIncomplete)});
    logs.SetCommunicationObject(nullptr);
}

TEST_P(FirmwareOnEmulator, AMomentInTheSkippedHourGoesOutAsSet)
{
    TWarsawZone zone;
    // The check comes first because without the zone 02:30 would be an ordinary time and the test
    // would pass without testing anything.
    ASSERT_TRUE(TWarsawZone::SkipsTheGap()) << "the zone is not in force";
    TReadLogsFrame logs;
    logs.SetCommunicationObject(On.Link.get());
    TFrameState s = logs.State();
    // On this day Warsaw clocks jump from 02:00 to 03:00, so 02:30 does not exist as local time. A
    // conversion through local time would move it by an hour; the request must carry the digits as
    // they were set.
    s["FromDateAndTime"].Date = EncodeDateTime(QDate(2024, 3, 31), QTime(2, 30));
    logs.SetState(s);
    Lines("line\r1/");
    logs.ButtonReadClick();
    EXPECT_TRUE(Emu.state().values.value("log.request").startsWith("2024-03-31 02:30:00\r"))
        << Emu.state().values.value("log.request").constData();
    EXPECT_EQ(logs.State()["Data"].Lines.value(0), "line");
    logs.SetCommunicationObject(nullptr);
}

TEST_P(FirmwareOnEmulator, UpdateStateAndForcedTasks)
{
    std::unique_ptr<TBasicFrame> state(CreateSpecFrame(TReadActualizationStateFrameSpec, nullptr));
    state->SetCommunicationObject(On.Link.get());
    Emu.withState([](EmulatorState &S) { S.values["fwupd"] = "6/-1/0/2025-01-01\r3.0\rFFEE\r"; });
    // The factory returns the base type, and the cast is not checked at run time, so this spec has
    // to stay one that creates a TSendAndReadFrame.
    static_cast<TSendAndReadFrame *>(state.get())->ButtonReadClick();
    const QList<QByteArray> lines = SpecCoreOf(state.get())->State()["Data"].Lines;
    // Stops here on a wrong count, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(
        lines[1],
        FirmwareText("  Aktualizacja jest gotowa do zainstalowania, oczekiwanie na reakcję użytkownika"));
    EXPECT_EQ(lines[7], "Numer nowej wersji: 3.0");
    state->SetCommunicationObject(nullptr);

    // A refused task with the status check off raises nothing: the send reads no answer.
    std::unique_ptr<TBasicFrame> force(CreateSpecFrame(TForceTasksFrameSpec, nullptr));
    force->SetCommunicationObject(On.Link.get());
    // Has to be off before Execute; with the check on, the refusal set up below could be noticed
    // after the send.
    On.Link->StatusCheck = false;
    TFrameState f = SpecCoreOf(force.get())->State();
    // Index 3 is the task sent as 4$DRep, the key waited for below.
    f["ForceType"].Index = 3;
    SpecCoreOf(force.get())->SetState(f);
    Emu.withState([](EmulatorState &S) { S.values["forced.refuse"] = "9"; });
    EXPECT_NO_THROW(force->Execute());
    QElapsedTimer waited;
    waited.start();
    // As no answer is read, Execute can return before the device has taken the packet in. The loop
    // waits up to ten seconds, and the check after it decides.
    while (!Emu.requestKeys().contains("4$DRep") && waited.elapsed() < 10000)
        QThread::msleep(2);
    EXPECT_TRUE(Emu.requestKeys().contains("4$DRep"));
    force->SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ports, FirmwareOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
