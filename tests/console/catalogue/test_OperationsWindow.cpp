// The operations window over the program's command table: the tree, the search, recording, playback and
// the editing of recorded steps against the device emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../ui/ModalAnswers.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FrameErrorList.h"
#include "FrameSetDateAndTime.h"
#include "FrameTransmissionLog.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using console::TOperationsDlg;

namespace {

// One fixed moment for the whole file: 2031-03-07 14:05:09 appears in the clock packet as
// 31;03;07;14;05;09, so the tests can look for that text.
const double Moment = EncodeDateTime(QDate(2031, 3, 7), QTime(14, 5, 9));

// Walks the whole tree, nested items included, and returns the first item in tree order. A tag may
// stand on several nodes (145 stands on two), and then the later ones are not reached. Null when
// no node carries the tag.
QTreeWidgetItem *NodeByTag(QTreeWidget *Tree, int Tag)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == Tag)
            return *it;
    return nullptr;
}

// Compares the whole caption, case included, unlike the window's own search, which accepts a part
// of it.
QTreeWidgetItem *NodeByText(QTreeWidget *Tree, const QString &Text)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->text(0) == Text)
            return *it;
    return nullptr;
}

// Looks the page up afresh on each call, and gives null if the frame of tag 1 is of another class.
TSetDateAndTimeFrame *ClockFrame(TOperationsDlg &Dlg)
{
    return qobject_cast<TSetDateAndTimeFrame *>(TOperationsDlg::FrameOf(Dlg.FindPageByTag(1)));
}

// Member order matters here. The scripted message boxes exist before the window can show one, and
// the emulator before the link made on it. Destruction runs the other way: the window goes first,
// while the link it holds by raw pointer is still alive.
struct TWindowOnEmulator {
    TWindowOnEmulator() : Emu(DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}), On(Emu, true)
    {
        Dlg = std::make_unique<TOperationsDlg>(OperationsCatalogue(), On.Link.get());
        Dlg->show();
    }
    // The clock frame's packet as the link writes it.
    QByteArray RecordClock(int Times)
    {
        // Meant for a window with no steps yet. Once steps exist, RecordBTClick opens
        // SeqRegModeForm, which has to be answered through OnModal, and this helper sets up no
        // answer.
        Dlg->Tree->setCurrentItem(NodeByTag(Dlg->Tree, 1));
        Dlg->RecordBTClick();
        ClockFrame(*Dlg)->DateAndTime->SetDateTime(Moment);
        for (int i = 0; i < Times; ++i)
            ClockFrame(*Dlg)->ButtonSendClick();
        Dlg->StopBTClick();
        // The requests must have arrived and the emulator be idle before the transcript is
        // cleared. A late one would otherwise be counted by the caller's next waitForRequests,
        // which is meant to see only what the test itself sends.
        Emu.waitForRequests(Times);
        Emu.waitForIdle();
        Emu.clearTranscript();
        // The first step stands for all of them, as each click sends the same moment. An empty
        // array means that nothing was recorded.
        return Dlg->Sequences.empty() ? QByteArray() : Dlg->Sequences.front().Sequence;
    }
    console::TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    std::unique_ptr<TOperationsDlg> Dlg;
};

} // namespace

TEST(OperationsCatalogue, TreeAfterStartUp)
{
    // No link is given: the tree and its pages have to come up without a connection.
    TOperationsDlg dlg(OperationsCatalogue(), nullptr);
    int commands = 0, header = 0;
    QStringList tops;
    for (QTreeWidgetItemIterator it(dlg.Tree); *it; ++it) {
        const int tag = (*it)->data(0, Qt::UserRole).toInt();
        // Counts nodes, not distinct commands: each comparison adds 0 or 1, so the two nodes of
        // tag 145 make two of the 116.
        commands += tag > 0;
        header += tag == 145;
    }
    for (int i = 0; i < dlg.Tree->topLevelItemCount(); ++i)
        tops << dlg.Tree->topLevelItem(i)->text(0);
    EXPECT_EQ(commands, 116);
    EXPECT_EQ(header, 2);
    for (const char *gone : {"Drukarka apteczna", "Bileterka", "Taxi", "VXK-3", "QZTR", "Kosowo", ""})
        EXPECT_FALSE(tops.contains(QString::fromUtf8(gone))) << gone;
    EXPECT_TRUE(tops.contains("Online"));
    EXPECT_EQ(dlg.PageControl->count(), 211) << "210 pages and the blank one of the folders";
    EXPECT_EQ(dlg.FindPageByTag(23)->objectName(), "TS023ReadDateAndTime");
    EXPECT_NE(qobject_cast<TErrorListFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(15))), nullptr);
    EXPECT_EQ(dlg.Tree->currentItem(), dlg.Tree->topLevelItem(0));

    dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(1));
    EXPECT_EQ(dlg.ActivePage(), nullptr) << "a folder shows no command";

    QTreeWidgetItem probe;
    // The tag is the number in brackets at the start of a caption. Without brackets, or with
    // something other than a number in them, the result is -1. A negative number is passed on as
    // it stands, so -5 comes back as -5 and not as -1.
    for (const auto &[text, tag] : std::initializer_list<std::pair<const char *, int>>{
             {"[12]Raport", 12}, {"Raport", -1}, {"[x]a", -1}, {"[-5]F", -5}}) {
        probe.setText(0, text);
        EXPECT_EQ(TOperationsDlg::NodeTag(&probe), tag) << text;
    }
}

TEST(OperationsCatalogue, FramesCarryTheirEntrysBit)
{
    // Owns the frames made in the loop, so they all live until the test ends and are deleted with
    // it.
    QWidget parent;
    for (const TOperationEntry &entry : OperationEntries()) {
        TBasicFrame *frame = CreateOperationFrame(entry, &parent);
        EXPECT_EQ(frame->Flags, entry.FlagsBit) << entry.FrameClass;
        // A placeholder shows the tree's caption, a frame made from a FrameSpec its Title.
        if (!entry.Factory) {
            EXPECT_EQ(frame->Title->text(), entry.Spec ? entry.Spec->Title : entry.Caption)
                << entry.FrameClass;
        }
    }
}

TEST(OperationsWindow, Search)
{
    TOperationsDlg dlg(OperationsCatalogue(), nullptr);
    // Returns the caption selected after the search. A search that finds nothing leaves the
    // selection alone, so the caption of the search before comes back.
    auto search = [&](const QString &Text) {
        dlg.Search->setText(Text);
        dlg.SearchButtonClick();
        return dlg.Tree->currentItem() ? dlg.Tree->currentItem()->text(0) : QString();
    };
    dlg.Tree->setCurrentItem(NodeByText(dlg.Tree, "Programowanie i odczyt adresów serwerów"));
    EXPECT_EQ(search("raport"), "Raporty") << "from near the end it wraps to the first match";
    // The same text again goes on after the current item instead of finding it once more, so the
    // selection moves from "Raporty" to "Raport dobowy".
    EXPECT_EQ(search("raport"), "Raport dobowy");
    EXPECT_EQ(search(QString::fromUtf8("błędów")), QString::fromUtf8("Obsługa błędów"));
    EXPECT_EQ(search(QString::fromUtf8("BŁĘDÓW")), QString::fromUtf8("Obsługa błędów"))
        << "Polish letters keep their case: nothing found, the selection stays";
    EXPECT_EQ(search(""), QString::fromUtf8("Obsługa błędów"));
}

TEST(OperationsWindow, RecordingFollowsTheWrites)
{
    TWindowOnEmulator w;
    ASSERT_TRUE(w.On.Connected);
    const QByteArray packet = w.RecordClock(2);
    ASSERT_EQ(w.Dlg->Sequences.size(), 2u) << "the same frame twice gives two steps";
    for (const TSequence &s : w.Dlg->Sequences) {
        EXPECT_EQ(s.SequenceName, "Ustawienie zegara");
        EXPECT_EQ(s.PageNumber, 1);
        EXPECT_EQ(s.Sequence, packet);
        EXPECT_FALSE(s.Controls.empty());
        EXPECT_GE(s.Interval, 0);
    }
    // The packet opens with ESC P and carries the two-digit year first, followed by month, day and
    // time, then $c.
    EXPECT_TRUE(packet.startsWith("\x1bP") && packet.contains("31;03;07;14;05;09$c")) << packet.toStdString();
    EXPECT_TRUE(w.Dlg->PlayBT->isEnabled());

    // Recording again: 1 appends, 0 starts anew, cancel starts nothing.
    OnModal("SeqRegModeForm", {[](QWidget *d) {
                // The answer is set up before the click, because RecordBTClick does not return
                // until the modal form is closed.
                d->findChild<TRadioGroup *>("ModeRG")->SetItemIndex(1);
                Click(d, "OKBT");
            }});
    w.Dlg->RecordBTClick();
    EXPECT_TRUE(w.Dlg->Recording);
    ClockFrame(*w.Dlg)->ButtonSendClick();
    w.Dlg->StopBTClick();
    EXPECT_EQ(w.Dlg->Sequences.size(), 3u);
    // Cancel must leave both the recording state and the three steps untouched.
    OnModal("SeqRegModeForm", {[](QWidget *d) { Click(d, "CancelBT"); }});
    w.Dlg->RecordBTClick();
    EXPECT_FALSE(w.Dlg->Recording);
    EXPECT_EQ(w.Dlg->Sequences.size(), 3u);
    // OK with the mode left alone takes the form's default, which starts anew. The old steps are
    // dropped as soon as recording starts, not when it stops.
    OnModal("SeqRegModeForm", {[](QWidget *d) { Click(d, "OKBT"); }});
    w.Dlg->RecordBTClick();
    EXPECT_TRUE(w.Dlg->Recording);
    EXPECT_TRUE(w.Dlg->Sequences.empty());
    w.Dlg->StopBTClick();
}

TEST(OperationsWindow, PlaybackSendsWholePacketsAfterTheirPauses)
{
    TWindowOnEmulator w;
    ASSERT_TRUE(w.On.Connected);
    const QByteArray packet = w.RecordClock(1);
    // Step "a" has stray bytes before its packet and the start of an unfinished one after it. Only
    // the whole packet in the middle may go out. Step "b" waits 1500 ms before its packet.
    w.Dlg->Sequences = {TSequence("a", 0, "xx" + packet + "\x1bP12#"), TSequence("b", 1500, packet)};
    // A value unlike the one playback sets for itself, so the check after the run shows that the
    // old timeout was put back.
    w.On.Link->SetReadTimeout(1234);
    // The moments of the writes, taken where the program writes (the emulator stamps its reads).
    QElapsedTimer clock;
    clock.start();
    QList<qint64> writes;
    // The window's own handler is kept and called from the replacement, so the window still learns
    // of each write while the test notes its time.
    const auto window = w.On.Link->OnWritten;
    w.On.Link->OnWritten = [&](const QByteArray &Bytes, int Port) {
        writes << clock.nsecsElapsed();
        window(Bytes, Port);
    };
    w.Dlg->PlayBTClick(false);
    ASSERT_TRUE(w.Emu.waitForRequests(3));
    ASSERT_EQ(writes.size(), 3);
    // The clock gives nanoseconds: 1500 ms is 1500 * 1000 * 1000 of them. The first two writes are
    // the packets of "a" and "b", so the gap between them is the pause of "b".
    EXPECT_GE(writes[1] - writes[0], 1500LL * 1000 * 1000);
    const auto t = w.Emu.transcript();
    ASSERT_EQ(t.size(), 3);
    // Two steps give three requests: the two clock packets and, last, an ENQ. Neither the stray
    // bytes nor the unfinished packet shows up.
    EXPECT_EQ(w.Emu.requestKeys(), QList<QByteArray>({"31;03;07;14;05;09$c", "31;03;07;14;05;09$c", "ENQ"}));
    EXPECT_EQ(w.On.Link->GetReadTimeout(), 1234);
    EXPECT_FALSE(w.Dlg->Playing);
    EXPECT_TRUE(w.Dlg->TimePanel->isVisible());
    EXPECT_TRUE(w.Dlg->TimePanel->text().endsWith(" ms"));

    // Repeat with a count that is no number plays nothing.
    w.Emu.clearTranscript();
    OnModal("InputValue", {[](QWidget *d) {
                d->findChild<QLineEdit *>("Value")->setText("abc");
                Click(d, "OKBT");
            }});
    w.Dlg->PlayBTClick(true);
    // Proving that nothing was sent takes the full 300 ms, as the wait ends early only when a
    // request arrives.
    EXPECT_FALSE(w.Emu.waitForRequests(1, 300));
}

TEST(OperationsWindow, StopAndClicksDuringAWait)
{
    TWindowOnEmulator w;
    ASSERT_TRUE(w.On.Connected);
    const QByteArray packet = w.RecordClock(1);
    // A minute's pause before the only step leaves plenty of time for the clicks below, and a run
    // that ends within 10 seconds can only have been stopped.
    w.Dlg->Sequences = {TSequence("a", 60000, packet)};
    w.On.Link->SetReadTimeout(1234);
    int options = 0;
    console::OptionsHook = [&] { ++options; };
    int during = 0;
    // PlayBTClick returns only when the run is over, so the clicks come from a timer that fires in
    // the event loop running during the pause. StopBT is clicked last, since the other clicks have
    // to meet a run still in progress.
    QTimer::singleShot(200, [&] {
        during = w.On.Link->GetReadTimeout();
        // The frame's button with Tag 1 is the one refused during a run: its click must bring up
        // the operation-in-progress message and send nothing.
        for (QPushButton *b : ClockFrame(*w.Dlg)->findChildren<QPushButton *>())
            if (b->property("Tag").toInt() == 1)
                b->click();
        w.Dlg->ConfigureCOMSbt->click();
        w.Dlg->StopBT->click();
    });
    QElapsedTimer clock;
    clock.start();
    w.Dlg->PlayBTClick(false);
    // The hook is global and refers to a local counter, so it is cleared before the test ends.
    console::OptionsHook = nullptr;
    EXPECT_LT(clock.elapsed(), 10000);
    // Playback works with a read timeout of its own, 5000, and the 1234 set above returns when it
    // ends, even after a stop.
    EXPECT_EQ(during, 5000);
    EXPECT_EQ(w.On.Link->GetReadTimeout(), 1234);
    EXPECT_FALSE(w.Emu.waitForRequests(1, 200)) << "stopped before the step";
    EXPECT_EQ(options, 1) << "the options stay open during playback";
    ASSERT_FALSE(w.Boxes.Requests().isEmpty());
    EXPECT_EQ(w.Boxes.Requests().front().Text, console::rstrOperationInProgress);
    EXPECT_TRUE(w.Dlg->Tree->isEnabled());
    EXPECT_TRUE(w.Dlg->RecordBT->isEnabled());
    EXPECT_FALSE(w.Dlg->StopBT->isEnabled());
}

// Esc during a run's pause (the playback's step interval, the log replay's gap on its page) ends the run at
// once, with the link's message, and leaves the window shown; Esc after the run closes it as before.
TEST(OperationsWindow, EscDuringAPauseEndsTheRunNotTheWindow)
{
    // Each case starts a run that would wait far longer than the test, and returns the text the
    // interruption gave. Playback reports it in a message box, the log replay throws it as an
    // exception, so each case turns its own form into a plain string for the common checks.
    const std::vector<
        std::pair<const char *, std::function<QString(TWindowOnEmulator &, const QByteArray &)>>>
        cases = {
            {"playback step interval",
             [](TWindowOnEmulator &W, const QByteArray &Packet) {
                 // Ten minutes, against the 30 seconds allowed below.
                 W.Dlg->Sequences = {TSequence("a", 600000, Packet)};
                 W.Dlg->PlayBTClick(false);
                 EXPECT_FALSE(W.Dlg->Playing);
                 return W.Boxes.Requests().isEmpty() ? QString() : W.Boxes.Requests().back().Text;
             }},
            {"log replay gap",
             [](TWindowOnEmulator &W, const QByteArray &Packet) {
                 W.Dlg->Tree->setCurrentItem(NodeByTag(W.Dlg->Tree, 176));
                 auto *frame = qobject_cast<console::TTransmissionLogFrame *>(
                     TOperationsDlg::FrameOf(W.Dlg->FindPageByTag(176)));
                 EXPECT_NE(frame, nullptr);
                 if (!frame)
                     return QString();
                 // The replay takes its pauses from the times of the log entries. The second entry
                 // lies 30 days after the first, which is 2,592,000,000 ms and more than a 32-bit
                 // int holds (2,147,483,647).
                 const QDateTime t0(QDate(2031, 3, 7), QTime(14, 5, 9));
                 frame->Log.Clear();
                 frame->Log.Add(1, 0, Packet.toHex().toUpper(), t0);
                 // A gap longer than the timer's int range of milliseconds (24.8 days) waits, never wraps.
                 frame->Log.Add(1, 0, Packet.toHex().toUpper(), t0.addDays(30));
                 QString message;
                 try {
                     frame->PlayLogClick();
                 } catch (const Exception &e) {
                     message = e.Message();
                 }
                 EXPECT_FALSE(frame->Playing);
                 return message;
             }},
        };
    for (const auto &[name, run] : cases) {
        SCOPED_TRACE(name);
        // A new window for each case, because the last Esc closes it.
        TWindowOnEmulator w;
        ASSERT_TRUE(w.On.Connected);
        const QByteArray packet = w.RecordClock(1);
        // Esc once the run waits in its pause (the first packet went out, where a pause has one).
        bool pressed = false;
        // When the run becomes busy is not known beforehand, so the timer keeps looking every 50
        // ms.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (console::TBusyGuard::Busy() && !pressed) {
                // Set before the key is sent, so that a further timeout cannot press Esc again. A
                // second Esc after the run has ended would close the window and spoil the check
                // that it stays open.
                pressed = true;
                QTest::keyClick(w.Dlg.get(), Qt::Key_Escape);
            }
        });
        press.start(50);
        QElapsedTimer clock;
        clock.start();
        const QString message = run(w, packet);
        press.stop();
        EXPECT_TRUE(pressed);
        EXPECT_LT(clock.elapsed(), 30000) << "the pause ended at Esc";
        EXPECT_EQ(message, rstrCommInterruptedByUser);
        EXPECT_TRUE(w.Dlg->isVisible()) << "Esc was the run's abort, not the window's";
        QTest::keyClick(w.Dlg.get(), Qt::Key_Escape);
        EXPECT_FALSE(w.Dlg->isVisible()) << "no run: Esc closes the window";
    }
}

TEST(OperationsWindow, ADroppedConnectionEndsThePlayback)
{
    TWindowOnEmulator w;
    ASSERT_TRUE(w.On.Connected);
    const QByteArray packet = w.RecordClock(1);
    w.Dlg->Sequences = {TSequence("a", 0, packet), TSequence("b", 0, packet)};
    // The fault is in place before the connection is cut, so a link that connects again during
    // playback meets it too.
    w.Emu.addFault(EmulatorFault::dropMidAnswer("*", 0));
    w.Emu.dropConnections();
    w.Dlg->PlayBTClick(false);
    EXPECT_FALSE(w.Dlg->Playing);
    // A failed run must leave the window as a finished one does: tree and play button usable, stop
    // button off.
    EXPECT_TRUE(w.Dlg->Tree->isEnabled());
    EXPECT_TRUE(w.Dlg->PlayBT->isEnabled());
    EXPECT_FALSE(w.Dlg->StopBT->isEnabled());
    ASSERT_FALSE(w.Boxes.Requests().isEmpty());
    EXPECT_EQ(w.Boxes.Requests().back().Kind, console::TMessageKind::Error);
}

TEST(OperationsWindow, EditingAStepCapturesWithoutSending)
{
    TWindowOnEmulator w;
    ASSERT_TRUE(w.On.Connected);
    const QByteArray packet = w.RecordClock(1);
    TSequence step = w.Dlg->Sequences.front();
    // Both the step's bytes and the moment shown in the frame are changed first. The original
    // packet can then come back only if the step's saved controls are put into the frame and the
    // packet is built anew.
    step.Sequence = "old";
    ClockFrame(*w.Dlg)->DateAndTime->SetDateTime(Moment + 1);
    OnModal("EditSequenceDialog", {[](QWidget *d) { Click(d, "OKBT"); }});
    w.Dlg->EditRecordedOperation(step);
    EXPECT_EQ(step.Sequence, packet) << "the saved controls are restored and the packet captured";
    EXPECT_FALSE(w.Emu.waitForRequests(1, 300));
    // Capturing must be switched off again after the edit, as the same link serves ordinary
    // sending.
    EXPECT_FALSE(w.On.Link->CaptureOnly);
    EXPECT_NE(w.Dlg->FindPageByTag(1), nullptr) << "the page is back in the window";

    // A step without recorded controls, on a page that reads from the device: its request is
    // captured in the same way.
    TSequence clock("Zegar", 0, "", w.Dlg->FindPageByTag(23));
    OnModal("EditSequenceDialog", {[](QWidget *d) { Click(d, "OKBT"); }});
    w.Dlg->EditRecordedOperation(clock);
    EXPECT_TRUE(clock.Sequence.startsWith("\x1bP")) << clock.Sequence.toStdString();
    EXPECT_FALSE(w.Emu.waitForRequests(1, 300)) << "nothing sent, nothing read";

    // No page has the number 999, so the step must come back unchanged. No dialog answer is set up
    // for this call.
    TSequence gone("x", 0, "keep", nullptr);
    gone.PageNumber = 999;
    w.Dlg->EditRecordedOperation(gone);
    EXPECT_EQ(gone.Sequence, "keep");
}

TEST(OperationsWindow, PickerRefusesFolders)
{
    console::TScriptedMessageBoxes boxes;
    TOperationsDlg dlg(OperationsCatalogue(), nullptr);
    dlg.show();
    // Two answers, used in turn. OK on a folder brings the message and the choice goes on, then OK
    // on the command with tag 23 ends it. The callbacks work on dlg.Tree because the picker
    // borrows the window's own tree, which must be back in the window afterwards.
    OnModal("ChooseOperationDialog", {[&](QWidget *d) {
                                          dlg.Tree->setCurrentItem(dlg.Tree->topLevelItem(0));
                                          Click(d, "OKBT");
                                      },
                                      [&](QWidget *d) {
                                          dlg.Tree->setCurrentItem(NodeByTag(dlg.Tree, 23));
                                          Click(d, "OKBT");
                                      }});
    EXPECT_EQ(dlg.ChooseOperationPage(), dlg.FindPageByTag(23));
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests().front().Text, "To nie jest operacja sterująca!");
    EXPECT_EQ(dlg.Tree->window(), &dlg) << "the tree is back";
    // Cancel gives null although the tree still has an item selected from the choice before.
    OnModal("ChooseOperationDialog", {[](QWidget *d) { Click(d, "CancelBT"); }});
    EXPECT_EQ(dlg.ChooseOperationPage(), nullptr);
}

TEST(OperationsWindow, Pictures)
{
    // The pictures are for looking at: the test checks only that each one could be saved.
    const QString dir = testsupport::outputDir("console-catalogue");
    TOperationsDlg dlg(OperationsCatalogue(), nullptr);
    dlg.show();
    for (int i = 0; i < 3; ++i)
        dlg.Tree->topLevelItem(i)->setExpanded(true);
    dlg.Tree->setCurrentItem(NodeByTag(dlg.Tree, 1));
    EXPECT_TRUE(dlg.grab().save(dir + "/operations-window.png"));
    dlg.Tree->setCurrentItem(NodeByTag(dlg.Tree, 15));
    EXPECT_TRUE(dlg.grab().save(dir + "/error-list.png"));

    dlg.Tree->setCurrentItem(NodeByTag(dlg.Tree, 1));
    // Sample steps for the editor: two packets framed by ESC P and ESC \, and a single byte 0x05,
    // with different pauses.
    dlg.SequencesForm->SetSequences({TSequence("Ustawienie zegara", 0, "\x1bP31;03;07;14;05;09$c4F\x1b\\"),
                                     TSequence("Zegar", 1500, "\x1bP#cA1\x1b\\"),
                                     TSequence("Status", 250, "\x05")});
    dlg.SequencesForm->show();
    EXPECT_TRUE(dlg.SequencesForm->grab().save(dir + "/operations-editor.png"));
    dlg.SequencesForm->hide();

    // The picture is taken inside the callback, because the picker is open only until
    // ChooseOperationPage returns.
    OnModal("ChooseOperationDialog", {[&](QWidget *d) {
                EXPECT_TRUE(d->grab().save(dir + "/operation-picker.png"));
                Click(d, "CancelBT");
            }});
    dlg.ChooseOperationPage();
}
