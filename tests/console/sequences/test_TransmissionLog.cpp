// The device's transmission log: its dates, its answers, its ".log" files with the chooser, and the frame
// on the emulator: the read with its limit and marker, and the replay's pauses, reads and stop.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "../ui/ModalAnswers.h"
#include "Common.IniFile.h"
#include "FileChooser.h"
#include "FrameTransmissionLog.h"
#include "MessageBoxes.h"
#include "Translation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <limits>

using namespace console;

namespace {

// These tests follow a logged transfer from the text of a device answer to its replay.
// TransLogEntry builds that text, which goes either straight to StoreLogAnswer or into the
// emulator's "translog.N" values, from where the frame's Execute fetches it by request. Both
// routes end in a TLog, whose items are then compared, saved, loaded, shown or sent again. Each
// test builds its own scripted dialogs, temporary folder and emulator link as needed, and the
// scripted answers have to be queued before the call that opens a dialog.
const QByteArray TransLogDate = "2024-05-01 10:00:00:000";

// One transfer as the device answers it after "?m".
QByteArray TransLogEntry(int Port, int Direction, const QByteArray &Date, int Continuation,
                         const QByteArray &Hex)
{
    // The answer has two lines, each ended by a carriage return. Port 1, direction 0, continuation
    // 0 and "4142" give "1/0/2024-05-01 10:00:00:000\r1/0/2/4142\r": the leading 1 of the second
    // line is the record flag, and the 2 counts bytes, so half the digits.
    return QByteArray::number(Port) + '/' + QByteArray::number(Direction) + '/' + Date + "\r1/" +
           QByteArray::number(Continuation) + '/' + QByteArray::number(Hex.size() / 2) + '/' + Hex + '\r';
}

// The fields are taken from fixed columns, so the characters between them do not matter: slashes,
// a "T" and dots read as well as the device's own form. A field out of range, a missing
// millisecond part or letters in place of digits turn the whole date into LogDateZero().
TEST(TransmissionLogDates, ParsedByPosition)
{
    struct Case {
        QByteArray Text;
        QDateTime Date;
    };
    const Case cases[] = {
        {TransLogDate, QDateTime(QDate(2024, 5, 1), QTime(10, 0))},
        {"2024/05/01T10.00.00.123", QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123))},
        {"2024-13-01 10:00:00:000", LogDateZero()},
        {"2024-02-30 10:00:00:000", LogDateZero()},
        {"2024-05-01 25:00:00:000", LogDateZero()},
        {"2024-05-01 10:00:00", LogDateZero()},
        {"abcd-05-01 10:00:00:000", LogDateZero()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseLogDate(c.Text), c.Date) << c.Text.constData();
    // The fallback is a real, valid date, not a null QDateTime. The replay gap below depends on
    // the difference: a null date gives no pause, this one gives the longest.
    EXPECT_EQ(LogDateZero(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Writing a parsed date must give back the same text, with the colon before the milliseconds,
    // because the log file stores dates as text and reads them again.
    EXPECT_EQ(LogDateText(ParseLogDate(TransLogDate)), TransLogDate);
}

TEST(TransmissionLogDates, ReplayGapInEitherOrderCappedAtTheLongestTimerWait)
{
    const QDateTime t0 = ParseLogDate(TransLogDate);
    // The LL suffix makes the product 64-bit. A day is 86,400,000 ms, so 24 days are 2,073,600,000
    // ms, still under the int limit of 2,147,483,647 and therefore not cut; a 25th day would pass
    // it.
    const qint64 day = 24 * 3600 * 1000LL;
    struct Case {
        QDateTime Previous, Next;
        qint64 Gap;
    };
    const Case cases[] = {
        {t0, t0, 0},
        {t0, t0.addMSecs(1500), 1500},
        {t0.addMSecs(1500), t0, 1500}, // out of order: the same pause
        {t0, t0.addMSecs(24 * day), 24 * day},
        {t0, t0.addMSecs(MaxReplayGapMs), MaxReplayGapMs},     // the longest wait that worked is kept
        {t0, t0.addMSecs(MaxReplayGapMs + 1), MaxReplayGapMs}, // a wait that once wrapped negative
        {t0.addMSecs(MaxReplayGapMs + 1), t0, MaxReplayGapMs},
        {LogDateZero(), t0, MaxReplayGapMs}, // an unreadable date against a real one: not 124 years
        {t0, LogDateZero(), MaxReplayGapMs},
        {QDateTime(), t0, 0}, // no date at all: no pause
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplayGapMs(c.Previous, c.Next), c.Gap)
            << c.Previous.toString(Qt::ISODateWithMs).toStdString() << " -> "
            << c.Next.toString(Qt::ISODateWithMs).toStdString();
    // The cap is tied to the largest int, about 24.8 days in milliseconds. Raising it would let a
    // gap overflow wherever the wait is held in an int.
    EXPECT_EQ(MaxReplayGapMs, qint64(std::numeric_limits<int>::max()));
}

TEST(TransmissionLogAnswers, RequestsEndAndContinuation)
{
    // The first argument goes out one lower: 1, 2 and 3 become "0;", "1;" and "2;", followed by
    // the port number. A value beyond these three raises an exception and yields no request.
    EXPECT_EQ(LogRequest(1, 3), "0;3?m");
    EXPECT_EQ(LogRequest(2, 3), "1;3?m");
    EXPECT_EQ(LogRequest(3, 16), "2;16?m");
    EXPECT_THROW(LogRequest(4, 1), Exception);

    TLog log;
    // The return value tells a reader whether to go on. Here the second line starts with 0, so no
    // record follows: the call returns false and the log stays as it was, even though the first
    // line holds a valid port and date.
    EXPECT_FALSE(StoreLogAnswer(log, "1;1?m1/0/" + TransLogDate + "\r0/0/0/")) << "record flag 0";
    EXPECT_EQ(log.Count(), 0);
    EXPECT_TRUE(StoreLogAnswer(log, "0;1?m" + TransLogEntry(1, 0, TransLogDate, 0, "4142")));
    // Continuation 1 joins this answer to the item before it. "4142" and "1B5C" become the four
    // bytes A, B, ESC and backslash in one item, which also takes over the later date and the
    // direction of the second part.
    EXPECT_TRUE(StoreLogAnswer(log, "1;1?m" + TransLogEntry(1, 7, "2024-05-01 10:00:01:500", 1, "1B5C")));
    ASSERT_EQ(log.Count(), 1) << "a continuation merges";
    EXPECT_EQ(log[0].Data, "AB\x1b\\");
    EXPECT_EQ(log[0].Direction, 1) << "any direction but 0 reads as 1";
    EXPECT_EQ(log[0].DateText(), "2024-05-01 10:00:01:500");
    // The size counts stored bytes, not characters on screen: ESC is one byte although it is shown
    // as the five characters "<ESC>".
    EXPECT_EQ(log[0].DisplayText(), "2024-05-01 10:00:01:500 COM1 R Size=4\r\nAB<ESC>\\");

    // Unreadable fields do not raise an error; each one falls back by itself. The port becomes -1,
    // the date LogDateZero() and the continuation 0, while "y" is not 0 and so gives direction 1.
    const TLogAnswer odd = DecodeLogAnswer("0;1?mx/y/bad\r1/z/0/");
    EXPECT_EQ(odd.Port, -1);
    EXPECT_EQ(odd.Direction, 1);
    EXPECT_EQ(odd.Date, LogDateZero());
    EXPECT_EQ(odd.Continuation, 0);
    EXPECT_TRUE(odd.DataHex.isEmpty());
}

TEST(TransmissionLogFiles, SectionsChooserPartialAndBadHex)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString name = dir.filePath("a.log");
    TLog log;
    // Add takes the bytes as hexadecimal digits and the item holds them decoded, so "43" is later
    // compared as "C".
    log.Add(1, 0, "4142", ParseLogDate(TransLogDate));
    log.Add(1, 1, "43", ParseLogDate("2024-05-01 10:00:01:000"));
    log.Partial = true;
    log.SaveToFile(name);
    // The section takes its name from the date and port of the first item. The second item, one
    // second later, has no influence on it, and both items share the section under numbered keys.
    const QString section = "2024-05-01 10:00:00:000 COM1";
    {
        // The braces end the ini object before the log opens the same file again.
        TIniFile ini(name);
        EXPECT_EQ(ini.ReadSections(), QStringList{section});
        EXPECT_EQ(ini.ReadInteger(section, "Count", 0), 2);
        for (const char *key : {"Date0", "Port0", "Size0", "Direction0", "Log0", "Log1"})
            EXPECT_TRUE(ini.ValueExists(section, key)) << key;
        EXPECT_EQ(ini.ReadString(section, "Log0", ""), "4142");
        EXPECT_EQ(ini.ReadString(section, "Partial", ""), "1");
    }
    TLog loaded;
    // With a single section there is nothing to choose, so the load runs without a dialog; no
    // modal answer has been scripted at this point.
    ASSERT_TRUE(loaded.LoadFromFile(name));
    EXPECT_TRUE(loaded.Partial);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded[1].Data, "C");
    QPlainTextEdit view;
    // The notice at the end of the view comes from the Partial flag that was read from the file,
    // since this log never had a device read of its own.
    loaded.ShowIn(&view);
    EXPECT_TRUE(view.toPlainText().endsWith(TranslateText(rstrReadOutIncomplete)));

    // A complete log saved over it drops the marker key.
    log.Partial = false;
    // The first item is unchanged, so this save meets the same section name. Keys left from the
    // earlier save would survive if the section were merely added to, and a complete log would
    // then load as partial.
    log.SaveToFile(name);
    EXPECT_FALSE(TIniFile(name).ValueExists(section, "Partial"));

    // Three sections: the chooser; closed without "&Wczytaj" the log stays, else the chosen one is read.
    {
        TIniFile ini(name);
        ini.WriteInteger("B", "Count", 1);
        ini.WriteString("B", "Log0", "44");
        ini.WriteString("C", "Log0", "zz");
    }
    QStringList shown;
    // The three handlers serve the next three openings of the dialog, one each and in this order.
    // The first collects the rows and cancels, the second takes row 1 ("B"), the third row 2
    // ("C"); rows count from 0.
    OnModal("ListDialogForm", {[&](QWidget *w) {
                                   auto *list = w->findChild<QListWidget *>("ItemLB");
                                   for (int i = 0; i < list->count(); ++i)
                                       shown << list->item(i)->text();
                                   static_cast<QDialog *>(w)->reject();
                               },
                               [](QWidget *w) {
                                   w->findChild<QListWidget *>("ItemLB")->setCurrentRow(1);
                                   w->findChild<QAbstractButton *>("OKBT")->click();
                               },
                               [](QWidget *w) {
                                   w->findChild<QListWidget *>("ItemLB")->setCurrentRow(2);
                                   w->findChild<QAbstractButton *>("OKBT")->click();
                               }});
    // False means that nothing was loaded, and the two items read earlier must survive the
    // cancelled choice.
    EXPECT_FALSE(loaded.LoadFromFile(name));
    EXPECT_EQ(shown, (QStringList{section, "B", "C"}));
    EXPECT_EQ(loaded.Count(), 2) << "kept";
    ASSERT_TRUE(loaded.LoadFromFile(name));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded[0].Data, "D");
    // Section "B" was written with a count and one data key, without "Date0".
    EXPECT_EQ(loaded[0].Date, LogDateZero()) << "a missing key keeps the default";
    // "C" has no Count: nothing is read, so its bad digits raise nothing.
    ASSERT_TRUE(loaded.LoadFromFile(name));
    // The load still succeeds: a missing count reads as 0, and the item from "B" is replaced by an
    // empty log.
    EXPECT_EQ(loaded.Count(), 0);
    {
        TIniFile ini(name);
        // With a count of 1 the data key of "C" is now read, and its "zz" has to be decoded.
        ini.WriteInteger("C", "Count", 1);
    }
    OnModal("ListDialogForm", {[](QWidget *w) {
                w->findChild<QListWidget *>("ItemLB")->setCurrentRow(2);
                w->findChild<QAbstractButton *>("OKBT")->click();
            }});
    // The catch is written out because the text of the exception is checked, including the
    // offending digits; the ADD_FAILURE line reports a load that returns normally.
    try {
        loaded.LoadFromFile(name);
        ADD_FAILURE() << "bad hex read";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Invalid hex string(zz)");
    }

    const QString empty = dir.filePath("empty.log");
    // Opening for writing creates a file of zero length, and the temporary QFile closes it at the
    // end of the statement. The load must then return false and tell the user, where a cancelled
    // chooser returned false with the log kept.
    QFile(empty).open(QIODevice::WriteOnly);
    EXPECT_FALSE(loaded.LoadFromFile(empty));
    ASSERT_FALSE(boxes.Requests().isEmpty());
    EXPECT_EQ(boxes.Requests().last().Text, TranslateText(rstrLogFileIsEmpty));
}

TEST(TransmissionLogFiles, ACountEditedByHandReadsTheItemsTheSectionHolds)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString name = dir.filePath("hand.log");
    struct Case {
        int Count;
        QList<int> Items; // the indexes whose "Log" key the section holds
        int Read;
        bool Notice;
    };
    // The number read is one more than the highest "Log" index below Count. A Count of 5 with
    // items 0 and 3 gives 4, and a Count of 2 with items 0, 1 and 7 gives 2. The notice appears
    // when that is less than a positive Count asks for; a negative Count reads as empty without
    // one.
    const Case cases[] = {
        {2147483647, {0}, 1, true}, {1000000, {}, 0, true},
        {5, {0, 3}, 4, true},     // the gap before item 3 stays default items
        {2, {0, 1, 7}, 2, false}, // keys beyond the count are not items
        {-4, {0}, 0, false},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh file. Otherwise "Log3" of the third case would still be in the
        // section when a later case is read. On the first round there is no file yet, and remove
        // simply returns false.
        QFile::remove(name);
        {
            TIniFile ini(name);
            ini.BeginUpdate();
            ini.WriteInteger("S", "Count", c.Count);
            for (const int i : c.Items)
                ini.WriteString("S", "Log" + QString::number(i), "41");
            ini.EndUpdate();
        }
        // The list of recorded boxes grows over all the cases, so each case compares with the size
        // before its own load.
        const qsizetype before = boxes.Requests().size();
        TLog loaded;
        ASSERT_TRUE(loaded.LoadFromFile(name)) << c.Count;
        ASSERT_EQ(loaded.Count(), c.Read) << c.Count;
        // An empty result has no last item, and the index would be -1. For the Count of 5 this
        // checks item 3, which proves that the items around the gap keep their own numbers.
        if (c.Read > 0)
            EXPECT_EQ(loaded[c.Read - 1].Data, "A") << c.Count;
        ASSERT_EQ(boxes.Requests().size(), before + (c.Notice ? 1 : 0)) << c.Count;
        if (c.Notice) {
            EXPECT_EQ(boxes.Requests().back().Kind, TMessageKind::Warning);
            // The warning quotes the count as it stands in the file, not the number of items read.
            EXPECT_TRUE(boxes.Requests().back().Text.contains("Count=" + QString::number(c.Count)))
                << boxes.Requests().back().Text.toStdString();
        }
    }
}

// The emulator is declared first because the link is built on a reference to it. Members are
// destroyed in reverse order, so the link goes before the emulator it talks to.
struct TransLogRig {
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
};

TEST(TransmissionLogOnEmulator, ReadLimitMarkerAndClear)
{
    TScriptedMessageBoxes boxes;
    TScriptedFileChooser files;
    TransLogRig rig;
    ASSERT_TRUE(rig.On.Connected);
    rig.Emu.withState([](EmulatorState &s) {
        // Four transfers for port 3, one per line of the value. The second is a continuation of
        // the first, so they make three items in the log.
        s.values["translog.3"] = TransLogEntry(3, 0, TransLogDate, 0, "4142") + '\n' +
                                 TransLogEntry(3, 0, TransLogDate, 1, "43") + '\n' +
                                 TransLogEntry(3, 1, "2024-05-01 10:00:02:000", 0, "06") + '\n' +
                                 TransLogEntry(3, 0, "2024-05-01 10:00:03:000", 0, "1B5023761B5C");
    });
    {
        TTransmissionLogFrame frame;
        frame.SetCommunicationObject(rig.On.Link.get());
        TFrameState s = frame.State();
        // The index counts from 0, so 2 selects port 3 and the requests end in ";3?m".
        s["LoggedPort"].Index = 2;
        s["UsePC2"].Checked = false;
        frame.SetState(s);
        // The result is dropped on purpose: this call takes the requests recorded so far, and the
        // next one then returns those of Execute alone.
        progtest::RequestsWithoutStatus(rig.Emu);
        frame.Execute();
        // Four transfers need five requests. The first opens the read with "0;", the others fetch
        // on with "1;", and the last is answered without a record, which ends the loop normally
        // and leaves the log unmarked.
        EXPECT_EQ(progtest::RequestsWithoutStatus(rig.Emu),
                  (QList<QByteArray>{"0;3?m", "1;3?m", "1;3?m", "1;3?m", "1;3?m"}));
        ASSERT_EQ(frame.Log.Count(), 3);
        EXPECT_EQ(frame.Log[0].Data, "ABC");
        EXPECT_FALSE(frame.Log.Partial);
        EXPECT_FALSE(frame.DataMemo()->toPlainText().contains(TranslateText(rstrReadOutIncomplete)));
        EXPECT_TRUE(frame.Control("PlayLog")->isEnabled());
        EXPECT_FALSE(frame.Control("StopPlayingLog")->isEnabled());

        EXPECT_TRUE(SaveFramePicture(frame, "console-sequences", "TransmissionLog"));

        frame.DeleteLogClick();
        EXPECT_EQ(progtest::KeptValue(rig.Emu, "translog.cleared", "3"), "3");
    }
    // A read that stops at the limit shows what came, marked, and its file says so.
    rig.Emu.withState([](EmulatorState &s) {
        // All three entries have continuation 0, so none merge and the third one goes past the
        // limit of 2.
        s.values["translog.1"] = TransLogEntry(1, 0, TransLogDate, 0, "41") + '\n' +
                                 TransLogEntry(1, 0, TransLogDate, 0, "42") + '\n' +
                                 TransLogEntry(1, 0, TransLogDate, 0, "43");
    });
    // The second constructor argument is the limit on the items of one read.
    TTransmissionLogFrame limited(nullptr, 2);
    limited.SetCommunicationObject(rig.On.Link.get());
    TFrameState s = limited.State();
    s["UsePC2"].Checked = false;
    limited.SetState(s);
    // The exception reports the limit, but the two items that arrived before it stay in the log
    // and on the screen.
    EXPECT_THROW(limited.Execute(), Exception);
    EXPECT_EQ(limited.Log.Count(), 2);
    EXPECT_TRUE(limited.DataMemo()->toPlainText().endsWith(TranslateText(rstrReadOutIncomplete)));
    QTemporaryDir dir;
    // The path has to be queued before the click, which asks the chooser at once. Each answer
    // serves one dialog, hence the second call before the load.
    files.Answer(dir.filePath("p.log"));
    limited.SaveLogClick();
    EXPECT_EQ(TIniFile(dir.filePath("p.log")).ReadString("2024-05-01 10:00:00:000 COM1", "Partial", ""), "1");
    // A new frame without a link shows that the marker travels in the file and does not depend on
    // the frame that did the read.
    TTransmissionLogFrame again;
    files.Answer(dir.filePath("p.log"));
    again.LoadLogClick();
    EXPECT_TRUE(again.DataMemo()->toPlainText().endsWith(TranslateText(rstrReadOutIncomplete)));
    EXPECT_TRUE(again.Control("SaveLog")->isEnabled());
}

// With "UsePC2" the requests go out through the second computer port; the device answers them on the
// printer port, where the frame reads them.
TEST(TransmissionLogOnEmulator, ReadThroughPC2AnswersOnThePrinterPort)
{
    TScriptedMessageBoxes boxes;
    TLinkWithPC2OnEmulator rig;
    DeviceEmulator &emu = rig.Emu;
    TLinkOnEmulator &on = rig.On;
    ASSERT_TRUE(on.Connected);
    ASSERT_FALSE(emu.pc2PtyPath().isEmpty());
    emu.withState([](EmulatorState &s) {
        s.values["translog.3"] = TransLogEntry(3, 0, TransLogDate, 0, "4142") + '\n' +
                                 TransLogEntry(3, 1, "2024-05-01 10:00:02:000", 0, "06");
    });
    TTransmissionLogFrame frame;
    frame.SetCommunicationObject(on.Link.get());
    TFrameState s = frame.State();
    s["LoggedPort"].Index = 2;
    s["UsePC2"].Checked = true;
    frame.SetState(s);
    // Cleared after the setup and right before the read, so the transcript checked below holds
    // this read alone.
    emu.clearTranscript();
    frame.Execute();
    EXPECT_TRUE(boxes.Requests().isEmpty()) << boxes.Requests().value(0).Text.toStdString();
    ASSERT_EQ(frame.Log.Count(), 2);
    EXPECT_EQ(frame.Log[0].Data, "AB");
    EXPECT_EQ(frame.Log[1].Data, "\x06");
    EXPECT_FALSE(frame.Log.Partial);
    // The transcript is read once the emulator has finished its work, so that the last request is
    // in it.
    emu.waitForIdle();
    QList<QByteArray> requests;
    for (const EmulatorTranscriptEntry &e : emu.transcript()) {
        // Other traffic on the link is left out here; the log requests alone are compared. Two
        // transfers give three of them, the last being the one that finds no record.
        if (e.request.command != "?m")
            continue;
        requests.append(e.request.params + e.request.command);
        EXPECT_TRUE(e.request.pc2) << e.request.params.toStdString();
        EXPECT_TRUE(e.note.contains("answered on the printer channel")) << e.note.toStdString();
    }
    EXPECT_EQ(requests, (QList<QByteArray>{"0;3?m", "1;3?m", "1;3?m"}));
}

TEST(TransmissionLogOnEmulator, ReplayPausesReadsAndStop)
{
    TScriptedMessageBoxes boxes;
    TransLogRig rig;
    ASSERT_TRUE(rig.On.Connected);
    const QByteArray version = progtest::Framed("#v");
    const QDateTime t0 = ParseLogDate(TransLogDate);
    TTransmissionLogFrame frame;
    frame.SetCommunicationObject(rig.On.Link.get());
    // Each tuple is a direction (0 sent, 1 received), the raw bytes and the offset in milliseconds
    // from t0. The bytes are turned into digits because Add expects hexadecimal.
    const auto logOf = [&](std::initializer_list<std::tuple<int, QByteArray, qint64>> Items) {
        frame.Log.Clear();
        for (const auto &[direction, data, ms] : Items)
            frame.Log.Add(1, direction, data.toHex().toUpper(), t0.addMSecs(ms));
    };
    const auto options = [&](bool SentOnly, bool NoDelays) {
        TFrameState s = frame.State();
        s["PlaySentOnly"].Checked = SentOnly;
        s["PlayWithoutDelays"].Checked = NoDelays;
        frame.SetState(s);
    };
    // When the link wrote each packet.
    QElapsedTimer written;
    written.start();
    QList<qint64> writes;
    rig.On.Link->OnWritten = [&](const QByteArray &, int) { writes << written.elapsed(); };
    // Taking the list with std::exchange empties it, so each call measures the replay since the
    // last one. Fewer than two packets give -1, which is why the checks for 0 or more below prove
    // that both versions were sent.
    const auto sentGapMs = [&] {
        const QList<qint64> w = std::exchange(writes, {});
        return w.size() < 2 ? qint64(-1) : w[1] - w[0];
    };

    // Sent 1 s apart, the read request between them skipped.
    logOf({{0, version, 0}, {0, "0;1?m", 0}, {0, version, 1000}});
    options(false, false);
    rig.Emu.clearTranscript();
    frame.PlayLogClick();
    // If the "0;1?m" item were sent too, it would be the second packet, due at offset 0, and the
    // gap would be near 0 instead of near 1000.
    const qint64 gap = sentGapMs();
    EXPECT_GE(gap, 950) << "never early";
    // A loaded machine fires the timer late; a replay that ignored the pause would be near 0.
    EXPECT_LE(gap, 1300);
    EXPECT_FALSE(frame.Playing);

    // The answer read up to its ESC "\\" (no time-out: the device's answer ends there).
    logOf({{0, version, 0}, {1, "\x1bP#V..\x1b\\", 10}, {0, version, 20}});
    QElapsedTimer clock;
    clock.start();
    frame.PlayLogClick();
    // Waiting for more after the final ESC and backslash would use up the whole read time-out, so
    // a shorter run proves that the end of the answer was recognised.
    EXPECT_LT(clock.elapsed(), rig.On.Link->GetReadTimeout());
    EXPECT_GE(sentGapMs(), 0);

    // Without delays, and without reads (a read here would wait for an answer that never comes).
    logOf({{0, version, 0}, {1, "\x06", 100}, {0, version, 5000}});
    options(true, true);
    clock.restart();
    frame.PlayLogClick();
    // The log spans five seconds, so a run under 900 ms shows that the pauses were skipped as well
    // as the read.
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_GE(sentGapMs(), 0);

    // The stop button in a gap ends the replay before the next send.
    logOf({{0, version, 0}, {0, version, 5000}});
    options(true, false);
    writes.clear();
    // Armed before the replay starts, because PlayLogClick returns when the replay is over. The
    // click can arrive only if the pause keeps handling events, and it falls 200 ms into a gap of
    // 5000 ms.
    QTimer::singleShot(200, &frame, [&] {
        EXPECT_TRUE(frame.Control("StopPlayingLog")->isEnabled());
        EXPECT_FALSE(frame.Control("LoadLog")->isEnabled());
        static_cast<QAbstractButton *>(frame.Control("StopPlayingLog"))->click();
    });
    clock.restart();
    frame.PlayLogClick();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(writes.size(), 1) << "the second item is not sent";
}

} // namespace
