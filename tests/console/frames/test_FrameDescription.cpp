// The generic command frames over a small frame description: the form from its lines, React on changes, the
// packets from the controls' state, the state after a build, and a secret field masked in the link's views.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "FrameDescription.h"
#include "MessageBoxes.h"
#include "SeqUtils.Sequences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Builds command frames from two specifications and checks them from both ends: through the
// widgets, found by object name, and through the TFrameState behind them. A change in a widget
// runs the specification's React on the state, and what React sets shows in the widgets again;
// Build turns the state into packet bytes. SpecCoreOf leads to a frame's state, and SetState
// writes a state back to the controls. The specifications are shared constants, so whatever
// changes lives in a frame or a state that the test made for itself.
const FrameSpec TTestFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTestFrame";
    s.Title = QStringLiteral("Próba");
    s.Flags = 1;
    // The first string is the key in the state and the widget's object name. The caption label of
    // an edit is found under the same name with Label added, as NameLabel below.
    s.Form = {Combo("Kind", "Rodzaj", {"A", "B"}), Edit("Name", "Nazwa", "Łąka"), CheckBox("Use", "Użyj"),
              Edit("Pin", "PIN", "1234"),          Memo("Lines", "Linie"),        Label("Caption", "")};
    s.Ints = {{"Line", 5}};
    // The second argument is ignored: both results are worked out afresh from the state, so the
    // outcome is the same whichever control changed, and for the initial state too.
    s.React = [](TFrameState &S, const QString &) {
        S.Enable("Name", S.Index("Kind") == 1);
        S["Caption"].Caption = S.Checked("Use") ? "tak" : "nie";
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // The post-increment puts the old number in the packet and leaves the next one in the
        // state: the first build sends 5 and keeps 6.
        w.Param(S.Ints["Line"]++)
            .Param(S.Index("Kind"))
            .Command("$t")
            .Text(S.Text("Name"))
            .RawText(S.Text("Pin"));
        // A memo line becomes one text parameter. An empty memo adds none, and the packet then
        // ends with the PIN.
        for (const QByteArray &line : S["Lines"].Lines)
            w.Text(line);
        return TPackets{w.Packet()};
    };
    // The first CR ends Name, so the PIN starts one byte after it: in the packet expected below
    // the CR is byte 9 and the field covers bytes 10 to 13. This holds as long as Build writes
    // Name just before Pin and the PIN has four characters.
    s.Secrets = [](const QByteArray &Packet) {
        const qsizetype cr = Packet.indexOf('\r');
        return QList<TSecretField>{{cr + 1, 4}};
    };
    return s;
}();

TEST(FrameSpec, FormReactAndBuild)
{
    // React has already run on the state returned here, without any widget: Kind stands at index
    // 0, which disables Name.
    TFrameState initial = InitialState(TTestFrameSpec);
    EXPECT_FALSE(initial.Enabled("Name"));
    EXPECT_EQ(initial["Caption"].Caption, "nie");
    // Name is sent although it is disabled, since Build does not look at Enabled. The text goes
    // out in Windows-1250, where the first two letters are A3 B9.
    EXPECT_EQ(BuildPackets(TTestFrameSpec, initial, {}), TPackets{"5;0$t\xa3\xb9ka\r1234\r"});

    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TTestFrameSpec, nullptr));
    EXPECT_EQ(frame->Title->text(), "Próba");
    EXPECT_EQ(frame->Flags, 1);
    auto *kind = frame->findChild<QComboBox *>("Kind");
    auto *name = frame->findChild<QLineEdit *>("Name");
    ASSERT_TRUE(kind && name);
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(frame->findChild<QLabel *>("NameLabel")->isEnabled());
    kind->setCurrentIndex(1);
    EXPECT_TRUE(name->isEnabled());
    frame->findChild<QCheckBox *>("Use")->setChecked(true);
    EXPECT_EQ(frame->findChild<QLabel *>("Caption")->text(), "tak");
    // The final newline only ends the line "y", so the packet below has no empty third parameter.
    frame->findChild<QPlainTextEdit *>("Lines")->setPlainText("x\ny\n");

    TSpecFrameCore *core = SpecCoreOf(frame.get());
    ASSERT_TRUE(core);
    EXPECT_EQ(core->RunBuild(TTestFrameSpec.Build), TPackets{"5;1$t\xa3\xb9ka\r1234\rx\ry\r"});
    EXPECT_EQ(core->State().Ints["Line"], 6) << "the state after the build is kept";
}

TEST(FrameSpec, SecretsMaskedInTheSentViewNotOnTheWire)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    // The handler does nothing; the test needs the request in the transcript, not an answer.
    emu.addCommand(EmulatorCommand::onFrame("$t", [](EmulatorExchange &) {}));
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);
    QPlainTextEdit sent;
    // The view has to be attached before Execute, or it would miss the packet that is checked
    // below.
    on.Link->SentView = &sent;
    on.Link->SetCharacterSet(0);
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TTestFrameSpec, nullptr));
    frame->SetCommunicationObject(on.Link.get());
    frame->Execute();
    // The request may still be on its way when Execute returns, so the test waits for it and then
    // for quiet before it reads the transcript.
    ASSERT_TRUE(emu.waitForRequests(1));
    emu.waitForIdle();
    const auto transcript = emu.transcript();
    ASSERT_EQ(transcript.size(), 1);
    EXPECT_TRUE(transcript[0].request.data.contains("\r1234\r"));
    EXPECT_FALSE(sent.toPlainText().contains("1234")) << sent.toPlainText().toStdString();
    EXPECT_TRUE(sent.toPlainText().contains("****")) << "the field stands masked in its place";
}

// A grid whose second column a check box hides, two buttons side by side, and the grid taking the free
// height.
const FrameSpec TGridFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TGridTestFrame";
    s.Form = {CheckBox("Hide", "Ukryj"), Grid("Cells", 3, 5, 0, 1, {"A", "B", "C"}), Button("One", "Jeden"),
              Beside(Button("Two", "Dwa")), Beside(CheckBox("Three", "Trzy"))};
    s.Stretch = "Cells";
    s.React = [](TFrameState &S, const QString &) {
        // The Items of a grid carry the column widths as text, and -1 hides a column. The whole
        // list is set on every run, so clearing Hide brings the width 40 back.
        S["Cells"].Items = {"40", S.Checked("Hide") ? "-1" : "40", "40"};
    };
    return s;
}();

TEST(FrameSpec, ReplayedComboRunsReact)
{
    std::unique_ptr<TBasicFrame> recorded(CreateSpecFrame(TTestFrameSpec, nullptr));
    recorded->findChild<QComboBox *>("Kind")->setCurrentIndex(1);
    TSequence step;
    CaptureSheet(step, recorded.get());

    std::unique_ptr<TBasicFrame> replayed(CreateSpecFrame(TTestFrameSpec, nullptr));
    // Without this starting point the last check would prove nothing: Name has to be disabled
    // until the replay selects index 1.
    ASSERT_FALSE(replayed->findChild<QLineEdit *>("Name")->isEnabled());
    ApplyToSheet(step, replayed.get());
    EXPECT_EQ(replayed->findChild<QComboBox *>("Kind")->currentIndex(), 1);
    EXPECT_TRUE(replayed->findChild<QLineEdit *>("Name")->isEnabled()) << "the code-set index ran React";
}

TEST(FrameSpec, MemoLines)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TTestFrameSpec, nullptr));
    auto *memo = frame->findChild<QPlainTextEdit *>("Lines");
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    // A final newline ends the last line and does not start another: "x\n\ny\n" gives three lines,
    // a lone newline gives one empty line, and an empty text gives none.
    for (const auto &[text, lines] : std::initializer_list<std::pair<QString, QList<QByteArray>>>{
             {"", {}}, {"x", {"x"}}, {"x\n\ny\n", {"x", "", "y"}}, {"\n", {""}}, {"Łąka", {"\xa3\xb9ka"}}}) {
        memo->setPlainText(text);
        EXPECT_EQ(core->State()["Lines"].Lines, lines) << text.toStdString();
    }
    // The other direction: the lines are joined by newlines with none after the last.
    TFrameState s = core->State();
    s["Lines"].Lines = {"a", "", "b"};
    core->SetState(s);
    EXPECT_EQ(memo->toPlainText(), "a\n\nb");
}

// A memo that grows at its end gets only its new lines on each show (counted in characters); a change
// anywhere else, or typed into the memo, sets it whole; what it shows always reads back as the lines.
TEST(FrameSpec, AGrowingMemoIsAppendedTo)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TTestFrameSpec, nullptr));
    auto *memo = frame->findChild<QPlainTextEdit *>("Lines");
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    TFrameState s = core->State();
    // Returns what one SetState cost. MemoCharactersShown is a running count, so the difference
    // around the call is taken, and the lines are read back each time to show that the cheap path
    // leaves the same content.
    const auto show = [&](const QList<QByteArray> &Lines) {
        s["Lines"].Lines = Lines;
        const qint64 before = MemoCharactersShown();
        core->SetState(s);
        EXPECT_EQ(core->State()["Lines"].Lines, Lines);
        return MemoCharactersShown() - before;
    };
    QList<QByteArray> lines;
    EXPECT_EQ(show(lines), 0);
    lines = {"abc"};
    EXPECT_EQ(show(lines), 3);
    for (int i = 0; i < 500; ++i) {
        lines.append("line " + QByteArray::number(i));
        lines.append("x");
        EXPECT_EQ(show(lines), 1 + lines[lines.size() - 2].size() + 2) << i;
    }
    EXPECT_EQ(show(lines), 0) << "unchanged";
    const qint64 whole = memo->toPlainText().size();
    lines[3] = "changed";
    EXPECT_EQ(show(lines), whole - 6 + 7) << "an earlier line changed: set whole";
    // As a final newline only ends its line, an empty last line needs one newline more to read
    // back. The line added after it costs far more than its own 20 characters, because the memo is
    // set whole.
    lines.append("");
    EXPECT_GT(show(lines), 0);
    lines.append("after the empty line");
    EXPECT_GT(show(lines), 100) << "an empty last line is set whole";
    {
        // Without the frame's React, which would show the typed text again at once.
        const QSignalBlocker quiet(memo);
        memo->setPlainText("typed");
    }
    lines = {"typed", "more"};
    // "typed", a newline and "more" make 10 characters; a mere append would have cost 5.
    EXPECT_EQ(show(lines), 10) << "typed into: set whole";

    // A log written line by line costs its lines.
    const qint64 before = MemoCharactersShown();
    // Written straight to the widget, past SetState: a newline and "ab" cost 3 characters a call.
    // The state still sees them, 2 lines from before and 100 new ones.
    for (int i = 0; i < 100; ++i)
        AppendMemoLines(memo, {"ab"});
    EXPECT_EQ(MemoCharactersShown() - before, 100 * 3);
    EXPECT_EQ(core->State()["Lines"].Lines.size(), 102);
}

TEST(FrameSpec, GridColumnsHideAndShow)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TGridFrameSpec, nullptr));
    auto *grid = frame->findChild<TStringGrid *>("Cells");
    auto *hide = frame->findChild<QCheckBox *>("Hide");
    ASSERT_TRUE(grid && hide);
    EXPECT_EQ(grid->Cell(1, 0), "B");
    QAbstractItemDelegate *cells = grid->itemDelegate();
    // The model's index takes the row first, while Cell takes the column first: this is column 1
    // of the header row, and a null editor means that the cell cannot be edited.
    EXPECT_EQ(cells->createEditor(grid->viewport(), {}, grid->model()->index(0, 1)), nullptr)
        << "the header row is fixed";
    // The editor is a child of the viewport, yet the pointer may own it: it is deleted before the
    // frame, and a deleted child leaves its parent's list.
    std::unique_ptr<QWidget> editor(cells->createEditor(grid->viewport(), {}, grid->model()->index(1, 1)));
    EXPECT_NE(editor, nullptr);
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(1), 40);
    hide->setChecked(true);
    EXPECT_TRUE(grid->isColumnHidden(1));
    EXPECT_EQ(SpecCoreOf(frame.get())->State()["Cells"].Items, QStringList({"40", "-1", "40"}));
    hide->setChecked(false);
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_EQ(grid->columnWidth(1), 40);
}

TEST(FrameSpec, ControlsBesideAndTheStretchedGrid)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TGridFrameSpec, nullptr));
    frame->resize(443, 600);
    // Positions and isVisible hold only for a shown window, so the frame is sized and shown before
    // anything is measured.
    frame->show();
    auto *one = frame->findChild<QPushButton *>("One");
    auto *two = frame->findChild<QPushButton *>("Two");
    auto *three = frame->findChild<QCheckBox *>("Three");
    ASSERT_TRUE(one && two && three);
    for (QWidget *w :
         {static_cast<QWidget *>(one), static_cast<QWidget *>(two), static_cast<QWidget *>(three)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(one->y(), two->y());
    EXPECT_LT(one->x(), two->x());
    EXPECT_LT(two->x(), three->x());
    const TFrameState s = SpecCoreOf(frame.get())->State();
    EXPECT_TRUE(s["Two"].Visible);
    EXPECT_TRUE(s["Three"].Visible);
    // The tick runs React and writes the state back to the controls, including those that Beside
    // moved into another control's row.
    frame->findChild<QCheckBox *>("Hide")->setChecked(true);
    EXPECT_TRUE(three->isVisible()) << "writing the state back keeps the moved controls shown";
    EXPECT_GT(frame->findChild<TStringGrid *>("Cells")->height(), 300) << "the grid takes the free height";
}

TEST(FrameSpec, FitGridColumns)
{
    TControlState grid;
    // The outer list holds rows and the inner ones columns, so the last column has "PTU" as its
    // widest text.
    grid.Cells = {{"Nazwa", ToBytes("Ilość"), "PTU"}, {ToBytes("Długa nazwa towaru"), "1", ""}};
    const QFontMetrics metrics(QFont("DejaVu Sans", 9));
    // The expected width is the text with a space on either side, measured with the same metrics
    // that FitGridColumns gets, so the result does not depend on the fonts installed.
    auto fit = [&](const QString &Text) { return metrics.horizontalAdvance(" " + Text + " "); };
    QList<int> widths = FitGridColumns(grid, {10, -1, 10}, metrics, 600);
    EXPECT_EQ(widths[1], -1) << "hidden stays hidden";
    EXPECT_EQ(widths[2], fit("PTU"));
    // The hidden column's -1 is subtracted as it stands, which adds one pixel: 600 - 3 + 1 leaves
    // 598 less the width of the last column.
    EXPECT_EQ(widths[0], 600 - 3 - (-1) - widths[2]) << "the first column takes the rest";
    // With 50 pixels nothing is left over for the first column, so it falls back to the width of
    // its longest text.
    widths = FitGridColumns(grid, {10, 10, 10}, metrics, 50);
    EXPECT_EQ(widths[0], fit("Długa nazwa towaru")) << "too narrow: never below its text, never hidden";
    EXPECT_EQ(widths[1], fit("Ilość"));
}

} // namespace
