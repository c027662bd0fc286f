// The memory read-outs on the device emulator over TCP and a pseudo-terminal: the start packet and the
// requests up to the device's end, the progress label, and the marker under every read-out that did not
// reach its end (an unknown event, the limit, a dropped connection, Esc), capture mode.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameDeviceLogs.h"
#include "FrameFiscalMemory.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>

using namespace console;
using progtest::TWarsawZone;

namespace {

// The parameter picks the link: true runs a test over TCP, false over the pseudo-terminal. The
// tests script the emulator with Set, run a frame with Read, then compare what the device received
// (Requests) with what the frame shows (Lines).
class MemoryReadOutsOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    // Values must be set before the Read that should meet them. They stay in force for later reads
    // in the same test until they are set again.
    void Set(const QByteArray &Key, const QByteArray &Value)
    {
        Emu.withState([&](EmulatorState &S) { S.values[Key] = Value; });
    }
    // The frames the device took since the last call, without the status queries.
    QList<QByteArray> Requests()
    {
        // The emulator works beside the test, so the transcript is complete only once it is idle.
        Emu.waitForIdle();
        QList<QByteArray> data;
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame && entry.request.data != "#n")
                data.append(entry.request.data);
        Emu.clearTranscript();
        return data;
    }
    // Runs the frame's read; the exception's message, empty when none came.
    QString Read(TRecordLoopFrame &Frame)
    {
        // The link is attached for the run only. The catch lies before the detaching, so a read
        // that fails with an Exception leaves the frame without a link too; any other exception
        // type passes through to the test framework.
        Frame.SetCommunicationObject(On.Link.get());
        QString message;
        try {
            Frame.Execute();
        } catch (const Exception &e) {
            message = e.Message();
        }
        Frame.SetCommunicationObject(nullptr);
        return message;
    }
    static QList<QByteArray> Lines(const TRecordLoopFrame &Frame, const QString &Memo)
    {
        return Frame.State()[Memo].Lines;
    }
    static QByteArray Marker() { return ToBytes(rstrReadOutIncomplete); }

    // Members are built in this order and destroyed in reverse: the link needs a living emulator,
    // and the scripted boxes are in place before either exists.
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

// The sixth header belongs to the end record, which the emulator adds after the five set here.
// That makes one start packet and six requests, and the label counts the end record as well.
TEST_P(MemoryReadOutsOnEmulator, FiveRecordsAndTheEndRecord)
{
    QByteArrayList records;
    // The literal 0 before the number keeps the day at two digits, which holds up to 9.
    for (int i = 1; i <= 5; ++i)
        records.append("13#X24;01;0" + QByteArray::number(i) + ";00;00;00;");
    Set("fm.records", records.join('\n'));
    TReadFiscalMemoryFrame frame;
    EXPECT_EQ(Read(frame), QString());
    // The untouched form starts by date, from 2016-01-01 00:00:00.
    EXPECT_EQ(Requests(),
              (QList<QByteArray>{"25;16;01;01;00;00;00#s", "27#s", "27#s", "27#s", "27#s", "27#s", "27#s"}));
    QList<QByteArray> headers;
    for (const QByteArray &line : Lines(frame, "Data"))
        if (line.startsWith("--- Rekord nr"))
            headers.append(line);
    EXPECT_EQ(headers,
              (QList<QByteArray>{"--- Rekord nr 1 ---", "--- Rekord nr 2 ---", "--- Rekord nr 3 ---",
                                 "--- Rekord nr 4 ---", "--- Rekord nr 5 ---", "--- Rekord nr 6 ---"}));
    // Each of these records takes three lines with the date on the third, so the fifth record's
    // date is at 4 * 3 + 2 = 14.
    EXPECT_EQ(Lines(frame, "Data").value(14),
              ToBytes(QStringLiteral("Data i czas zapisu: 24-01-05 00:00:00")));
    EXPECT_NE(Lines(frame, "Data").last(), Marker());
    EXPECT_EQ(frame.findChild<QLabel *>("RecordsRead")->text(), QStringLiteral("Odczytano rekordów: 6"));

    // By number, in the hexadecimal form: the device's numbers head the records, the end shows its data.
    Set("fm.records", "40#X17/1/4/ABCD\r\n40#X18/20/2/EF\r");
    TFrameState s = frame.State();
    // Index 1 selects the range by number, which changes the start packet from 25 to 26; the
    // hexadecimal form changes the repeated request from 27#s to 40#s.
    s["RangeType"].Index = 1;
    s["HexadecimalFormat"].Checked = true;
    frame.SetState(s);
    EXPECT_EQ(Read(frame), QString());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"26#s0/", "40#s", "40#s", "40#s"}));
    const QList<QByteArray> lines = Lines(frame, "Data");
    // Five lines for each of two records and the end, 3 * 5 = 15. The lines of the first read are
    // gone, so a new read starts with an empty memo.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[0], "--- Rekord nr 17 ---");
    EXPECT_EQ(lines[5], "--- Rekord nr 18 ---");
    EXPECT_EQ(lines.mid(12),
              (QList<QByteArray>{"Rodzaj rekordu: Koniec odczytu",
                                 ToBytes(QStringLiteral("Całkowity rozmiar danych: 0")), "Dane: "}));
}

// On 31 March 2024 Warsaw clocks jump from 02:00 to 03:00, so 02:30 does not exist as local time.
// A conversion through local time would shift the hour; the packet must carry 02;30 just as it was
// set.
TEST_P(MemoryReadOutsOnEmulator, AStartInTheSkippedHourGoesOutAsSet)
{
    TWarsawZone zone;
    // Without the gap in force the test would pass whatever the frame does with the time.
    ASSERT_TRUE(TWarsawZone::SkipsTheGap()) << "the zone is not in force";
    Set("fm.records", "13#X24;03;31;03;00;00;");
    TReadFiscalMemoryFrame frame;
    TFrameState s = frame.State();
    s["FromDateAndTime"].Date = EncodeDateTime(QDate(2024, 3, 31), QTime(2, 30));
    frame.SetState(s);
    EXPECT_EQ(Read(frame), QString());
    EXPECT_EQ(Emu.state().values.value("fm.start"), "25;24;03;31;02;30;00#s");
    EXPECT_EQ(Lines(frame, "Data").value(2),
              ToBytes(QStringLiteral("Data i czas zapisu: 24-03-31 03:00:00")));
}

// The second constructor argument is the limit of records. With 20, the device sees the start and
// 20 requests, 21 in all, and the memo holds 20 * 3 lines plus the marker.
TEST_P(MemoryReadOutsOnEmulator, AnEndlessMemoryStopsAtTheLimitWithTheMarker)
{
    Set("fm.endless", "1");
    TReadFiscalMemoryFrame frame(nullptr, 20);
    EXPECT_EQ(Read(frame), FormatMessage(rstrReadLimitReached, {"20"}));
    EXPECT_EQ(Requests().size(), 21);
    const QList<QByteArray> lines = Lines(frame, "Data");
    EXPECT_EQ(lines.size(), 20 * 3 + 1);
    EXPECT_EQ(lines.last(), Marker());
}

TEST_P(MemoryReadOutsOnEmulator, EventsStopAtAnUnknownKindWithTheMarker)
{
    // An entry reads number/kind/size/data. Kind 5 of the second one is unknown: it is still
    // shown, then the read stops, so the third entry is never asked for and 12$o goes out only
    // twice.
    Set("events", "40#X1/1/2/AB\r\n40#X2/5/1/C\r\n40#X3/1/1/D\r");
    TEventsFrame frame;
    TFrameState s = frame.State();
    s["RangeType"].Index = 1;
    frame.SetState(s);
    EXPECT_EQ(Read(frame), QString()) << "no message";
    EXPECT_EQ(Requests(), (QList<QByteArray>{"11$o0/10000/", "12$o", "12$o"}));
    EXPECT_EQ(Lines(frame, "Events"), (QList<QByteArray>{"Rekord nr 1. Raport dobowy", "  Rozmiar danych: 2",
                                                         "  Dane: AB", "Rekord nr 2. Nieznany typ rekordu",
                                                         "  Rozmiar danych: 1", "  Dane: C", Marker()}));

    // The end entry; the device takes the date range only as dates.
    Set("events", "40#X1/1/2/AB\r");
    // This range goes by date. Only the beginning of the start packet is compared; that its dates
    // are well formed is left to the emulator's lastError.
    s = frame.State();
    s["RangeType"].Index = 0;
    frame.SetState(s);
    EXPECT_EQ(Read(frame), QString());
    const QList<QByteArray> requests = Requests();
    // The start, one request for the entry and one that brings the end.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].startsWith("10$o")) << requests[0].constData();
    EXPECT_EQ(Emu.state().lastError, 0) << "the device took the range";
    EXPECT_EQ(Lines(frame, "Events").last(), "KONIEC ODCZYTU");
}

TEST_P(MemoryReadOutsOnEmulator, JPKReAsksAfterAnOtherStatusAndTheChangeLog)
{
    // The leading fields are status/document type/size/position. Status 5 ends nothing: its type
    // line is shown and the next portion is requested. Status 1 marks the last portion, here 3
    // bytes from position 0, with ID as the JPK_ID.
    Set("jpk", "5/1/0/0/\r\r\r\n1/2/3/0/ID\r\r\r");
    TReadJPKFrame jpk;
    EXPECT_EQ(Read(jpk), QString());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0@PMI/0/0/0/", "1@PMI/0/0/0/"}));
    EXPECT_EQ(Lines(jpk, "Data"),
              progtest::Lines({"  Typ dokumntu: 1", "Odebrano ostatnią porcję 3 bajtów od pozycji 0:",
                               "  Typ dokumntu: 2", "  JPK_ID: ID"}));

    // An empty log shows nothing and ends without a message; an entry shows its block.
    TConfigurationChangesFrame changes;
    EXPECT_EQ(Read(changes), QString());
    const QList<QByteArray> requests = Requests();
    ASSERT_EQ(requests.size(), 2);
    // Just the two ends of the opening packet are checked; what lies between them is left open.
    EXPECT_TRUE(requests[0].startsWith("0;") && requests[0].endsWith("?rc")) << requests[0].constData();
    EXPECT_EQ(requests[1], "1?rc");
    EXPECT_TRUE(Lines(changes, "Data").isEmpty());
    Set("changes", "4/2/2024-01-02\rOpis\ra\rb\r");
    EXPECT_EQ(Read(changes), QString());
    EXPECT_EQ(Lines(changes, "Data").size(), 5);
    // An unexpected status ends the read silently, marked.
    Set("changes.status", "3");
    EXPECT_EQ(Read(changes), QString());
    // The marker stands alone, so the five lines of the previous read were cleared before this one
    // began.
    EXPECT_EQ(Lines(changes, "Data"), QList<QByteArray>{Marker()});
}

TEST_P(MemoryReadOutsOnEmulator, PortionsNotReadyAreNoRecordsAndEndByTime)
{
    // "No portion ready" answers between the portions do not count against the limit of records.
    Set("jpk", "2/1/0/0/\r\r\r\n0/1/3/0/\r\rAAA\r\n2/1/0/0/\r\r\r\n2/1/0/0/\r\r\r\n1/1/3/3/\r\rBBB\r");
    TReadJPKFrame jpk(nullptr, 2);
    EXPECT_EQ(Read(jpk), QString());
    EXPECT_EQ(Requests().size(), 5);
    EXPECT_EQ(Lines(jpk, "Data").last(), "  Dane: BBB");
    EXPECT_EQ(jpk.findChild<QLabel *>("RecordsRead")->text(), QStringLiteral("Odczytano rekordów: 2"));

    // A device that never has one ready ends the read at the time bound, marked, saying which bound.
    Set("jpk.notready", "1");
    jpk.SetMaxPollMs(200);
    // The 200 ms bound appears in the message as 1, not as 0.
    EXPECT_EQ(Read(jpk), FormatMessage(rstrDeviceNotReady, {"1"}));
    // More than one request shows that the frame kept asking until the bound instead of giving up
    // at the first such answer.
    EXPECT_GT(Requests().size(), 1);
    EXPECT_EQ(Lines(jpk, "Data").last(), Marker());
    // The count starts again with each read; the 2 of the run before is not carried over.
    EXPECT_EQ(jpk.findChild<QLabel *>("RecordsRead")->text(), QStringLiteral("Odczytano rekordów: 0"));
}

TEST_P(MemoryReadOutsOnEmulator, ADroppedConnectionKeepsTheLinesAndMarksThem)
{
    Set("jpk", "0/1/3/0/\r\rAAA\r\n1/1/3/3/\r\rBBB\r");
    // The fault hits the second request, so the first portion has already arrived whole and must
    // survive the failure.
    Emu.addFault(EmulatorFault::dropMidAnswer("1@PMI", 3, 1));
    TReadJPKFrame frame;
    // Only the presence of a message is checked, not its wording.
    EXPECT_NE(Read(frame), QString());
    const QList<QByteArray> lines = Lines(frame, "Data");
    // Three lines of the first portion and the marker; a cut second answer may not push either
    // out.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], ToBytes(QStringLiteral("Odebrano 3 bajtów od pozycji 0:")));
    EXPECT_EQ(lines.last(), Marker());
}

TEST_P(MemoryReadOutsOnEmulator, EscEndsTheReadWithTheLinksMessageAndTheMarker)
{
    Set("jpk", "0/1/3/0/\r\rAAA\r");
    // The unanswered second request keeps the read waiting, which gives Esc a moment to land in.
    Emu.addFault(EmulatorFault::silence("1@PMI"));
    // The answer is queued beforehand, because the question comes up inside the blocking read,
    // where the test cannot respond.
    Boxes.Answer(TMessageButton::Yes);
    QWidget window;
    window.show();
    TReadJPKFrame frame;
    // Esc once the device has taken the request it leaves unanswered.
    QTimer press;
    // Read blocks this thread, so the timer can fire only while the link handles events during its
    // wait.
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (const auto &entry : Emu.transcript())
            if (entry.request.data.startsWith("1@PMI")) {
                // The timer stops before the key goes out, since handling the key may run events
                // and a further tick would press Esc again.
                press.stop();
                QTest::keyClick(&window, Qt::Key_Escape);
                return;
            }
    });
    press.start(20);
    const QString message = Read(frame);
    // The two links word the user's abort differently.
    EXPECT_EQ(message, GetParam()
                           ? QStringLiteral("Błędna komunikacja z drukarką przerwana przez użytkownika")
                           : QStringLiteral("Komunikacja została przerwana przez użytkownika."));
    const QList<QByteArray> lines = Lines(frame, "Data");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], "  Dane: AAA");
    EXPECT_EQ(lines.last(), Marker());
}

// The device answers at once, so Esc mostly lands while an answer is already there: the read ends at that
// answer all the same, never reading on.
TEST_P(MemoryReadOutsOnEmulator, EscEndsAFastReadWithinOneAnswer)
{
    Set("fm.endless", "1");
    Boxes.Answer(TMessageButton::Yes);
    QWidget window;
    window.show();
    // A limit far above the Esc: a read that went on after it ends there instead.
    TReadFiscalMemoryFrame frame(nullptr, 5000);
    auto *label = frame.findChild<QLabel *>("RecordsRead");
    ASSERT_NE(label, nullptr);
    // Takes the number after the last space of the label: "Odczytano rekordów: 50" gives 50.
    const auto records = [label] { return label->text().section(' ', -1).toInt(); };
    int atEsc = -1;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        // The negative start value allows one press only, and 50 records make sure the read is
        // well under way.
        if (atEsc < 0 && records() >= 50) {
            // The count is taken before the key, as records arriving while it is handled must
            // count as read after Esc.
            atEsc = records();
            QTest::keyClick(&window, Qt::Key_Escape);
        }
    });
    press.start(0);
    // An Esc pressed before the run is no abort of it.
    On.Link->UserAbort = true;
    const QString message = Read(frame);
    press.stop();
    // Which text appears depends on where in the exchange the key lands, so both are accepted.
    EXPECT_TRUE(message == rstrCommInterruptedByUser || message == rstrUserBreakTCP) << message.toStdString();
    ASSERT_GE(atEsc, 50);
    const QList<QByteArray> lines = Lines(frame, "Data");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), Marker());
    // The marker is taken off, then three lines make a record: 154 lines give 51 records, and with
    // Esc at 50 that is the one extra answer allowed.
    const int read = int(lines.size() - 1) / 3;
    EXPECT_LE(read - atEsc, 1) << "records read after Esc";
}

TEST_P(MemoryReadOutsOnEmulator, CaptureRecordsTheStartAndOneRequest)
{
    Set("fm.records", "13#X24;01;01;00;00;00;");
    // Bytes left from connecting could otherwise satisfy the check for 27#s below.
    On.Link->OutputBuffer.clear();
    // In this mode packets go to OutputBuffer and not to the device. No answer can come, so the
    // read has to end by itself after one request, without an error or a marker.
    On.Link->CaptureOnly = true;
    TReadFiscalMemoryFrame frame;
    EXPECT_EQ(Read(frame), QString());
    On.Link->CaptureOnly = false;
    // The link keeps the last packet for the sequence: the request after the start.
    EXPECT_TRUE(On.Link->OutputBuffer.contains("27#s")) << On.Link->OutputBuffer.constData();
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_TRUE(Lines(frame, "Data").isEmpty());
    EXPECT_EQ(frame.findChild<QLabel *>("RecordsRead")->text(), QStringLiteral("Odczytano rekordów: 0"));
}

// The five frames after a read, as pictures for a person to look at (and no read may fail on the way).
TEST(MemoryReadOutPictures, TheFiveFramesRead)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on{emu, true};
    ASSERT_TRUE(on.Connected);
    emu.withState([](EmulatorState &S) {
        S.values["fm.records"] = "12#X23;01;15;10;30;00;1;5;\n36#X23;01;15;10;31;00;1;6;135;1;\n"
                                 "30#X23;02;01;08;00;00;1;2;3;EUR\r23/02/01/08/00/4.4512/";
        S.values["events"] = "40#X1/1/4/0A0B\r\n40#X2/27/6/0C0D0E\r\n40#X3/34/0/\r";
        S.values["jpk"] = "0/2/5/0/JPK1\r\r<a/>\r\n1/32/7/5/JPK2\rIDZ2\r<b></b>\r";
        S.values["changes"] = "1/3/2024-01-02 10:00\rNag\xb3\xf3wek\rSklep\rSklep 2\r\n"
                              "2/5/2024-02-03 11:00\rStawka A\r23.00\r8.00\r";
        QByteArray daily = "EMU0000001\r2024-03-01 21:00\r12/";
        // Adds 44 amounts from 0.00 to 430.00, each different, so a value in the wrong row can be
        // noticed in the picture.
        for (int i = 0; i < 44; ++i)
            daily += QByteArray::number(i * 10) + ".00/";
        daily += "23.00/8.00/5.00/0.00/99.99/98.99/99.99/PLN\r2024-03-01 08:00\r2024-03-01 20:00\r";
        S.values["lastDaily"] = daily;
    });
    auto save = [](QWidget &Frame, const char *Name) {
        Frame.resize(560, 420);
        Frame.show();
        // Lets the layout and painting triggered by show take place before the grab.
        QApplication::processEvents();
        EXPECT_TRUE(Frame.grab().save(testsupport::outputDir("console-reports") + "/" + Name + ".png"))
            << Name;
    };
    // Unlike the fixture's Read, an exception here fails the test at once and names the frame.
    auto read = [&on](TBasicFrame &Frame) {
        Frame.SetCommunicationObject(on.Link.get());
        EXPECT_NO_THROW(Frame.Execute()) << Frame.objectName().toStdString();
        Frame.SetCommunicationObject(nullptr);
    };
    TReadFiscalMemoryFrame memory;
    read(memory);
    save(memory, "fiscal-memory-read");
    TEventsFrame events;
    read(events);
    save(events, "events-read");
    TReadJPKFrame jpk;
    read(jpk);
    save(jpk, "jpk-read");
    TConfigurationChangesFrame changes;
    read(changes);
    save(changes, "configuration-changes-read");
    // This frame is built from its specification, with no parent to delete it, so the unique_ptr
    // owns it. Its state is reached through SpecCoreOf.
    std::unique_ptr<TBasicFrame> daily(CreateSpecFrame(TReadLastDailyReportFrameSpec, nullptr));
    read(*daily);
    EXPECT_EQ(SpecCoreOf(daily.get())->State()["Info"].Lines.size(), 49);
    save(*daily, "last-daily-report-read");
}

INSTANTIATE_TEST_SUITE_P(Links, MemoryReadOutsOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             // Gives the test names a readable ending, Tcp or Pty, in place of an
                             // index.
                             return Info.param ? "Tcp" : "Pty";
                         });

} // namespace
