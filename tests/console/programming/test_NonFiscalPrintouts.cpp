// The non-fiscal printouts frame: the catalogue and the printout selection, the "$w" packets of the start,
// the lines and the end, the attribute cells of the grid, the ".dwn" file and the XML export, the hidden
// option frame's "#a", and both frames on the emulator over TCP and the pty.
#include "../transactions/TxTestSupport.h"
#include "Common.IniFile.h"
#include "ConsoleControls.h"
#include "FileChooser.h"
#include "FrameNonFiscalPrintouts.h"
#include "MessageBoxes.h"
#include "PaymentGridDelegate.h"

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The state tests work on this specification alone, without a window: they edit a TFrameState,
// then build packets or files from it.
const FrameSpec &Spec = TNonFiscalPrintoutsFrameSpec;

// Looks a printout up by its number, because the control holds a position in the catalogue and not
// the number. A number missing from the catalogue would leave the initial selection, so callers
// must pass one that exists.
TFrameState Choose(int Number)
{
    TFrameState s = InitialState(Spec);
    const auto &all = NonFiscalPrintouts();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].Number == Number)
            s["Printout"].Index = int(i);
    // Assigning Index is a plain write to the state. The reaction then fills PrintoutId, the
    // header list and HeaderId for the new printout.
    Spec.React(s, "Printout");
    return s;
}

// Ticks an attribute column (0 "Duża" .. 10 "Do prawej") of a grid row.
void Tick(TFrameState &S, int Row, int Attribute)
{
    // SetCell takes the column before the row. Column 0 is the line number, 1 to 7 are arguments
    // and 8 to 18 attributes, so attribute 10 lands in column 18, the last of the 19.
    S["Lines"].SetCell(PrintoutFirstAttributeCol + Attribute, Row, QByteArray(1, CheckedCell));
}

TEST(NonFiscalPrintouts, Catalogue)
{
    const auto &all = NonFiscalPrintouts();
    ASSERT_EQ(all.size(), 67u);
    for (const TNonFiscalPrintout &p : all) {
        int number = -1;
        ASSERT_TRUE(CaptionNumber(p.Caption, number)) << p.Caption.toStdString();
        EXPECT_EQ(number, p.Number);
        const QByteArray caption = ToBytes(p.Caption);
        // Captions are the number, a separator and the name. Printout 195 alone has two blanks and
        // an ASCII hyphen; the others have byte 0x96, the Windows-1250 en dash. The separator is
        // cut out right after the digits: offset 1 and length 3 for number 2, offset 3 and length
        // 4 for 195.
        const QByteArray dash = p.Number == 195 ? QByteArray("  - ") : QByteArray(" \x96 ");
        EXPECT_EQ(caption.mid(QByteArray::number(p.Number).size(), dash.size()), dash)
            << caption.toStdString();
    }
    EXPECT_EQ(NonFiscalPrintoutHeaders(27)[0], "Rozliczenie konta ") << "trailing blanks kept";
    // The literal is split after \xa3 because a hexadecimal escape takes every hex digit that
    // follows, and the "A" would become part of it.
    EXPECT_EQ(ToBytes(NonFiscalPrintoutHeaders(13)[0]), "P\xa3"
                                                        "A"
                                                        "TNO\x8c\xc6 \x91ZA POBRANIEM\x92");
    EXPECT_EQ(NonFiscalPrintoutHeaders(122).size(), 13);
}

TEST(NonFiscalPrintouts, Selection)
{
    // The initial state already has the dependent fields filled for catalogue position 0, which is
    // printout number 2; no reaction has to be run first.
    const TFrameState s = InitialState(Spec);
    EXPECT_EQ(s.Index("Printout"), 0);
    EXPECT_EQ(s.Text("PrintoutId"), "2");
    EXPECT_EQ(s["Header"].Items.size(), 2);
    EXPECT_EQ(s.Index("Header"), 0);
    EXPECT_EQ(s.Text("HeaderId"), "0");
    EXPECT_FALSE(s.Enabled("TransactionId"));
    // These printouts have no headers at all. HeaderId still becomes "0", so the header field of
    // the start packet is not left blank.
    for (int number : {100, 190, 195}) {
        const TFrameState c = Choose(number);
        EXPECT_EQ(c.Text("PrintoutId"), QByteArray::number(number));
        EXPECT_TRUE(c["Header"].Items.isEmpty()) << number;
        EXPECT_EQ(c.Text("HeaderId"), "0") << number;
    }
    // Unlike the printouts above, these do have a header list, but its first entry is an empty
    // text. It must stay selectable, since removing it would shift the numbers of the headers
    // after it.
    for (int number : {120, 121, 122}) {
        const TFrameState c = Choose(number);
        EXPECT_EQ(c.Index("Header"), 0) << number;
        EXPECT_TRUE(c["Header"].Items[0].isEmpty()) << "the empty header at index 0";
        EXPECT_EQ(c.Text("HeaderId"), "0");
    }
    TFrameState c = Choose(104);
    // The header number is the zero-based position in the list, so position 7 gives "7".
    c["Header"].Index = 7;
    Spec.React(c, "Header");
    EXPECT_EQ(c.Text("HeaderId"), "7");
}

// The first field of a "$w" packet tells its kind: 0 starts the printout, 2 is a line and 1 ends
// it. Packets come out in the order start, lines, end, whatever the numbers suggest.
TEST(NonFiscalPrintouts, Packets)
{
    // Set changes a fresh initial state, so cases do not affect one another. Expected is the
    // complete packet list, which makes an extra, missing or reordered packet fail as well.
    struct Case {
        const char *Name;
        std::function<void(TFrameState &)> Set;
        TPackets Expected;
    };
    const QByteArray cr = "\r";
    const std::vector<Case> cases{
        {"defaults", [](TFrameState &) {}, {"0;2;0;0;0;0$w", "1;2;0;0$w"}},
        {"transaction identifier",
         [](TFrameState &S) { S["UseTransactionId"].Checked = true; },
         {"0;2;0;0;1;0$w882231900000038\r", "1;2;0;0$w"}},
        {"options, protocol, header typed",
         [](TFrameState &S) {
             // The ticked options form a bit mask: positions 0, 2 and 3 give 1 + 4 + 8 = 13. The
             // header text "x" goes into the packet as typed, without being checked for a number.
             S["Options"].Checks = {true, false, true, true};
             S["Protocol"].Index = 2;
             S["HeaderId"].Text = "x";
         },
         {"0;2;x;13;0;2$w", "1;2;0;0$w"}},
        {"a line: arguments 1 and 3, centred",
         [](TFrameState &S) {
             // Argument 2 is empty but keeps its carriage return, so that "X" stays the third
             // argument. The empty arguments after the last filled one are dropped.
             S["Lines"].SetCell(0, 1, "5");
             S["Lines"].SetCell(1, 1, "ABC");
             S["Lines"].SetCell(3, 1, "X");
             Tick(S, 1, paCentred);
             S["SendHeader"].Checked = false;
             S["SendFooter"].Checked = false;
         },
         {"2;5;0;0;0;1$wABC\r\rX\r"}},
        {"attributes: Mała over Cienka, centre over right, bold alone, negative twice, large",
         [](TFrameState &S) {
             // Each attribute pair gets its own row, so one packet shows one rule. Zero fields
             // before a set one are kept to hold its position, and trailing zeros are dropped:
             // large ends after "1", bold needs four zeros first. Negative sets two fields, the
             // second to 1 and the fifth to 8.
             for (int row = 1; row <= 5; ++row)
                 S["Lines"].SetCell(0, row, QByteArray::number(row));
             Tick(S, 1, paSmall);
             Tick(S, 1, paThin);
             Tick(S, 2, paCentred);
             Tick(S, 2, paRight);
             Tick(S, 3, paBold);
             Tick(S, 4, paNegative);
             Tick(S, 5, paLarge);
             S["SendHeader"].Checked = false;
             S["SendFooter"].Checked = false;
         },
         {"2;1;0;0;2$w", "2;2;0;0;0;1$w", "2;3;0;0;0;0;1$w", "2;4;0;1;0;0;8$w", "2;5;1$w"}},
        {"rows without a line number are not lines; tags become bytes",
         [](TFrameState &S) {
             // Row 1 has an argument but no line number and is skipped, as is the empty row 2. Row
             // 3 is still sent, so a gap does not end the scan. Its tags turn into the bytes 0x1B
             // and 0x41, the latter being the letter A.
             S["Lines"].SetCell(1, 1, "lost");
             S["Lines"].SetCell(0, 3, "7");
             S["Lines"].SetCell(1, 3, "a<ESC>b<#$41>");
             S["SendHeader"].Checked = false;
             S["SendFooter"].Checked = false;
         },
         {"2;7$wa\x1b"
          "bA\r"}},
        {"independent end, first additional line empty",
         [](TFrameState &S) {
             // An independent end carries 255 in place of the printout number and suppresses the
             // start packet, though SendHeader is still ticked. The count is 2 because it reaches
             // to the last filled line; the empty first line is sent as a bare carriage return.
             S["IndependentFooter"].Checked = true;
             S["AdditionalLine2"].Text = "Druga";
         },
         {"1;255;0;2$w\rDruga\r"}},
        {"end with system number and three lines",
         [](TFrameState &S) {
             S["SystemNumber"].Text = "S1";
             S["AdditionalLine3"].Text = "T";
             S["SendHeader"].Checked = false;
         },
         {"1;2;1;3$wS1\r\r\rT\r"}},
        {"nothing at all",
         [](TFrameState &S) {
             // The independent end already removes the start, the end is switched off and no row
             // has a line number, so the result is an empty list and not a list with an empty
             // packet.
             S["IndependentFooter"].Checked = true;
             S["SendFooter"].Checked = false;
         },
         {}},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(Spec);
        c.Set(s);
        EXPECT_EQ(BuildPackets(Spec, s, txtest::PlainContext()), c.Expected) << c.Name;
    }
    // Arguments and the end's texts go through the character set; the transaction identifier does not.
    TFrameState s = InitialState(Spec);
    s["UseTransactionId"].Checked = true;
    s["TransactionId"].Text = txtest::Meadow;
    s["Lines"].SetCell(0, 1, "1");
    s["Lines"].SetCell(1, 1, txtest::Meadow);
    s["SystemNumber"].Text = txtest::Meadow;
    const TPackets packets = BuildPackets(Spec, s, txtest::MazoviaContext());
    // An assertion, because the three packets are indexed below and a shorter list must stop the
    // test here.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_TRUE(packets[0].endsWith(txtest::Meadow + "\r"));
    EXPECT_EQ(packets[1], "2;1$w" + txtest::MeadowMazovia + "\r");
    EXPECT_EQ(packets[2], "1;2;1;0$w" + txtest::MeadowMazovia + "\r");

    TFrameState option = InitialState(TNonFiscalPrintoutsOptionsFrameSpec);
    // The selected position is itself the number before "#a", so position 0 gives "0#a" and
    // position 1 gives "1#a".
    EXPECT_EQ(BuildPackets(TNonFiscalPrintoutsOptionsFrameSpec, option, {}), TPackets{"0#a"});
    option["Options"].Index = 1;
    EXPECT_EQ(BuildPackets(TNonFiscalPrintoutsOptionsFrameSpec, option, {}), TPackets{"1#a"});
    EXPECT_EQ(TNonFiscalPrintoutsOptionsFrameSpec.Flags, 1) << "hidden from the tree";
}

TEST(NonFiscalPrintouts, AttributeCellsToggleOnLineRowsOnly)
{
    TFrameState s = InitialState(Spec);
    TControlState &grid = s["Lines"];
    EXPECT_EQ(grid.RowCount(), 255);
    EXPECT_EQ(grid.ColCount(), 19);
    EXPECT_EQ(grid.Cell(18, 254), QByteArray(1, UncheckedCell)) << "every attribute cell starts unchecked";
    // TogglePrintoutCell takes the column before the row and returns whether it changed the cell.
    // The cell is compared afterwards too, since a refused toggle must leave the mark as it was.
    EXPECT_FALSE(TogglePrintoutCell(grid, 10, 1)) << "no line number";
    EXPECT_EQ(grid.Cell(10, 1), QByteArray(1, UncheckedCell));
    grid.SetCell(0, 1, "3");
    EXPECT_FALSE(TogglePrintoutCell(grid, 5, 1)) << "an argument cell";
    EXPECT_FALSE(TogglePrintoutCell(grid, 10, 0)) << "the title row";
    EXPECT_TRUE(TogglePrintoutCell(grid, 10, 1));
    EXPECT_EQ(grid.Cell(10, 1), QByteArray(1, CheckedCell));
    EXPECT_TRUE(TogglePrintoutCell(grid, 10, 1));
    EXPECT_EQ(grid.Cell(10, 1), QByteArray(1, UncheckedCell));
    // Loading a file without cells leaves attribute cells empty like this one, neither checked nor
    // unchecked. The first toggle must then check the cell.
    grid.SetCell(11, 1, {});
    EXPECT_TRUE(TogglePrintoutCell(grid, 11, 1));
    EXPECT_EQ(grid.Cell(11, 1), QByteArray(1, CheckedCell)) << "an empty cell becomes checked";
}

TEST(NonFiscalPrintouts, PrintoutFileAndXML)
{
    QTemporaryDir dir;
    TFrameState s = Choose(104);
    // The typed numbers disagree with the selections on purpose: position 3 against "9", and
    // printout 104 against "777". Reading has to restore the selection first and the typed text
    // after it, or the reaction would overwrite the text.
    s["Header"].Index = 3;
    s["HeaderId"].Text = "9";
    s["PrintoutId"].Text = "777";
    s["Options"].Checks = {false, true, false, true};
    s["SendLines"].Checked = false;
    s["Lines"].SetCell(0, 1, "12");
    s["Lines"].SetCell(2, 1, ToBytes(QString::fromUtf8("Żółw")));
    Tick(s, 1, paBold);
    // This line number is no whole number. The file must keep it as it is, while the XML export
    // leaves the row out.
    s["Lines"].SetCell(0, 2, "x");
    s["SystemNumber"].Text = "SN";
    s["AdditionalLine2"].Text = "L2";
    s["IndependentFooter"].Checked = true;
    {
        TIniFile ini(dir.filePath("a.dwn"));
        // Plants a cell that is empty in the saved state. If writing merely added its own values
        // to the section, this one would survive and turn up in the grid on the next load.
        ini.WriteString("NonFiscalReportLineArgumentsSG", "Cells_05_09", "stale");
        WritePrintoutFile(ini, s);
    }
    const TIniFile ini(dir.filePath("a.dwn"));
    EXPECT_EQ(ini.ReadString("NonFiscalReportLineArgumentsSG", "Cells_00_01", ""), "12");
    // Cells_12_01 is column 0x12 = 18, the last attribute, in row 1. Its value 0xA8 is the
    // unchecked mark, so unchecked attributes are stored too and not only the checked ones.
    EXPECT_EQ(ini.ReadString("NonFiscalReportLineArgumentsSG", "Cells_12_01", "").toLatin1(), "\xa8")
        << "columns and rows as two upper-case hexadecimal digits";
    EXPECT_FALSE(ini.ValueExists("NonFiscalReportLineArgumentsSG", "Cells_05_09")) << "section erased first";
    EXPECT_EQ(ini.ReadSections().mid(0, 4),
              (QStringList{"SendHeader", "SendLines", "SendFooter", "NonFiscalReportTypeCB"}));

    // Starts from the default printout, so whatever matches below must have come from the file.
    TFrameState loaded = InitialState(Spec);
    ReadPrintoutFile(ini, loaded);
    EXPECT_EQ(loaded.Index("Printout"), s.Index("Printout"));
    EXPECT_EQ(loaded.Text("PrintoutId"), "777") << "the typed number after the selection";
    EXPECT_EQ(loaded.Index("Header"), 3);
    EXPECT_EQ(loaded.Text("HeaderId"), "9");
    EXPECT_EQ(loaded["Options"].Checks, s["Options"].Checks);
    EXPECT_FALSE(loaded.Checked("SendLines"));
    EXPECT_TRUE(loaded.Checked("IndependentFooter"));
    EXPECT_EQ(loaded.Text("AdditionalLine2"), "L2");
    for (int row = 1; row < 4; ++row)
        for (int col = 0; col < 19; ++col)
            EXPECT_EQ(loaded["Lines"].Cell(col, row), s["Lines"].Cell(col, row)) << col << "," << row;

    // A file without cells empties the grid, attribute cells included (drawn blank, a click checks them).
    TIniFile bare(dir.filePath("bare.dwn"));
    bare.WriteBool("SendHeader", "Checked", true);
    // The state filled by the previous load is used again on purpose: cells that reading failed to
    // clear would still be there.
    ReadPrintoutFile(bare, loaded);
    EXPECT_TRUE(loaded["Lines"].Cell(0, 1).isEmpty());
    EXPECT_TRUE(loaded["Lines"].Cell(9, 1).isEmpty());

    const QString xml = QString::fromUtf8(PrintoutXML(s));
    EXPECT_TRUE(xml.contains("<Printout ID=\"777\" HeaderID=\"9\">")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<SystemNo value=\"SN\"/>"));
    // The empty argument 1 gives no param element, so argument 2 comes first under the line. The
    // checked bold cell follows as if it were another argument.
    EXPECT_TRUE(xml.contains(QString::fromUtf8("<LINE no=\"12\">\n        <param>Żółw</param>\n        "
                                               "<param>ţ</param>")))
        << "the checked mark 0xFE decoded as Windows-1250: " << xml.toStdString();
    EXPECT_FALSE(xml.contains("no=\"x\"")) << "a line number that is no whole number";
    EXPECT_TRUE(xml.contains("<AdditionLines no=\"2\">L2</AdditionLines>"));
    EXPECT_TRUE(xml.contains("<AdditionLines no=\"1\"></AdditionLines>") ||
                xml.contains("<AdditionLines no=\"1\"/>"));
}

TEST(NonFiscalPrintouts, GridByMouseAndKeyboard)
{
    TNonFiscalPrintoutsFrame frame;
    // The frame needs a size and has to be shown, because the clicks below are aimed at the cells'
    // rectangles on the screen.
    frame.resize(900, 600);
    frame.show();
    TStringGrid *grid = frame.LinesGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(frame.Pages()->currentIndex(), 1) << "the lines are shown first";
    // Takes the row first, as Qt's model does, while Cell and SetCell take the column first.
    // Without the scrolling, a cell outside the visible part would have a rectangle outside the
    // viewport and the click would miss it.
    const auto click = [&](int Row, int Col) {
        grid->scrollTo(grid->model()->index(Row, Col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(Row, Col)).center());
    };
    click(2, 12);
    EXPECT_EQ(ToBytes(grid->Cell(12, 2)), QByteArray(1, UncheckedCell)) << "no line number: no change";
    grid->SetCell(0, 2, "4");
    click(2, 12);
    EXPECT_EQ(ToBytes(grid->Cell(12, 2)), QByteArray(1, CheckedCell));
    // Tab on the last argument goes to the next row's line number; Shift+Tab back.
    grid->setFocus();
    // Column 7 is the last argument. Tab passes over the attribute columns 8 to 18, so lines can
    // be typed one after another without leaving the keyboard.
    grid->setCurrentCell(2, 7);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->currentColumn(), 0);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 7);
    // Space checks the attribute cell under the cursor.
    grid->setCurrentCell(2, 8);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(ToBytes(grid->Cell(8, 2)), QByteArray(1, CheckedCell));
    EXPECT_TRUE(txtest::SavePicture(frame, "NonFiscalPrintouts", 900, 500));
}

TEST(NonFiscalPrintouts, FileButtons)
{
    // The scripted chooser answers in place of the file dialog and records each request. An answer
    // has to be set before the click that uses it.
    TScriptedFileChooser files;
    QTemporaryDir dir;
    TNonFiscalPrintoutsFrame frame;
    TFrameState s = frame.State();
    s["Lines"].SetCell(0, 1, "3");
    s["Lines"].SetCell(1, 1, "abc");
    frame.SetState(s);
    files.Answer(dir.filePath("p.dwn"));
    frame.findChild<QPushButton *>("Save")->click();
    files.Answer(dir.filePath("p.xml"));
    frame.findChild<QPushButton *>("SaveToXML")->click();
    ASSERT_EQ(files.Requests().size(), 2);
    EXPECT_EQ(files.Requests()[0].Title, QString::fromUtf8("Gdzie zapisać dane?"));
    EXPECT_EQ(files.Requests()[0].DefaultExt, "dwn");
    EXPECT_TRUE(QFile::exists(dir.filePath("p.xml")));

    // A second, fresh frame does the loading, so "abc" can only come from the file.
    TNonFiscalPrintoutsFrame other;
    files.Answer(dir.filePath("p.dwn"));
    other.findChild<QPushButton *>("Load")->click();
    EXPECT_EQ(other.LinesGrid()->Cell(1, 1), "abc");
    // The chooser keeps counting across frames: requests 0 and 1 were the two saves, so the load
    // is request 2.
    EXPECT_EQ(files.Requests()[2].Title, QString::fromUtf8("Skąd odczytać dane?"));
}

// The parameter picks the link to the emulator, true for TCP and false for the pty. The scripted
// message boxes let a test prove that nothing was reported to the user.
class NonFiscalOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu;
};

TEST_P(NonFiscalOnEmulator, PrintoutAndOption)
{
    TNonFiscalPrintoutsFrame frame;
    TFrameState s = frame.State();
    s["Lines"].SetCell(0, 1, "5");
    s["Lines"].SetCell(1, 1, "ABC");
    Tick(s, 1, paCentred);
    frame.SetState(s);
    // The 3 is the number of requests expected: the start, one line and the end.
    const QList<QByteArray> sent = txtest::RunOnEmulator(
        emu, GetParam(), frame, [&] { frame.Execute(); }, 3);
    EXPECT_EQ(sent, (QList<QByteArray>{"0;2;0;0;0;0$w", "2;5;0;0;0;1$wABC\r", "1;2;0;0$w"}));
    // The emulator joins the packets it took with a line feed. The "\r\n" after ABC is therefore
    // the argument's own carriage return followed by that separator.
    EXPECT_EQ(emu.state().values.value("nonfiscal"), "0;2;0;0;0;0$w\n2;5;0;0;0;1$wABC\r\n1;2;0;0$w");
    EXPECT_EQ(emu.state().lastError, 0);

    // Created without a parent, so the test owns the frame and the unique_ptr deletes it. The
    // state is reached through the core, while Execute is called on the frame itself.
    std::unique_ptr<TBasicFrame> option(CreateSpecFrame(TNonFiscalPrintoutsOptionsFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(option.get());
    TFrameState o = core->State();
    o["Options"].Index = 1;
    core->SetState(o);
    EXPECT_EQ(txtest::RunOnEmulator(
                  emu, GetParam(), *option, [&] { option->Execute(); }, 1),
              QList<QByteArray>{"1#a"});
    EXPECT_EQ(emu.state().values.value("nonfiscal.option"), "1");
    EXPECT_TRUE(emu.state().headerLines.isEmpty()) << "the option is no header";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, NonFiscalOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
