// The taxi lines: the open-cell table and the line kinds as the drop-down, clearing and loading leave
// them, the "xl" packets, "tpr" files, the drop-down over column 0, and a run on the emulator.
#include "Common.IniFile.h"
#include "FileChooser.h"
#include "FrameTaxiReceiptLines.h"
#include "PharmacyTestSupport.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace console;
using namespace pharmacytest;

namespace {

// The tests work on a frame state without widgets until the last one, which drives the real frame
// with mouse, files and emulator. Two pieces of state run beside the grid's texts: a kind per row
// and a table of open cells. Choosing a kind, loading and clearing each have to keep these in step
// with the cells, so the tests compare open cells, kinds and packets after each such step. Cells
// are addressed as column, then row, and lines start at row 1.
const QByteArray Contract("CENA UMOWNA");

// The open cells of rows 1 to Rows as "ooo" strings ("1" open, "0" closed), one per row.
QList<QByteArray> OpenRows(const TFrameState &S, int Rows)
{
    // Row 1 comes first in the result, so "100" at the front means that only column 0 of the first
    // line takes input.
    QList<QByteArray> out;
    for (int row = 1; row <= Rows; ++row) {
        QByteArray r;
        for (int col = 0; col < 3; ++col)
            r += TaxiCellOpen(S, col, row) ? '1' : '0';
        out.append(r);
    }
    return out;
}

TEST(TaxiReceiptLines, ContractPriceOpensTheRowAndTheNextLine)
{
    TFrameState s = InitialState(TTaxiReceiptLinesFrameSpec);
    EXPECT_EQ(OpenRows(s, 3), (QList<QByteArray>{"100", "000", "000"}));
    // Kind 1 writes its own text into column 0, opens the rest of row 1 and opens column 0 of row
    // 2, where the next line would start.
    ChooseTaxiLineKind(s, 1, 1);
    EXPECT_EQ(s["Lines"].Cell(0, 1), Contract);
    EXPECT_EQ(TaxiLineKind(s, 1), 1);
    EXPECT_EQ(OpenRows(s, 3), (QList<QByteArray>{"111", "100", "000"}));
    s["Lines"].SetCell(1, 1, "A");
    s["Lines"].SetCell(2, 1, "12,50");

    // The empty item in row 1: row 2 moves up, the emptied last row is closed.
    ChooseTaxiLineKind(s, 1, 0);
    EXPECT_EQ(OpenRows(s, 3), (QList<QByteArray>{"100", "000", "000"}));
    EXPECT_TRUE(s["Lines"].Cell(0, 1).isEmpty());
    EXPECT_TRUE(s["Lines"].Cell(1, 1).isEmpty());
    // The shift pulls each row up by one, so the last row has no successor to copy from and has to
    // end closed.
    EXPECT_EQ(OpenRows(s, TaxiLineRows - 1).back(), "000");
    EXPECT_TRUE(BuildPackets(TTaxiReceiptLinesFrameSpec, s, {}).isEmpty());
}

TEST(TaxiReceiptLines, RemovingARowMovesTheKindsWithTheCells)
{
    TFrameState s = InitialState(TTaxiReceiptLinesFrameSpec);
    ChooseTaxiLineKind(s, 1, 1);
    // Row 2 can take a kind here because the choice in row 1 has just opened its first cell.
    ChooseTaxiLineKind(s, 2, 1);
    SetRow(s["Lines"], 1, {Contract, "A", "10"});
    SetRow(s["Lines"], 2, {Contract, "B", "20"});
    // The number before "xl" is the kind less one: kind 1 gives 0, and the unknown kind -1 in a
    // later test gives -2.
    EXPECT_EQ(BuildPackets(TTaxiReceiptLinesFrameSpec, s, {}), (TPackets{"0xlA/10/", "0xlB/20/"}));
    ChooseTaxiLineKind(s, 1, 0);
    EXPECT_EQ(BuildPackets(TTaxiReceiptLinesFrameSpec, s, {}), TPackets{"0xlB/20/"})
        << "the remaining contract-price row keeps its kind";
    // Row 2's kind has moved to row 1. A 1 left behind here would belong to a row without a line.
    EXPECT_EQ(TaxiLineKind(s, 2), 0);
    EXPECT_EQ(OpenRows(s, 3), (QList<QByteArray>{"111", "100", "000"}));

    // Removing the open row after the last line keeps a row open for the next line.
    ChooseTaxiLineKind(s, 2, 0);
    EXPECT_EQ(OpenRows(s, 3), (QList<QByteArray>{"111", "100", "000"}));
}

TEST(TaxiReceiptLines, PacketsClearAndDecimals)
{
    for (const QLocale &locale : TypingLocales()) {
        LocaleScope scope(locale);
        TFrameState s = InitialState(TTaxiReceiptLinesFrameSpec);
        for (int row = 1; row <= 3; ++row) {
            ChooseTaxiLineKind(s, row, 1);
            // The price is typed with a comma under each locale and has to leave with a point,
            // "1,5" as "1.5".
            SetRow(s["Lines"], row, {Contract, "A", QByteArray::number(row) + ",5"});
        }
        // Row 4 stays empty, so this filled row lies behind the gap and must not be sent.
        SetRow(s["Lines"], 5, {Contract, "B", "9"});
        s["ClearLinesAfterSend"].Checked = true;
        // Build runs on s itself, because the checks below read what clearing after the send has
        // left in that state.
        EXPECT_EQ(TTaxiReceiptLinesFrameSpec.Build(s, {}), (TPackets{"0xlA/1.5/", "0xlA/2.5/", "0xlA/3.5/"}))
            << "an empty column 0 ends the list, under " << locale.name().toStdString();
        EXPECT_TRUE(s["Lines"].Cell(0, 1).isEmpty());
        EXPECT_EQ(OpenRows(s, 2), (QList<QByteArray>{"100", "000"}));
        EXPECT_EQ(TaxiLineKind(s, 2), 1) << "clearing leaves the kinds";
    }
    // Encoded nothing: the tax rate as typed, the price decimal.
    TFrameState e = InitialState(TTaxiReceiptLinesFrameSpec);
    ChooseTaxiLineKind(e, 1, 1);
    SetRow(e["Lines"], 1, {Contract, LakaW1250, LakaW1250});
    EXPECT_EQ(BuildPackets(TTaxiReceiptLinesFrameSpec, e, Context(2)),
              TPackets{"0xl" + LakaW1250 + "/" + LakaW1250 + "/"});
}

TEST(TaxiReceiptLines, LoadedKindsAndOpenCells)
{
    TFrameState s = InitialState(TTaxiReceiptLinesFrameSpec);
    // The cells are written directly, as a loaded file would fill them, so kinds and open cells
    // are stale until LoadedTaxiLines derives them from the texts.
    SetRow(s["Lines"], 1, {Contract, "A", "1"});
    SetRow(s["Lines"], 2, {"Kurs", "B", "2"});
    SetRow(s["Lines"], 4, {Contract, "C", "3"});
    LoadedTaxiLines(s);
    // A text that is not one of the known kinds gives -1 and still counts as a line, while an
    // empty cell gives 0.
    EXPECT_EQ(TaxiLineKind(s, 2), -1);
    EXPECT_EQ(TaxiLineKind(s, 3), 0);
    // Opening goes by the last filled row, 4, so the empty row 3 is open too and row 5 offers the
    // next line. Sending stops at row 3 instead, which is why "C" is missing from the packets
    // below.
    EXPECT_EQ(OpenRows(s, 6), (QList<QByteArray>{"111", "111", "111", "111", "100", "000"}));
    EXPECT_EQ(BuildPackets(TTaxiReceiptLinesFrameSpec, s, {}), (TPackets{"0xlA/1/", "-2xlB/2/"}));

    // Row 300 filled: all 300 rows open, nothing beyond the grid.
    TFrameState full = InitialState(TTaxiReceiptLinesFrameSpec);
    SetRow(full["Lines"], TaxiLineRows - 1, {Contract, "Z", "1"});
    LoadedTaxiLines(full);
    const QList<QByteArray> open = OpenRows(full, TaxiLineRows - 1);
    EXPECT_EQ(open.count("111"), TaxiLineRows - 1);
    EXPECT_FALSE(TaxiCellOpen(full, 0, TaxiLineRows));
    // The table has one entry for each grid row including row 0. With row 300 filled there is no
    // next row to open, and the list must not grow for one.
    EXPECT_EQ(full.Lists["Open"].size(), TaxiLineRows);
}

TEST(TaxiReceiptLines, DropDownOverColumnZeroAndFiles)
{
    TScriptedFileChooser chooser;
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    TTaxiReceiptLinesFrame frame;
    frame.resize(443, 400);
    frame.show();
    auto *grid = frame.findChild<QTableWidget *>("Lines");
    QComboBox *lineType = frame.LineType();
    // Takes row before column, as the Qt model does, and clicks the middle of the cell as it is
    // currently scrolled.
    const auto press = [&](int Row, int Col) {
        const QRect rect = grid->visualRect(grid->model()->index(Row, Col));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, rect.center());
    };
    press(2, 0);
    EXPECT_FALSE(lineType->isVisible()) << "a closed cell";
    press(1, 0);
    ASSERT_TRUE(lineType->isVisible());
    EXPECT_EQ(lineType->geometry().top(), grid->visualRect(grid->model()->index(1, 0)).top());
    // Setting an index from code does not emit activated in Qt, so the user's choice is imitated
    // by emitting it.
    emit lineType->activated(1);
    TFrameState s = frame.State();
    EXPECT_EQ(s["Lines"].Cell(0, 1), Contract);
    EXPECT_TRUE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(3, 1)->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(grid->item(1, 0)->flags() & Qt::ItemIsEditable) << "column 0 through the drop-down only";
    // The same cell was closed at the first press. The choice made in row 1 has opened it.
    press(2, 0);
    EXPECT_TRUE(lineType->isVisible());
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "taxi-receipt-lines"));
    grid->verticalScrollBar()->setValue(5);
    EXPECT_FALSE(lineType->isVisible()) << "scrolling hides it";

    s["Lines"].SetCell(1, 1, "A");
    s["Lines"].SetCell(2, 1, "9.90");
    frame.SetState(s);
    const QString path = dir.filePath("taxi.tpr");
    // The answer has to be queued before the click, since the click itself asks for the file name.
    chooser.Answer(path);
    frame.findChild<QPushButton *>("Save")->click();
    EXPECT_EQ(chooser.Requests().back().DefaultExt, "tpr");
    EXPECT_EQ(chooser.Requests().back().Title,
              QString::fromUtf8("Do jakiego pliku zapisać linie paragonu taxi?"));
    {
        // A key is the row followed by the column: "12" is row 1, column 2. The block closes the
        // ini object before the second frame reads the same file.
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Lines", "10", {}), "CENA UMOWNA");
        EXPECT_EQ(ini.ReadString("Lines", "12", {}), "9.90");
        // A text outside the drop-down, with no other cells in its row, which is later sent as
        // "-2xl//".
        ini.WriteString("Lines", "20", "Kurs");
    }
    TTaxiReceiptLinesFrame other;
    chooser.Answer(path);
    other.findChild<QPushButton *>("Load")->click();
    EXPECT_EQ(OpenRows(other.State(), 3), (QList<QByteArray>{"111", "111", "100"}));
    EXPECT_TRUE(other.findChild<QTableWidget *>("Lines")->item(2, 2)->flags() & Qt::ItemIsEditable);
    // A failed load reports once and leaves the lines in place, as the sends below still carry row
    // 1 with 9.90.
    chooser.Answer(dir.filePath("missing.tpr"));
    other.findChild<QPushButton *>("Load")->click();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, QString::fromUtf8("Odczyt linii paragonu taxi nie powiódł się..."));

    for (const bool tcp : {true, false}) {
        EXPECT_EQ(SentOnEmulator(other, tcp, 2), (QList<QByteArray>{"0xlA/9.90/", "-2xl//"})) << tcp;
    }
    other.findChild<QPushButton *>("Clear")->click();
    EXPECT_EQ(OpenRows(other.State(), 3), (QList<QByteArray>{"100", "000", "000"}));
    EXPECT_FALSE(other.findChild<QTableWidget *>("Lines")->item(2, 0)->flags() & Qt::ItemIsSelectable);
}

} // namespace
