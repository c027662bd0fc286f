// The pharmacy sale lines: packets of both variants, the line number and storno lines, the columns the
// box empties, the encoding of each field, "lpa" files and runs on the emulator.
#include "FileChooser.h"
#include "FramePharmacyReceiptLines.h"
#include "PharmacyTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace console;
using namespace pharmacytest;

namespace {

// Turns grid rows of the pharmacy sale frame into packets and checks numbering, storno, encoding,
// columns and files. WithLines prepares a bare state with a variant, a line number and rows placed
// below the header, and the spec's Build makes one packet per row until the first empty one,
// moving the number on in the state. Tests that need resizing, file buttons or sending use the
// real TPharmacyReceiptLinesFrame and read the result back through State.
TFrameState WithLines(int Variant, const QList<QList<QByteArray>> &Rows, const QByteArray &LineNumber = "1")
{
    TFrameState s = InitialState(TPharmacyReceiptLinesFrameSpec);
    // React is not called, so a test that needs the reaction to a variant change makes that call
    // itself.
    s["Protocol"].Index = Variant;
    s["LineNumber"].Text = LineNumber;
    for (int i = 0; i < Rows.size(); ++i)
        SetRow(s["Lines"], i + 1, Rows[i]);
    return s;
}

TEST(PharmacyReceiptLines, BuildTable)
{
    struct Case {
        const char *what;
        int variant;
        QList<QList<QByteArray>> rows;
        TPackets expected;
    };
    // The packet order differs from the grid: in the first case "Rp" from column 5 goes ahead of
    // the rate "A" from column 2, and "2,5" becomes 2.5. A storno line sends number 0 and the
    // quantity without its minus, yet uses up its own number, so A, B, C go out as 1, 0, 3. In the
    // second variant the mark changes from "$" to "^" only if a code or a description is filled.
    const Case cases[] = {
        {"an ordinary line",
         0,
         {{"Apap", "2,5", "A", "3,10", "7,75", "Rp", "1,20"}},
         {"1$aApap\r2.5\rRp\rA/3.10/7.75/1.20/"}},
        {"negative quantity: storno, number used up",
         0,
         {{"A", "1", "B", "1", "1"}, {"B", "-1", "B", "1", "1"}, {"C", "1", "B", "1", "1"}},
         {"1$aA\r1\r\rB/1/1//", "0$aB\r1\r\rB/1/1//", "3$aC\r1\r\rB/1/1//"}},
        {"-0.4 is a storno of 0.4", 0, {{"A", " -0,4 ", "B"}}, {"0$aA\r0.4\r\rB////"}},
        {"a quantity that is no number is an ordinary line, as typed",
         0,
         {{"A", "dwa", "B"}},
         {"1$aA\rdwa\r\rB////"}},
        {"a gap ends the lines", 0, {{"A"}, {}, {"C"}}, {"1$aA\r\r\r////"}},
        {"an empty first row sends nothing", 0, {{}, {"B"}}, {}},
        {"the first variant sends no code nor description",
         0,
         {{"A", "1", "B", "", "", "", "", "K", "D"}},
         {"1$aA\r1\r\rB////"}},
        {"code and description", 1, {{"A", "1", "B", "", "", "", "", "K", "D"}}, {"1^aA\rK\r1\r\rB////D\r"}},
        {"description without code: an empty line after the name",
         1,
         {{"A", "1", "B", "", "", "", "", "", "D"}},
         {"1^aA\r\r1\r\rB////D\r"}},
        {"code without description", 1, {{"A", "1", "B", "", "", "", "", "K"}}, {"1^aA\rK\r1\r\rB////"}},
        {"neither", 1, {{"A", "1", "B"}}, {"1$aA\r1\r\rB////"}},
    };
    // The whole table runs under each locale, as a decimal comma must become a point whatever the
    // locale's own separator is.
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        for (const Case &c : cases)
            EXPECT_EQ(BuildPackets(TPharmacyReceiptLinesFrameSpec, WithLines(c.variant, c.rows), {}),
                      c.expected)
                << c.what << " under " << locale.name().toStdString();
    }
}

TEST(PharmacyReceiptLines, LineNumberMovesOnAndTheSetterIgnoresItsOwnValue)
{
    TFrameState s = WithLines(0, {{"A"}, {"B"}, {"C"}}, "4");
    // Build is called on the spec itself because it writes to the state, and the state is examined
    // afterwards.
    const TPackets packets = TPharmacyReceiptLinesFrameSpec.Build(s, {});
    ASSERT_EQ(packets.size(), 3);
    EXPECT_TRUE(packets[0].startsWith("4$a"));
    EXPECT_TRUE(packets[1].startsWith("5$a"));
    EXPECT_TRUE(packets[2].startsWith("6$a"));
    EXPECT_EQ(s.Text("LineNumber"), "7");

    // An invoice or receipt start sets 1: a new value, written.
    SetPharmacyLineNumber(s, 1);
    EXPECT_EQ(s.Text("LineNumber"), "1");
    // The value the field holds changes nothing, even where the edit was typed over.
    s["LineNumber"].Text = "9";
    // The setter compares with the number it set before, not with the text in the field. The typed
    // 9 therefore survives a second request for 1.
    SetPharmacyLineNumber(s, 1);
    EXPECT_EQ(s.Text("LineNumber"), "9");

    // The number is converted strictly: "4a" is not read as 4 but raises an error as soon as there
    // is a line to send.
    TFrameState bad = WithLines(0, {{"A"}}, "4a");
    EXPECT_THROW(TPharmacyReceiptLinesFrameSpec.Build(bad, {}), EConvertError);
    TFrameState none = WithLines(0, {}, "4a");
    EXPECT_TRUE(TPharmacyReceiptLinesFrameSpec.Build(none, {}).isEmpty())
        << "no line: the number is not read";
}

TEST(PharmacyReceiptLines, ClearAfterSend)
{
    TFrameState s = WithLines(0, {{"A"}, {"B"}});
    // The rows are cleared only once the packets have been made, so both lines are still returned.
    s["ClearLinesAfterSend"].Checked = true;
    EXPECT_EQ(TPharmacyReceiptLinesFrameSpec.Build(s, {}).size(), 2);
    EXPECT_TRUE(s["Lines"].Cell(0, 1).isEmpty());
    EXPECT_EQ(s["Lines"].Cell(0, 0), "Nazwa towaru") << "the header stays";
}

TEST(PharmacyReceiptLines, EncodingOfEachField)
{
    const QByteArray L = LakaW1250, M = LakaMazovia;
    // All nine columns hold the same text, so position alone tells which are recoded. The text is
    // no number, which makes this an ordinary line that keeps number 1.
    TFrameState s = WithLines(1, {{L, L, L, L, L, L, L, L, L}});
    // Encoded: name, quantity, prescription, code, description; as typed: the tax rate; decimals go through
    // the decimal conversion only.
    EXPECT_EQ(BuildPackets(TPharmacyReceiptLinesFrameSpec, s, Context(2)),
              TPackets{"1^a" + M + "\r" + M + "\r" + M + "\r" + M + "\r" + L + "/" + L + "/" + L + "/" + L +
                       "/" + M + "\r"});
}

TEST(PharmacyReceiptLines, VariantColumnsAndWhatTheBoxEmpties)
{
    TFrameState s = WithLines(0, {{"A", "1", "B", "2", "2", "Rp", "5"}});
    // An empty name means that no control has changed: the columns are laid out and the cells
    // stay.
    TPharmacyReceiptLinesFrameSpec.React(s, "");
    EXPECT_EQ(s["Lines"].Cell(5, 1), "Rp") << "the constructor and a resize keep the cells";
    // A grid's Items hold the column widths as text, and -1 hides a column: column 7, the code, is
    // hidden in this variant.
    EXPECT_EQ(s["Lines"].Items.mid(6, 2), (QStringList{"10", "-1"}));
    s["Protocol"].Index = 1;
    // Naming Protocol as the changed control is what empties columns 5 and 6. The value in column
    // 4 stays, and the hidden column moves from 7 to 9.
    TPharmacyReceiptLinesFrameSpec.React(s, "Protocol");
    EXPECT_TRUE(s["Lines"].Cell(5, 1).isEmpty());
    EXPECT_TRUE(s["Lines"].Cell(6, 1).isEmpty());
    EXPECT_EQ(s["Lines"].Cell(4, 1), "2");
    EXPECT_EQ(s["Lines"].Cell(8, 0), W1250("Opis tow."));
    EXPECT_EQ(s["Lines"].Items.mid(8, 2), (QStringList{"10", "-1"}));
}

TEST(PharmacyReceiptLines, FrameResizeKeepsTheColumnsTheBoxEmptiesThem)
{
    TPharmacyReceiptLinesFrame frame;
    TFrameState s = frame.State();
    EXPECT_EQ(s.Text("LineNumber"), "1");
    SetRow(s["Lines"], 1, {"Apap", "1", "A", "2", "2", "Rp", "5"});
    frame.SetState(s);
    // Qt holds back the resize event of a hidden widget until it is shown, so the frame is resized
    // once before show and once after.
    frame.resize(700, 400);
    frame.show();
    frame.resize(800, 500);
    EXPECT_EQ(frame.State()["Lines"].Cell(5, 1), "Rp");
    EXPECT_EQ(frame.State()["Lines"].Cell(6, 1), "5");
    const QStringList widths = frame.State()["Lines"].Items;
    EXPECT_GT(widths[0].toInt(), widths[1].toInt()) << "column 0 takes the rest";
    EXPECT_EQ(widths[7], "-1");
    // The same React path as above, now started by the combo box: the cells that outlived both
    // resizes are emptied.
    frame.findChild<QComboBox *>("Protocol")->setCurrentIndex(1);
    EXPECT_TRUE(frame.State()["Lines"].Cell(5, 1).isEmpty());
    EXPECT_TRUE(frame.State()["Lines"].Cell(6, 1).isEmpty());
    EXPECT_NE(frame.State()["Lines"].Items[7], "-1") << "the code column shows in the second variant";
}

TEST(PharmacyReceiptLines, FileRoundTripKeepsTheVariant)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.lpa");
    // The scripted chooser and message boxes stand in for the dialogs and must exist before a
    // button is clicked.
    TScriptedFileChooser chooser;
    TScriptedMessageBoxes boxes;
    TPharmacyReceiptLinesFrame frame;
    TFrameState s = frame.State();
    s["Protocol"].Index = 1;
    SetRow(s["Lines"], 1, {LakaW1250, "1", "A", "2", "2", "Rp", "5", "K", "D"});
    // Row 2 is left empty, so this row lies behind a gap and must not reach the file.
    SetRow(s["Lines"], 3, {"lost", "1"});
    frame.SetState(s);
    chooser.Answer(path);
    frame.findChild<QPushButton *>("Save")->click();
    ASSERT_EQ(chooser.Requests().size(), 1);
    EXPECT_EQ(chooser.Requests()[0].DefaultExt, "lpa");
    EXPECT_EQ(chooser.Requests()[0].Title, QString::fromUtf8("Do jakiego pliku zapisać linie paragonu?"));

    TPharmacyReceiptLinesFrame other;
    TFrameState o = other.State();
    // This old text lies in a row that the file does not fill, so it shows whether loading clears
    // what was there.
    SetRow(o["Lines"], 2, {"old"});
    other.SetState(o);
    chooser.Answer(path);
    other.findChild<QPushButton *>("Load")->click();
    const TFrameState loaded = other.State();
    EXPECT_EQ(loaded.Index("Protocol"), 0) << "loading does not change the variant";
    // The whole row is compared: the code and description saved in the second variant are loaded
    // although this frame stays in the first.
    EXPECT_EQ(loaded["Lines"].Cells[1], s["Lines"].Cells[1]);
    EXPECT_TRUE(loaded["Lines"].Cell(0, 2).isEmpty()) << "cells the file does not name become empty";
    EXPECT_TRUE(loaded["Lines"].Cell(0, 3).isEmpty()) << "rows after a gap are not stored";

    // Each Answer serves one dialog. The failed load and the failed save below add one message
    // each, which is why the count grows from 1 to 2.
    chooser.Answer(dir.filePath("missing.lpa"));
    other.findChild<QPushButton *>("Load")->click();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, QString::fromUtf8("Odczyt linii paragonu nie powiódł się..."));
    chooser.Answer(dir.filePath("no/such/folder/x.lpa"));
    other.findChild<QPushButton *>("Save")->click();
    ASSERT_EQ(boxes.Requests().size(), 2);
    EXPECT_EQ(boxes.Requests()[1].Text, QString::fromUtf8("Zapis linii paragonu nie powiódł się..."));
    other.findChild<QPushButton *>("Load")->click(); // cancelled: nothing changes
    // Row 1 is still intact after a failed load, a failed save and a cancelled load.
    EXPECT_EQ(other.State()["Lines"].Cells[1], s["Lines"].Cells[1]);
}

TEST(PharmacyReceiptLines, OnTheEmulatorOverTcpAndPty)
{
    for (const bool tcp : {true, false}) {
        // A new frame for each transport, since sending moves the line number on and the second
        // run must start from 4 again.
        TPharmacyReceiptLinesFrame frame;
        TFrameState s = frame.State();
        s["LineNumber"].Text = "4";
        SetRow(s["Lines"], 1, {"Apap", "1", "A", "3.10", "3.10"});
        SetRow(s["Lines"], 2, {"Ibum", "-2", "B", "5", "10"});
        frame.SetState(s);
        EXPECT_EQ(SentOnEmulator(frame, tcp, 2),
                  (QList<QByteArray>{"4$aApap\r1\r\rA/3.10/3.10//", "0$aIbum\r2\r\rB/5/10//"}))
            << (tcp ? "TCP" : "pty");
        // The storno line went out as 0 but used up number 5, so the edit shows 6.
        EXPECT_EQ(frame.findChild<QLineEdit *>("LineNumber")->text(), "6");
    }
}

} // namespace
