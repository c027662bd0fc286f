// The sequence list window: building a list, closing it, and playing its steps against the emulator over TCP
// and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../ui/ModalAnswers.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "DocumentEditor.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "MessageDlg.h"
#include "SeqUtils.Sequences.h"
#include "SeqUtils.Steps.h"
#include "SeqUtils.h"
#include "SequenceListForm.h"
#include "SequencesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using console::TMessageButton;

namespace {

// The three packets differ in their fields, so a key seen in the emulator's transcript tells which
// operation was sent and from which file or generator it came.
const QByteArray Clock1 = "31;03;07;14;05;09$c";
const QByteArray Clock2 = "32;04;08;15;06;10$c";
const QByteArray ClockGenerator = "33;05;09;16;07;11$c";

// The tests compare transcripts with the bare packet text, while files and the link carry it
// framed: ESC P, the data, its checksum digits, ESC \. The checksum is taken over the data alone,
// without the frame bytes.
QByteArray Framed(const QByteArray &Data)
{
    return "\x1bP" + Data + PacketChecksumHex(Data) + "\x1b\\";
}

// Packets are stored already framed, one TSequence per packet, in the order in which playback
// sends them. The ASSERT leaves this helper and not the test that calls it; a failed save is still
// reported, but the caller runs on.
void WriteOperations(const QString &FileName, const QList<QByteArray> &Packets)
{
    TSequences list;
    for (const QByteArray &p : Packets)
        list.push_back(TSequence(QStringLiteral("Zegar"), 1000, Framed(p)));
    ASSERT_TRUE(SaveSequences(list, FileName));
}

// Data means different things by Kind: the text to show for a message step, a path for a file
// step. Relative paths are resolved against the folder of the form's FileName.
TStrObject Step(int Kind, const QString &Data, bool Repeat = false)
{
    TStrObject s;
    s.Kind = Kind;
    s.Data = Data;
    s.Repeat = Repeat;
    return s;
}

// Runs Action once Widget is visible (checked every 10 ms); the playback waits in its own loop meanwhile.
void WhenShown(QWidget *Widget, std::function<void()> Action)
{
    // The timer is a child of the watched widget, so it dies with it and cannot poll a deleted
    // window. If the widget is not shown, Action does not run, which some tests use to prove that
    // a dialog stayed away.
    auto *timer = new QTimer(Widget);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, Widget, Action] {
        if (!Widget->isVisible())
            return;
        // Stopped before Action, because Action may close windows or let events run, and another
        // tick would then start it a second time. deleteLater is needed since this lambda belongs
        // to the timer and is still running.
        timer->stop();
        timer->deleteLater();
        Action();
    });
    timer->start();
}

void Confirm(console::TMsgDlg *Dialog)
{
    // QPushButton::click() does nothing on a disabled button, so the box is ticked before OK is
    // pressed and not after.
    Dialog->ConfirmChb->setChecked(true);
    Dialog->OKBT->click();
}

// A list window on a link to the emulator; the list file and its step files live in a folder of the test.
struct TListOnEmulator {
    // One of the two transports is switched on, never both. The members are initialised in their
    // declaration order, which gives the link a running emulator and the form a finished link.
    explicit TListOnEmulator(bool Tcp)
        : Emu(DeviceEmulator::Options{.tcp = Tcp, .tcpPort = 0, .pty = !Tcp}), On(Emu, Tcp),
          Form(new TSequetionForm(nullptr, On.Link.get()))
    {
        // No list file is written here. The name is set because the folder it names is the base
        // for the relative paths in the steps.
        Form->FileName = Folder.filePath("lista.lpr");
        Form->show();
    }
    // The tests that close the window leave Form null by now, and deleting a null pointer does
    // nothing. In the others the form is deleted here, before the members On and Emu are
    // destroyed, so it does not outlive its link.
    ~TListOnEmulator() { delete Form.data(); }

    // The list's steps, the grid's current row on the step From.
    void SetSteps(const TSeq &Steps, int From = 0)
    {
        // The steps are put straight into the list, past the editing controls, so the grid has to
        // be refreshed before a row in it can be made current.
        Form->Seq = Steps;
        Form->RefreshGrid();
        // Row 0 of the grid holds the headings, so step 0 stands in row 1. From = 2 selects row 3,
        // the third step.
        Form->SequencesSG->setCurrentCell(From + 1, 0);
    }
    // What the device received: the expected count waited for (a pty write may still be on its way), and a
    // moment more for anything beyond it.
    void ExpectKeys(const QList<QByteArray> &Keys)
    {
        Emu.waitForRequests(static_cast<int>(Keys.size()), 5000);
        // Running into the timeout is the good outcome here, so the result is not looked at. With
        // five keys expected this waits briefly for a sixth; if one comes, the comparison below
        // fails and prints it.
        Emu.waitForRequests(static_cast<int>(Keys.size()) + 1, 100);
        Emu.waitForIdle();
        EXPECT_EQ(Emu.requestKeys(), Keys);
    }
    // The state after any end of playback, whether it ran out, was cancelled, was stopped or
    // failed: Play can be pressed again and Stop cannot.
    void ExpectButtonsBack() const
    {
        EXPECT_FALSE(Form->Playing());
        EXPECT_TRUE(Form->PlayBT->isEnabled());
        EXPECT_FALSE(Form->StopBT->isEnabled());
    }

    // The scripted boxes take effect by existing and are not handed to the form. As the first
    // member they are built before the form and destroyed after it, so a message raised at either
    // end still lands here.
    console::TScriptedMessageBoxes Boxes;
    QTemporaryDir Folder;
    DeviceEmulator Emu;
    TLinkOnEmulator On;
    // A QPointer, because a closed window deletes itself; the pointer turning null is how the
    // tests see that this has happened.
    QPointer<TSequetionForm> Form;
};

// The parameter picks the transport: true for TCP, false for the pty.
class SequenceListPlayback : public ::testing::TestWithParam<bool> {};

// Playback begins at step 2, so the message and a.opr before it are skipped. "1#e" goes out first,
// then the two packets of b.opr in file order with an ENQ after each.
TEST_P(SequenceListPlayback, StartsWithErrorModeAndPlaysFromTheCurrentRow)
{
    TListOnEmulator t(GetParam());
    ASSERT_TRUE(t.On.Connected);
    WriteOperations(t.Folder.filePath("a.opr"), {Clock1});
    WriteOperations(t.Folder.filePath("b.opr"), {Clock2, Clock1});
    t.SetSteps({Step(TStrObject::Message, "nie teraz"), Step(TStrObject::OperationsFile, "a.opr"),
                Step(TStrObject::OperationsFile, "b.opr")},
               2);
    bool messageShown = false;
    // The message must not appear. Should it do so, it is confirmed all the same, so that the test
    // fails on the flag below and does not hang in the dialog's wait.
    WhenShown(t.Form->MessageDialog(), [&] {
        messageShown = true;
        Confirm(t.Form->MessageDialog());
    });
    // The click returns when playback has ended, so whatever is checked below sees the finished
    // run. Anything that must happen during the run has to be set up before this line.
    t.Form->PlayBT->click();
    t.ExpectKeys((QList<QByteArray>{"1#e", Clock2, "ENQ", Clock1, "ENQ"}));
    EXPECT_FALSE(messageShown);
    EXPECT_TRUE(t.Boxes.Requests().isEmpty());
    t.ExpectButtonsBack();
    EXPECT_EQ(t.Emu.state().errorMode, 1);
}

// The device refuses Clock1 once. After the failed ENQ the playback sends "#s" and asks. Yes sends
// Clock1 again, which now passes; No goes on with Clock2; Cancel ends the run, so neither Clock2
// nor the closing message step is reached.
TEST_P(SequenceListPlayback, AFailedOperationAsksWhetherToRepeatIt)
{
    struct Case {
        TMessageButton answer;
        QList<QByteArray> keys;
        bool messageShown;
    };
    const Case cases[] = {
        {TMessageButton::Yes, {"1#e", Clock1, "ENQ", "#s", Clock1, "ENQ", Clock2, "ENQ"}, true},
        {TMessageButton::No, {"1#e", Clock1, "ENQ", "#s", Clock2, "ENQ"}, true},
        {TMessageButton::Cancel, {"1#e", Clock1, "ENQ", "#s"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Emulator, link and window are new for each answer, so neither the transcript nor a fault
        // carries over from one case to the next.
        TListOnEmulator t(GetParam());
        ASSERT_TRUE(t.On.Connected);
        WriteOperations(t.Folder.filePath("a.opr"), {Clock1, Clock2});
        t.SetSteps({Step(TStrObject::OperationsFile, "a.opr"), Step(TStrObject::Message, "Koniec")});
        t.Emu.addFault(EmulatorFault::deviceError(Clock1, 5, 1));
        t.Boxes.Answer(c.answer);
        bool shown = false;
        console::TMsgDlg *dialog = t.Form->MessageDialog();
        // The closing message is watched for in the two cases that reach it, where playback would
        // otherwise wait for a confirmation that does not come.
        if (c.messageShown)
            WhenShown(dialog, [&] {
                shown = true;
                Confirm(dialog);
            });
        t.Form->PlayBT->click();
        t.ExpectKeys(c.keys);
        EXPECT_EQ(shown, c.messageShown);
        // Fatal on a wrong count, because the next line indexes the list. The count also shows
        // that the repeated Clock1 raised no second question.
        ASSERT_EQ(t.Boxes.Requests().size(), 1);
        const console::TMessageRequest &question = t.Boxes.Requests()[0];
        EXPECT_EQ(question.Caption, "Pytanie");
        // The text between the fixed start and the closing question is left unchecked; it is
        // printed if the start does not match.
        EXPECT_TRUE(question.Text.startsWith("Ostatni błąd")) << question.Text.toStdString();
        EXPECT_TRUE(question.Text.endsWith("\n\nCzy powtórzyć komunikację ?"));
        EXPECT_EQ(question.Buttons,
                  (QList<TMessageButton>{TMessageButton::Yes, TMessageButton::No, TMessageButton::Cancel}));
        t.ExpectButtonsBack();
    }
}

// Scripted answers that run an action before each answer.
class TBoxesWithAction : public console::TScriptedMessageBoxes {
public:
    // Stays set after use, so it runs before every question and not just the first. An empty
    // function is skipped.
    std::function<void()> Before;
    TMessageButton Show(const console::TMessageRequest &Request) override
    {
        if (Before)
            Before();
        // The base class still records the request and takes the next scripted answer, so
        // Requests() works as usual.
        return TScriptedMessageBoxes::Show(Request);
    }
};

TEST_P(SequenceListPlayback, ARepeatStepAsksAfterItsFile)
{
    TListOnEmulator t(GetParam());
    ASSERT_TRUE(t.On.Connected);
    // Built after the boxes inside t, this object receives the questions from here on, which is
    // why the answers and the count below are read from it and not from t.Boxes.
    TBoxesWithAction boxes;
    const QString file = t.Folder.filePath("a.opr");
    WriteOperations(file, {Clock1});
    t.SetSteps({Step(TStrObject::OperationsFile, "a.opr", true)});
    // The second round loads the file afresh.
    boxes.Before = [&] { WriteOperations(file, {Clock2}); };
    // Round one sends Clock1. Before the Yes the file is rewritten, so round two sends Clock2; the
    // No then ends the step. "1#e" appears once, as it belongs to the playback and not to the
    // round.
    boxes.Answer(TMessageButton::Yes);
    boxes.Answer(TMessageButton::No);
    t.Form->PlayBT->click();
    t.ExpectKeys((QList<QByteArray>{"1#e", Clock1, "ENQ", Clock2, "ENQ"}));
    ASSERT_EQ(boxes.Requests().size(), 2);
    for (const console::TMessageRequest &r : boxes.Requests()) {
        EXPECT_EQ(r.Text, "Czy powtórzyć komunikację ?");
        // Two buttons, unlike the question after a failed operation, which also offers Cancel.
        EXPECT_EQ(r.Buttons, (QList<TMessageButton>{TMessageButton::Yes, TMessageButton::No}));
    }
}

TEST_P(SequenceListPlayback, AMessageStepWaitsForTheDialogOrStop)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "confirmed");
        TListOnEmulator t(GetParam());
        ASSERT_TRUE(t.On.Connected);
        WriteOperations(t.Folder.filePath("a.opr"), {Clock1});
        t.SetSteps({Step(TStrObject::Message, "Włóż papier"), Step(TStrObject::OperationsFile, "a.opr")});
        console::TMsgDlg *dialog = t.Form->MessageDialog();
        bool waited = false;
        // The lambda runs inside the playback's wait for the dialog, so it sees the state in the
        // middle of a run.
        WhenShown(dialog, [&] {
            // Nothing of the next step has gone out while the technician reads the message.
            // The playback holds the link: a device operation started meanwhile is refused.
            const console::TBusyGuard other(console::TBusyGuard::Automatic);
            // The guard converts to false when the link is already held, so !other means that a
            // foreign operation was refused. The result is kept in a flag and checked after the
            // click has returned.
            waited = !other && t.Form->Playing() && !t.Emu.requestKeys().contains(Clock1) &&
                     !t.Form->PlayBT->isEnabled() && t.Form->StopBT->isEnabled() &&
                     dialog->Label1->text() == "Włóż papier";
            // The answer comes 100 ms later, when the outer lambda has returned and its guard is
            // gone. The inner lambda may hold references because they name locals of the test,
            // which is still inside the Play click; a local of the outer lambda would be dangling
            // by then.
            QTimer::singleShot(100, [&] {
                if (stop)
                    t.Form->StopBT->click();
                else
                    Confirm(dialog);
            });
        });
        t.Form->PlayBT->click();
        EXPECT_TRUE(waited);
        EXPECT_FALSE(dialog->isVisible());
        // "1#e" had gone out before the message was shown, so it is there after a stop too. The
        // packet of the step behind the message is not.
        t.ExpectKeys(stop ? QList<QByteArray>({"1#e"}) : QList<QByteArray>({"1#e", Clock1, "ENQ"}));
        t.ExpectButtonsBack();
    }
}

TEST_P(SequenceListPlayback, ClosingDuringAMessageStopsAndFreesTheWindowAfterwards)
{
    TListOnEmulator t(GetParam());
    ASSERT_TRUE(t.On.Connected);
    WriteOperations(t.Folder.filePath("a.opr"), {Clock1});
    t.SetSteps({Step(TStrObject::Message, "Czekaj"), Step(TStrObject::OperationsFile, "a.opr")});
    // Marks the list as saved, so that closing does not stop at the question whether to save.
    t.Form->Saved = true;
    console::TMsgDlg *dialog = t.Form->MessageDialog();
    // The window is closed from inside its own playback. Deleting it at once would pull the object
    // from under the running Play handler.
    WhenShown(dialog, [&] { t.Form->close(); });
    t.Form->PlayBT->click();
    // The handler has returned on a window that still exists; it goes from the event loop.
    ASSERT_FALSE(t.Form.isNull());
    EXPECT_FALSE(t.Form->Playing());
    t.ExpectKeys(QList<QByteArray>{"1#e"});
    // Lets the event loop run until the deferred deletion has happened, and fails if the window is
    // still there after the macro's time limit.
    QTRY_VERIFY(t.Form.isNull());
}

// Over TCP the link waits for an answer in a loop of its own, where a close can arrive; the window must
// outlive the playback that runs it.
TEST(SequenceListPlaybackOverTcp, ClosingWhileTheLinkWaitsStopsAfterTheFile)
{
    TListOnEmulator t(true);
    ASSERT_TRUE(t.On.Connected);
    WriteOperations(t.Folder.filePath("a.opr"), {Clock1});
    WriteOperations(t.Folder.filePath("b.opr"), {Clock2});
    t.SetSteps({Step(TStrObject::OperationsFile, "a.opr"), Step(TStrObject::OperationsFile, "b.opr")});
    t.Form->Saved = true;
    // The first ENQ is answered 400 ms late, and the close is timed at 100 ms, well inside that
    // wait. Changing one of the two times means checking the other.
    t.Emu.addFault(EmulatorFault::late("ENQ", 400, 1));
    // The form is the timer's context object, so the call is dropped if the window is gone before
    // it fires.
    QTimer::singleShot(100, t.Form, [&] { t.Form->close(); });
    t.Form->PlayBT->click();
    ASSERT_FALSE(t.Form.isNull());
    // The close takes effect at once for the user, while the object lives on. a.opr is finished
    // with its ENQ; b.opr is not begun, so Clock2 is missing from the keys.
    EXPECT_FALSE(t.Form->isVisible());
    t.ExpectKeys(QList<QByteArray>{"1#e", Clock1, "ENQ"});
    QTRY_VERIFY(t.Form.isNull());
}

// A receipt generator that records what the list window does with it.
class TStandInGenerator : public QMdiSubWindow,
                          public console::TDocumentEditor,
                          public console::IReceiptGeneratorRun {
public:
    // Last follows the newest instance and turns null when that window is deleted, which is how
    // the test sees that it was freed.
    TStandInGenerator(QWidget *Parent, TQX210 *Link) : QMdiSubWindow(Parent), FLink(Link) { Last = this; }
    // The same number under which the test registers the factory below.
    int DocumentType() const override { return 4; }
    QMdiSubWindow *Window() override { return this; }
    void LoadFromFile(const QString &FileName) override { Loaded << FileName; }
    QString ChooseFileName(bool) override { return {}; }
    void SaveToFile(const QString &) override {}
    // Fails the test if playback takes the editor's ordinary printing path.
    void SendToPrinter() override { ADD_FAILURE() << "the run goes through RunOnce"; }
    void CheckDatabase() override {}
    void RunOnce() override
    {
        // Noted during the run, because the window no longer exists when the test can look at it.
        VisibleWhileRunning = isVisible();
        // Sent straight over the link, without a status query. That is why the generator's packet
        // has no ENQ behind it in the expected keys.
        FLink->SendSequence(Framed(ClockGenerator));
    }

    // Static, since the list window creates and destroys the generator itself and the test holds
    // no object to ask. Values outlast a test, so the test clears Loaded before it plays.
    static inline QPointer<TStandInGenerator> Last;
    static inline QStringList Loaded;
    static inline bool VisibleWhileRunning = false;

private:
    TQX210 *FLink;
};

console::TDocumentEditor *MakeStandInGenerator(QWidget *Parent, TQX210 *Link)
{
    return new TStandInGenerator(Parent, Link);
}

TEST_P(SequenceListPlayback, AGeneratorStepRunsItsWindowAndClosesIt)
{
    TListOnEmulator t(GetParam());
    ASSERT_TRUE(t.On.Connected);
    QMdiArea area;
    // The list window is placed in an MDI area, where the generator's own subwindow can be shown
    // during the run.
    area.addSubWindow(t.Form);
    area.show();
    console::RegisterDocumentEditor(4, &MakeStandInGenerator);
    // The registration is global. The guard removes it even when an ASSERT leaves the test early,
    // so that the test for a missing generator finds none.
    const auto unregister = qScopeGuard([] { console::RegisterDocumentEditor(4, nullptr); });
    TStandInGenerator::Loaded.clear();
    WriteOperations(t.Folder.filePath("a.opr"), {Clock1});
    t.SetSteps({Step(TStrObject::GeneratorFile, "gen/las.pgr"), Step(TStrObject::OperationsFile, "a.opr")});
    t.Form->PlayBT->click();
    EXPECT_EQ(TStandInGenerator::Loaded, QStringList{t.Folder.filePath("gen/las.pgr")});
    EXPECT_TRUE(TStandInGenerator::VisibleWhileRunning);
    EXPECT_TRUE(TStandInGenerator::Last.isNull()) << "closed and freed after its run";
    t.ExpectKeys((QList<QByteArray>{"1#e", ClockGenerator, Clock1, "ENQ"}));
    EXPECT_TRUE(t.Boxes.Requests().isEmpty());
    // Takes the list window out of the area, which is destroyed before t, so that deleting it
    // stays with t.
    area.removeSubWindow(t.Form);
}

// Without a registered generator the run ends at that step: a.opr behind it is not played, and one
// message tells why. "1#e" has already gone out by then.
TEST_P(SequenceListPlayback, AGeneratorStepWithoutAGeneratorEndsWithAMessage)
{
    TListOnEmulator t(GetParam());
    ASSERT_TRUE(t.On.Connected);
    WriteOperations(t.Folder.filePath("a.opr"), {Clock1});
    t.SetSteps({Step(TStrObject::GeneratorFile, "las.pgr"), Step(TStrObject::OperationsFile, "a.opr")});
    t.Form->PlayBT->click();
    t.ExpectKeys(QList<QByteArray>{"1#e"});
    ASSERT_EQ(t.Boxes.Requests().size(), 1);
    EXPECT_EQ(t.Boxes.Requests()[0].Text, "Generator paragonów nie jest dostępny.");
    t.ExpectButtonsBack();
}

TEST_P(SequenceListPlayback, ADamagedOperationsFileSendsNothing)
{
    TListOnEmulator t(GetParam());
    ASSERT_TRUE(t.On.Connected);
    const QString file = t.Folder.filePath("a.opr");
    WriteOperations(file, {Clock1, Clock2});
    QFile f(file);
    // Cuts three bytes off the end, which damages the last record while Clock1 before it stays
    // whole. That Clock1 is not sent either shows that the file is read to its end before its
    // first packet goes out.
    ASSERT_TRUE(f.resize(f.size() - 3));
    t.SetSteps({Step(TStrObject::OperationsFile, "a.opr")});
    t.Form->PlayBT->click();
    t.ExpectKeys(QList<QByteArray>{"1#e"});
    ASSERT_EQ(t.Boxes.Requests().size(), 1);
    EXPECT_EQ(t.Boxes.Requests()[0].Text, "Plik operacji \"" + file + "\" jest uszkodzony.");
    t.ExpectButtonsBack();
}

INSTANTIATE_TEST_SUITE_P(TcpAndPty, SequenceListPlayback, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

TEST(SequenceListForm, EditingNeedsAListFile)
{
    console::TScriptedMessageBoxes boxes;
    // Editing needs no printer, so the form gets no link.
    TSequetionForm form(nullptr, nullptr);
    form.AllowEditChb->click();
    EXPECT_FALSE(form.AllowEditChb->isChecked());
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Caption, "Błąd");
    EXPECT_EQ(boxes.Requests()[0].Text, "Brak pliku");
    EXPECT_FALSE(form.AddBT->isEnabled());

    // The name alone satisfies the check; the test does not create this file.
    form.FileName = QStringLiteral("/tmp/lista.lpr");
    form.AllowEditChb->click();
    EXPECT_TRUE(form.AllowEditChb->isChecked());
    EXPECT_TRUE(form.AddBT->isEnabled() && form.InsertBT->isEnabled() && form.ChangeBT->isEnabled());
    form.AllowEditChb->click();
    EXPECT_FALSE(form.AddBT->isEnabled() || form.InsertBT->isEnabled() || form.ChangeBT->isEnabled());
    // Still the one message from the first click, so neither switching editing on with a name nor
    // switching it off asked anything.
    EXPECT_EQ(boxes.Requests().size(), 1);
}

TEST(SequenceListForm, AddingInsertingAndDeletingSteps)
{
    console::TScriptedMessageBoxes boxes;
    console::TScriptedFileChooser files;
    QTemporaryDir dir;
    TSequetionForm form(nullptr, nullptr);
    form.show();
    // Answers are queued before the click that opens the chooser, because the click returns after
    // the answer has been used.
    files.Answer(dir.filePath("lista.lpr"));
    form.NewBT->click();
    ASSERT_EQ(form.FileName, dir.filePath("lista.lpr"));
    form.AllowEditChb->click();

    form.MsgMM->setPlainText("pierwszy");
    form.AddBT->click();
    form.MsgMM->setPlainText("drugi");
    form.AddBT->click();
    // "Wstaw" on the second row: the new step comes before it.
    form.SequencesSG->setCurrentCell(2, 0);
    form.MsgMM->setPlainText("wstawiony");
    form.InsertBT->click();
    // An operations file is kept relative to the list's folder, with the repeat box, which is cleared.
    form.TypeCB->setCurrentIndex(1);
    form.RepeatChb->setChecked(true);
    files.Answer(dir.filePath("sub/a.opr"));
    form.AddBT->click();
    EXPECT_FALSE(form.RepeatChb->isChecked());
    // A cancelled dialog adds nothing.
    form.TypeCB->setCurrentIndex(2);
    form.AddBT->click();

    ASSERT_EQ(form.Seq.size(), 4u);
    EXPECT_EQ(form.Seq[0].Data, "pierwszy");
    EXPECT_EQ(form.Seq[1].Data, "wstawiony");
    EXPECT_EQ(form.Seq[2].Data, "drugi");
    EXPECT_EQ(form.Seq[3].Kind, TStrObject::OperationsFile);
    EXPECT_EQ(form.Seq[3].Data, "sub/a.opr");
    EXPECT_TRUE(form.Seq[3].Repeat);
    // Cell takes the column first and the row second, the other way round from setCurrentCell.
    // This is column 1 of row 2, the row of Seq[1].
    EXPECT_EQ(form.SequencesSG->Cell(1, 2), "wstawiony");
    EXPECT_EQ(form.StepPath(form.Seq[3].Data), dir.filePath("sub/a.opr"));
    EXPECT_EQ(files.Requests().last().Title, "Pliki generatora");
    // A list written on Windows names its folders with "\\".
    EXPECT_EQ(form.StepPath("sub\\a.opr"), dir.filePath("sub/a.opr"));

    // "Zamień" gives a message step the memo's text and leaves the saved flag alone.
    form.Saved = true;
    // Row 3 is Seq[2], the step "drugi".
    form.SequencesSG->setCurrentCell(3, 0);
    form.MsgMM->setPlainText("zmieniony");
    form.ChangeBT->click();
    EXPECT_EQ(form.Seq[2].Data, "zmieniony");
    EXPECT_TRUE(form.Saved);

    form.Saved = true;
    form.SequencesSG->setCurrentCell(1, 0);
    // Row 1 is "pierwszy", so "wstawiony" moves up to index 0. Unlike the change above, deleting
    // clears the saved flag, and it asks no question.
    QTest::keyClick(form.SequencesSG, Qt::Key_Delete);
    EXPECT_EQ(form.Seq.size(), 3u);
    EXPECT_EQ(form.Seq[0].Data, "wstawiony");
    EXPECT_FALSE(form.Saved);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(SequenceListForm, DetailsEditAnOperationsFileInPlace)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Anuluj");
        console::TScriptedMessageBoxes boxes;
        QTemporaryDir dir;
        WriteOperations(dir.filePath("a.opr"), {Clock1, Clock2});
        TSequetionForm form(nullptr, nullptr);
        form.FileName = dir.filePath("lista.lpr");
        form.Seq = {Step(TStrObject::Message, "Włóż papier"), Step(TStrObject::OperationsFile, "a.opr")};
        form.RefreshGrid();
        form.SequencesSG->setCurrentCell(1, 0);
        form.SeqDetailsBt->click();
        EXPECT_EQ(form.MsgMM->toPlainText(), "Włóż papier");

        size_t shown = 0;
        // Set up before the click, which does not return until the modal editor has closed. The
        // size is noted before the erase, so it shows what the editor had loaded.
        OnModal("SequencesForm", {[&](QWidget *w) {
                    auto *editor = static_cast<console::TSequencesForm *>(w);
                    shown = editor->Sequences.size();
                    editor->Sequences.erase(editor->Sequences.begin());
                    Click(w, ok ? "OKBT" : "CancelBT");
                }});
        form.SequencesSG->setCurrentCell(2, 0);
        form.SeqDetailsBt->click();
        EXPECT_EQ(shown, 2u);
        TSequences back;
        ASSERT_TRUE(LoadSequences(back, dir.filePath("a.opr")));
        // With OK the file holds the one remaining packet, Clock2; with Cancel the erase is
        // dropped and both are still there, Clock1 first.
        ASSERT_EQ(back.size(), ok ? 1u : 2u);
        EXPECT_EQ(back[0].Sequence, Framed(ok ? Clock2 : Clock1));
        EXPECT_TRUE(boxes.Requests().isEmpty());
    }
}

TEST(SequenceListForm, ClosingAnUnsavedListAsksToSave)
{
    struct Case {
        bool withFile;
        TMessageButton answer;
        int questions;
        bool written;
    };
    // The third case has steps but no file name: the window closes without a question, its queued
    // answer stays unused and nothing is written.
    for (const Case &c : {Case{true, TMessageButton::Yes, 1, true}, Case{true, TMessageButton::No, 1, false},
                          Case{false, TMessageButton::Yes, 0, false}}) {
        SCOPED_TRACE(c.questions * 10 + static_cast<int>(c.answer));
        console::TScriptedMessageBoxes boxes;
        QTemporaryDir dir;
        QPointer<TSequetionForm> form = new TSequetionForm(nullptr, nullptr);
        form->show();
        if (c.withFile)
            form->FileName = dir.filePath("lista.lpr");
        // The step goes straight into the list and Saved is not set, so the list counts as
        // unsaved.
        AddMessage(form->Seq, "krok", -1);
        boxes.Answer(c.answer);
        EXPECT_TRUE(form->close());
        ASSERT_EQ(boxes.Requests().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes.Requests()[0].Caption, "Pytanie");
            EXPECT_EQ(boxes.Requests()[0].Text, "Czy zapisac zmiany?");
        }
        EXPECT_EQ(QFile::exists(dir.filePath("lista.lpr")), c.written);
        if (c.written) {
            TSeq back;
            LoadFromFile(back, dir.filePath("lista.lpr"));
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(back[0].Data, "krok");
        }
        QTRY_VERIFY(form.isNull());
    }
}

TEST(SequenceListForm, AListThatCannotBeSavedKeepsItsWindow)
{
    console::TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    TSequetionForm form(nullptr, nullptr);
    form.show();
    // The folder "brak" does not exist, so saving fails. Two boxes result: the question, then the
    // error.
    form.FileName = dir.filePath("brak/lista.lpr");
    AddMessage(form.Seq, "krok", -1);
    boxes.Answer(TMessageButton::Yes);
    // A window that closes deletes itself, so this form can stand on the stack only because the
    // close is refused.
    EXPECT_FALSE(form.close());
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[1].Kind, console::TMessageKind::Error);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Seq.size(), 1u);
}

TEST(SequenceListForm, ASavedListClosesWithoutAQuestion)
{
    console::TScriptedMessageBoxes boxes;
    console::TScriptedFileChooser files;
    QTemporaryDir dir;
    TSeq list;
    AddMessage(list, "krok", -1);
    SaveToFile(list, dir.filePath("lista.lpr"));
    QPointer<TSequetionForm> form = new TSequetionForm(nullptr, nullptr);
    form->show();
    files.Answer(dir.filePath("lista.lpr"));
    // Loading leaves the list marked as saved; without that, the close below would ask.
    form->LoadOperationsBT->click();
    ASSERT_EQ(form->Seq.size(), 1u);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.Requests().isEmpty());
    QTRY_VERIFY(form.isNull());
}

TEST(SequenceListForm, OpensInTheMainWindowsArea)
{
    QMdiArea area;
    // The area owns the form and deletes it, so the test does not.
    TSequetionForm *form = CreateSequenceListForm(&area, nullptr);
    EXPECT_EQ(form->mdiArea(), &area);
    EXPECT_EQ(form->windowTitle(), "Sekwencje");
    EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
}

// Renders the window to a file to be looked at. Only the saving is checked, not how the picture
// looks.
TEST(SequenceListForm, Picture)
{
    QTemporaryDir dir;
    TSequetionForm form(nullptr, nullptr);
    form.FileName = dir.filePath("lista.lpr");
    form.Seq = {Step(TStrObject::Message, "Włóż papier i potwierdź"),
                Step(TStrObject::OperationsFile, "sprzedaz.opr", true),
                Step(TStrObject::GeneratorFile, "generator/las.pgr")};
    form.RefreshGrid();
    // Needs the FileName set above; without it a message would be raised here and the box would
    // stay unchecked.
    form.AllowEditChb->click();
    form.resize(560, 420);
    form.show();
    EXPECT_TRUE(form.grab().save(testsupport::outputDir("console-documents") + "/sequence-list.png"));
}

} // namespace
