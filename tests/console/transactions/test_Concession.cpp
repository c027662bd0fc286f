// The concession frames: "1@R" packets of twenty, the check cells, the two-phase read and the grid file, the
// groups, the answers of the info frames, the range read of daily reports, the read limit against a device
// that never stops, and the calculation method; the programming and reading runs over TCP and a pty.
#include "Common.Conversions.h"
#include "ConsoleControls.h"
#include "FileChooser.h"
#include "FrameConcessionCalculationMethod.h"
#include "FrameConcessionGroups.h"
#include "FrameConcessionGroupsInfo.h"
#include "FrameConcessionInfo.h"
#include "FrameConcessions.h"
#include "FrameConcessionsInfo.h"
#include "FrameDailyReportConcessionsInfo.h"
#include "FrameDailyReportsConcessionsInfo.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "TxTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace console;
using namespace txtest;

namespace {

// N concessions: index i, group i % 3, value "i.50", every second one an amount, name "Ulga i".
void FillConcessions(TControlState &Grid, int N)
{
    // Row 0 is left alone and entry i goes into row i, so index and row coincide. For i = 45 the
    // row is index 45, group 0, value "45.50", the yes cell (45 is odd) and "Ulga 45".
    for (int i = 1; i <= N; ++i) {
        Grid.SetCell(0, i, QByteArray::number(i));
        Grid.SetCell(1, i, QByteArray::number(i % 3));
        Grid.SetCell(2, i, QByteArray::number(i) + ".50");
        Grid.SetCell(3, i, i % 2 ? ConcessionYes : ConcessionNo);
        Grid.SetCell(4, i, "Ulga " + QByteArray::number(i));
    }
}

// Fills the widget by way of a byte state, so the packet tests and the emulator tests share the
// same entries. Only rows 1 to N are copied, which leaves the widget's row 0 as it was.
void FillConcessions(TStringGrid &Grid, int N)
{
    TControlState g;
    // One row more than N, because filling starts at row 1.
    g.Cells.assign(N + 1, QByteArrayList(5));
    FillConcessions(g, N);
    for (int i = 1; i <= N; ++i)
        for (int c = 0; c < 5; ++c)
            Grid.SetCell(c, i, FromBytes(g.Cell(c, i)));
}

// Wraps the data as a device answer: ESC P, the data, its checksum in hex, ESC \. The checksum is
// taken over the data alone. The parsers below get the whole frame, so the check digits are part
// of what they may run into.
QByteArray Frame(const QByteArray &Data)
{
    QByteArray body = Data;
    return "\x1bP" + body + PacketChecksumHex(body) + "\x1b\\";
}

TEST(Concessions, PacketsOfTwentyEntries)
{
    const TFrameState initial = InitialState(TConcessionsFrameSpec);
    EXPECT_EQ(initial["Concessions"].Cell(3, 200), ConcessionNo) << "every check cell starts as no";
    // An empty grid still makes one packet, the bare header, and not an empty list.
    EXPECT_EQ(ConcessionPackets(initial, PlainContext()), TPackets{"1@R"}) << "an empty grid";

    TFrameState s = initial;
    // 45 entries split into 20, 20 and 5.
    FillConcessions(s["Concessions"], 45);
    const TPackets packets = ConcessionPackets(s, PlainContext());
    ASSERT_EQ(packets.size(), 3);
    // Each entry ends with one "\r", so counting them counts the entries in a packet.
    EXPECT_EQ(packets[0].count('\r'), 20);
    EXPECT_EQ(packets[1].count('\r'), 20);
    EXPECT_EQ(packets[2].count('\r'), 5);
    EXPECT_TRUE(packets[0].startsWith("1@R1/1/1.50$/Ulga 1\r2/2/2.50/Ulga 2\r")) << "amount, then percentage";
    // The second packet repeats the header and goes on at entry 21: group 21 % 3 = 0, and "$"
    // after the value because 21 is odd and so an amount.
    EXPECT_TRUE(packets[1].startsWith("1@R21/0/21.50$/"));
    EXPECT_TRUE(packets[2].endsWith("45/0/45.50$/Ulga 45\r"));

    // A row without an index is skipped wherever it stands; the value is decimal, the name encoded.
    LocaleScope pl("pl_PL");
    // Starts from the untouched state again, so none of the 45 entries remain. Row 3 holds index
    // 7, which shows that the index sent is the cell's and not the row's number. Its check cell
    // keeps the initial no, so 12.5 goes out without "$". Row 5 has a name but no index and adds
    // nothing.
    TFrameState t = initial;
    TControlState &g = t["Concessions"];
    g.SetCell(0, 3, "7");
    g.SetCell(1, 3, "1");
    g.SetCell(2, 3, "12,5");
    g.SetCell(4, 3, Meadow);
    g.SetCell(4, 5, "bez indeksu");
    EXPECT_EQ(ConcessionPackets(t, MazoviaContext()), TPackets{"1@R7/1/12.5/" + MeadowMazovia + "\r"});
}

TEST(Concessions, GroupPacketEncodesTheNames)
{
    TFrameState s = InitialState(TConcessionGroupsFrameSpec);
    TControlState &grid = s["ConcessionGroups"];
    // The gap at row 1 and the name without an index at row 3 must both vanish from the packet,
    // leaving the single entry 4.
    grid.SetCell(0, 2, "4");
    grid.SetCell(1, 2, Meadow);
    grid.SetCell(1, 3, "bez indeksu");
    EXPECT_EQ(BuildPackets(TConcessionGroupsFrameSpec, s, MazoviaContext()),
              TPackets{"2@R4/" + MeadowMazovia + "\r"});
    // As with the concessions, an empty grid gives the header alone.
    EXPECT_EQ(
        BuildPackets(TConcessionGroupsFrameSpec, InitialState(TConcessionGroupsFrameSpec), PlainContext()),
        TPackets{"2@R"});
}

TEST(Concessions, AnswersAndTheirLimits)
{
    // An out parameter: the parser reports through it whether it cut the list short.
    bool limited = false;
    // The answer is a count, ";", then that many indexes, each closed by "/".
    EXPECT_EQ(ParseConcessionIndexes(Frame("110#X3;4/9/12/"), limited), (QList<int>{4, 9, 12}));
    EXPECT_FALSE(limited);
    EXPECT_TRUE(ParseConcessionIndexes(Frame("110#Xabc;4/"), limited).isEmpty())
        << "a count that is no number";
    // A bad index throws, while a bad count just above gives an empty list. Callers have to be
    // ready for both.
    EXPECT_THROW(ParseConcessionIndexes(Frame("110#X2;4/x/"), limited), EConvertError);
    // With a count of 3 and two indexes, the third is read from what follows the last "/": the
    // check digits and the closing escape, which are no number.
    EXPECT_THROW(ParseConcessionIndexes(Frame("110#X3;1/2/"), limited), EConvertError)
        << "a count beyond the indexes reads the check digits as one";
    // Five records above the limit. Index and position are the same here, so a last kept index
    // equal to the limit proves that the first records are kept and the surplus at the end is
    // dropped.
    QByteArray many = "110#X" + QByteArray::number(kMaxDeviceRecords + 5) + ";";
    for (int i = 1; i <= kMaxDeviceRecords + 5; ++i)
        many += QByteArray::number(i) + "/";
    const QList<int> capped = ParseConcessionIndexes(Frame(many), limited);
    EXPECT_EQ(capped.size(), kMaxDeviceRecords);
    EXPECT_EQ(capped.back(), kMaxDeviceRecords);
    EXPECT_TRUE(limited);

    TControlState grid = InitialState(TConcessionsFrameSpec)["Concessions"];
    // The value field "10$" is split: "10" goes to the value cell and the "$" becomes the yes
    // check cell. The two amounts after it have no column and are left out, and the name ends at
    // "\r". The second entry has no "$" and gets the no cell.
    ParseConcessionEntry(Frame("112#X5/2/10$/1.00/2.00/Ulga " + Meadow + "\r"), grid, 1);
    ParseConcessionEntry(Frame("112#X6/2/15/0/0/Dzieci\r"), grid, 2);
    EXPECT_EQ(grid.Cells[1], (QByteArrayList{"5", "2", "10", ConcessionYes, "Ulga " + Meadow}));
    EXPECT_EQ(grid.Cells[2], (QByteArrayList{"6", "2", "15", ConcessionNo, "Dzieci"}));
}

TEST(ConcessionInfo, ValueInZlotyOrPercent)
{
    struct Case {
        QByteArray value, line;
    };
    // The two answers differ only in the "$" after the value, which decides between "zł" and "%"
    // in the shown line.
    for (const Case &c :
         {Case{"10", ToBytes("Wysokość ulgi: 10 %")}, Case{"10$", ToBytes("Wysokość ulgi: 10 zł")}}) {
        // A new state for each case, so the lines compared are those of one answer.
        TFrameState s = InitialState(TConcessionInfoFrameSpec);
        s["ConcessionIndex"].Text = "5";
        EXPECT_EQ(TConcessionInfoFrameSpec.BuildRequest(s, PlainContext()), TPackets{"112;5#s"});
        // The same answer layout that ParseConcessionEntry reads into the grid. Here the two
        // amounts are shown as well, the first for the receipt and the second for the printer.
        TConcessionInfoFrameSpec.Parse(s, Frame("112#X5/2/" + c.value + "/1.20/1.30/Ulga\r"));
        EXPECT_EQ(s["Data"].Lines,
                  (QList<QByteArray>{"Indeks ulgi: 5", "Indeks grupy ulg: 2", c.line,
                                     ToBytes("Wartość ulgi (paragon): 1.20"),
                                     ToBytes("Wartość ulgi (drukarka): 1.30"), "Nazwa ulgi: \"Ulga\""}));
    }
}

TEST(ConcessionInfo, CountsAndReports)
{
    TFrameState groups = InitialState(TConcessionGroupsInfoFrameSpec);
    // The running number and the device's index are separate things: the second group is number 2
    // and has index 4.
    TConcessionGroupsInfoFrameSpec.Parse(groups, Frame("111#X2;1/Rodzina\r4/Seniorzy\r"));
    EXPECT_EQ(groups["Data"].Lines,
              (QList<QByteArray>{ToBytes("Ilość grup ulg: 2"),
                                 ToBytes("Grupa ulg nr 1 o indeksie 1 ma nazwę \"Rodzina\""),
                                 ToBytes("Grupa ulg nr 2 o indeksie 4 ma nazwę \"Seniorzy\"")}));

    TFrameState daily = InitialState(TDailyReportConcessionsInfoFrameSpec);
    daily["DailyReportNumber"].Text = "17";
    EXPECT_EQ(TDailyReportConcessionsInfoFrameSpec.BuildRequest(daily, PlainContext()), TPackets{"113#s17/"});
    // The first line is the report number and its date. After "\r" comes the count of concessions,
    // then index, value and number granted for each: "1/3/5.00/2/" is one concession, index 3,
    // value 5.00, granted twice.
    TDailyReportConcessionsInfoFrameSpec.Parse(daily, Frame("113#X17/2024-05-07 21:00\r1/3/5.00/2/"));
    EXPECT_EQ(daily["Data"].Lines,
              (QList<QByteArray>{"Nr raportu dobowego: 17", "Data i czas raportu dobowego: 2024-05-07 21:00",
                                 ToBytes("Ilość aktywnych ulg: 1"), "---", "Indeks ulgi: 3",
                                 ToBytes("Wartość ulgi: 5.00"), ToBytes("Ilość udzielonych ulg: 2")}));

    TFrameState none = InitialState(TConcessionsInfoFrameSpec);
    // A count that is no number is shown as 0 and raises no error, in line with the empty list
    // ParseConcessionIndexes gives for it.
    TConcessionsInfoFrameSpec.Parse(none, Frame("110#Xx;"));
    EXPECT_EQ(none["Data"].Lines, QList<QByteArray>{ToBytes("Ilość ulg: 0")});
}

TEST(DailyReportsRange, RequestsAndRangeKind)
{
    TFrameState s = InitialState(TDailyReportsConcessionsInfoFrameSpec);
    // Both dates carry a time of day so that the packet can be seen to leave it out.
    s["FromDate"].Date = Day(2024, 1, 2, 13, 5);
    s["ToDate"].Date = Day(2024, 5, 7, 8, 0);
    EXPECT_EQ(DailyReportsRangePacket(s), "115#s2024-01-02\r2024-05-07\r") << "dates only";
    EXPECT_FALSE(s["FromNumber"].Visible);
    // Writing the index into a bare state triggers nothing, so the reaction is called by hand.
    // With widgets the change of the combo box does it.
    s["RangeType"].Index = 1;
    TDailyReportsConcessionsInfoFrameSpec.React(s, "RangeType");
    EXPECT_TRUE(s["FromNumber"].Visible && s.Enabled("ToNumber"));
    EXPECT_FALSE(s["FromDate"].Visible || s.Enabled("ToDate"));
    // The range type picks the command as well as the fields: 115 with two date lines, 114 with
    // two numbers. The 0 and 10000 are the initial values of the number fields.
    EXPECT_EQ(DailyReportsRangePacket(s), "114#s0/10000/");
}

TEST(ConcessionCalculationMethod, TaskEnablesTheRunButtons)
{
    // The first half works on the state alone, where the method's index goes straight into the
    // packet: 0 gives "0$r", 1 gives "1$r". The second half needs real widgets to follow the
    // change of task.
    TFrameState s = InitialState(TConcessionCalculationMethodFrameSpec);
    EXPECT_TRUE(s.Enabled("ButtonSend"));
    EXPECT_FALSE(s.Enabled("ButtonRead"));
    EXPECT_EQ(BuildPackets(TConcessionCalculationMethodFrameSpec, s, PlainContext()), TPackets{"0$r"});
    s["Method"].Index = 1;
    EXPECT_EQ(BuildPackets(TConcessionCalculationMethodFrameSpec, s, PlainContext()), TPackets{"1$r"});

    // The frame has no parent, so the unique_ptr is its sole owner.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TConcessionCalculationMethodFrameSpec, nullptr));
    auto *task = frame->findChild<QComboBox *>("Task");
    auto *method = frame->findChild<QComboBox *>("Method");
    task->setCurrentIndex(1);
    EXPECT_FALSE(frame->findChild<QPushButton *>("ButtonSend")->isEnabled());
    EXPECT_TRUE(frame->findChild<QPushButton *>("ButtonRead")->isEnabled());
    // Changing to reading clears the choice, so whatever the box shows afterwards comes from an
    // answer and not from an earlier selection.
    EXPECT_EQ(method->currentIndex(), -1);
    // Hands the frame an answer directly, with no device or link in between.
    SpecCoreOf(frame.get())->RunParse(Frame("$R1/"));
    EXPECT_EQ(method->currentIndex(), 1) << "the indirect method";
    SpecCoreOf(frame.get())->RunParse(Frame("$Rx/"));
    EXPECT_EQ(method->currentIndex(), -1) << "no number clears the choice";
    // The box stands at -1 at this point, so finding 0 after the change shows that the method was
    // chosen again and not merely kept.
    task->setCurrentIndex(0);
    EXPECT_EQ(method->currentIndex(), 0) << "programming chooses the direct method again";
    EXPECT_TRUE(frame->findChild<QPushButton *>("ButtonSend")->isEnabled());
}

TEST(Concessions, ProgrammedAndReadBackOnTheDevice)
{
    // Declared outside the loop, so it records the messages of both transports. The check after
    // the loop then covers the two runs together.
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        // A new emulator for each transport, so the pty run cannot read back what the TCP run
        // stored. Port 0 lets the system pick a free one.
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TConcessionsFrame frame;
        auto *grid = frame.findChild<TStringGrid *>("Concessions");
        FillConcessions(*grid, 45);
        const auto sent = RunOnEmulator(
            emu, tcp, frame, [&] { frame.ExecuteSend(); }, 3);
        ASSERT_EQ(sent.size(), 3) << (tcp ? "tcp" : "pty");
        EXPECT_EQ(sent[2].count('\r'), 5);

        // A second frame does the reading. Its grid never held the 45 entries, so they can only
        // have come from the device.
        TConcessionsFrame reader;
        auto *readGrid = reader.findChild<TStringGrid *>("Concessions");
        // A leftover entry below the 45 rows that the reading fills. It stays visible unless the
        // grid is cleared first.
        readGrid->SetCell(0, 50, "99");
        // The reading has two phases: one request for the list of indexes and then one for each of
        // the 45 entries, 46 in all.
        const auto reads = RunOnEmulator(
            emu, tcp, reader, [&] { reader.ExecuteRead(); }, 46);
        ASSERT_EQ(reads.size(), 46);
        EXPECT_EQ(reads[0], "110#s");
        EXPECT_EQ(reads[45], "112;45#s");
        // The row after the last entry must be empty, so the comparison of rows 1 to 45 covers
        // everything that was read.
        EXPECT_TRUE(readGrid->Cell(0, 46).isEmpty());
        for (int row = 1; row <= 45; ++row)
            for (int col = 0; col < 5; ++col)
                EXPECT_EQ(readGrid->Cell(col, row), grid->Cell(col, row)) << row << "," << col;
        EXPECT_EQ(ToBytes(readGrid->Cell(3, 2)), ConcessionNo) << "a percentage reads back as A8";
        EXPECT_EQ(ToBytes(readGrid->Cell(3, 1)), ConcessionYes);
        EXPECT_TRUE(readGrid->Cell(0, 50).isEmpty()) << "the grid is emptied first";
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(Concessions, GroupsProgrammedAndReadBack)
{
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TConcessionGroupsFrame frame;
        auto *grid = frame.findChild<TStringGrid *>("ConcessionGroups");
        // Rows 1 and 3 are filled with a gap between them. The packet has no trace of the gap, so
        // reading back puts the entries in rows 1 and 2 and leaves row 3 empty.
        grid->SetCell(0, 1, "1");
        grid->SetCell(1, 1, "Rodzina");
        grid->SetCell(0, 3, "4");
        grid->SetCell(1, 3, "Łąka");
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, frame, [&] { frame.ExecuteSend(); }, 1),
                  QList<QByteArray>{"2@R1/Rodzina\r4/" + Meadow + "\r"});
        TConcessionGroupsFrame reader;
        // One request is enough here, as the answer carries the names along with the indexes.
        RunOnEmulator(
            emu, tcp, reader, [&] { reader.ExecuteRead(); }, 1);
        auto *read = reader.findChild<TStringGrid *>("ConcessionGroups");
        EXPECT_EQ(read->Cell(0, 1), "1");
        EXPECT_EQ(read->Cell(0, 2), "4");
        EXPECT_EQ(read->Cell(1, 2), "Łąka");
        EXPECT_TRUE(read->Cell(0, 3).isEmpty());
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(Concessions, CheckCellsToggleAndKeepTheirBytesInTheFile)
{
    TScriptedMessageBoxes boxes;
    TConcessionsFrame frame;
    auto *grid = frame.findChild<TStringGrid *>("Concessions");
    FillConcessions(*grid, 2);
    // The frame needs a size and has to be shown before the cells have a place on screen to click.
    // visualItemRect gives viewport coordinates, so the presses below go to the viewport and not
    // to the grid.
    frame.resize(600, 400);
    frame.show();
    // Row 2 is even and so starts as no. The first press must tick it and the second take the tick
    // away, which leaves the cells as they were filled for the file check.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 3)).center());
    EXPECT_EQ(ToBytes(grid->Cell(3, 2)), ConcessionYes) << "a click ticks";
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(2, 3)).center());
    EXPECT_EQ(ToBytes(grid->Cell(3, 2)), ConcessionNo);

    QTemporaryDir dir;
    TScriptedFileChooser chooser;
    // The answer is set before the click, because the file is asked for while the click is being
    // handled.
    chooser.Answer(dir.filePath("a.ulgi"));
    frame.findChild<QPushButton *>("Save")->click();
    QFile file(dir.filePath("a.ulgi"));
    // Opened without the text flag, so the "\r\n" line ends reach the comparison unchanged.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file counts the data rows from 0: grid row 1, ticked, is Row_0 with byte FE, and grid
    // row 2 is Row_1 with A8.
    EXPECT_TRUE(bytes.contains("Row_0=\xfe\r\n")) << "the check cells as their bytes";
    EXPECT_TRUE(bytes.contains("Row_1=\xa8\r\n"));

    // Emptied before loading, so the values checked afterwards must come from the file.
    frame.findChild<QPushButton *>("Clear")->click();
    EXPECT_TRUE(grid->Cell(0, 1).isEmpty());
    chooser.Answer(dir.filePath("a.ulgi"));
    frame.findChild<QPushButton *>("Load")->click();
    EXPECT_EQ(ToBytes(grid->Cell(3, 1)), ConcessionYes);
    EXPECT_EQ(grid->Cell(4, 2), "Ulga 2");
    EXPECT_EQ(chooser.Requests().back().Title, "Z jakiego pliku odczytać dane ulg?");

    // A directory cannot be opened for writing as a file, which forces the failure message.
    // Exactly one request also shows that the good save and the load before it raised none.
    chooser.Answer(dir.path());
    frame.findChild<QPushButton *>("Save")->click();
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Text, rstrConcessionsSaveFailed);

    grid->SetCell(0, 3, "3");
    grid->SetCell(3, 3, FromBytes(ConcessionNo));
    EXPECT_TRUE(frame.grab().save(testsupport::outputDir("console-transactions") + "/concessions.png"));
}

TEST(Concessions, ReadsStopAtTheLimit)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    // The device claims 999999999 records but has two. The parser must be bounded by the limit and
    // not by the announced count.
    emu.withState([](EmulatorState &S) {
        S.values.insert("concessions", "1/0/5/A\r2/0/6/B\r");
        S.values.insert("concessions.count", "999999999");
    });
    std::unique_ptr<TBasicFrame> info(CreateSpecFrame(TConcessionsInfoFrameSpec, nullptr));
    RunOnEmulator(
        emu, true, *info, [&] { info->Execute(); }, 1);
    const QList<QByteArray> lines = SpecCoreOf(info.get())->State()["Data"].Lines;
    // One line for the count, one for each record up to the limit, and the limit message at the
    // end. Record n stands in lines[n], so lines[3] is the first one past the two real indexes.
    // Unlike ParseConcessionIndexes, this parser does not throw there: it shows the rest of the
    // frame and then empty values.
    ASSERT_EQ(lines.size(), 1 + kMaxDeviceRecords + 1);
    EXPECT_EQ(lines[0], ToBytes("Ilość ulg: 999999999"));
    EXPECT_EQ(lines[2], ToBytes("Indeks ulgi nr 2: 2"));
    EXPECT_TRUE(lines[3].endsWith("\x1b\\"))
        << "past the indexes: the rest of the frame, as the device sent it";
    EXPECT_EQ(lines[4], ToBytes("Indeks ulgi nr 4: "));
    EXPECT_EQ(lines.back(), ToBytes("Odczyt przerwany: urządzenie przysłało więcej niż 10000 rekordów."));
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(DailyReportsRange, ReadsReportsUntilZeroOrTheLimit)
{
    TScriptedMessageBoxes boxes;
    struct Case {
        QByteArray reports;
        int blocks;
    };
    // The list is what the device answers report by report, and 0 ends the range. The first case
    // must show three reports, the second none.
    for (const bool tcp : {true, false})
        for (const Case &c : {Case{"3,4,5,0", 3}, Case{"0", 0}}) {
            DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
            emu.withState([&](EmulatorState &S) { S.values.insert("reports", c.reports); });
            TDailyReportsConcessionsInfoFrame frame;
            frame.findChild<QComboBox *>("RangeType")->setCurrentIndex(1);
            frame.findChild<QLineEdit *>("FromNumber")->setText("3");
            // One request opens the range and one follows for each number in the list, the final 0
            // included: "3,4,5,0" makes 1 + 4 = 5, which is blocks + 2.
            const auto sent = RunOnEmulator(
                emu, tcp, frame, [&] { frame.Execute(); }, c.blocks + 2);
            // The count is checked as well as awaited, so a request sent after the 0 would be
            // noticed.
            EXPECT_EQ(sent.size(), c.blocks + 2);
            EXPECT_EQ(sent.value(0), "114#s3/10000/");
            const QList<QByteArray> lines = frame.State()["Data"].Lines;
            EXPECT_EQ(lines.count("---"), c.blocks) << c.reports.toStdString();
            if (c.blocks == 3) {
                EXPECT_EQ(lines.front(), "Nr raportu dobowego: 3");
                EXPECT_TRUE(lines.contains("Nr raportu dobowego: 5"));
                EXPECT_TRUE(lines.back().isEmpty()) << "each report ends with an empty line";
            } else {
                EXPECT_TRUE(lines.isEmpty()) << "a first report 0 adds nothing";
            }
        }

    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    emu.withState([](EmulatorState &S) { S.values.insert("reports.endless", "1"); });
    TDailyReportsConcessionsInfoFrame frame;
    // No 0 ever comes, so the reading stops by itself after the range request and as many reports
    // as the limit allows. That is one request fewer than blocks + 2.
    RunOnEmulator(
        emu, true, frame, [&] { frame.Execute(); }, kMaxDeviceRecords + 1);
    const QList<QByteArray> lines = frame.State()["Data"].Lines;
    EXPECT_EQ(lines.count("---"), kMaxDeviceRecords);
    EXPECT_EQ(lines.back(), ReadLimitLine()) << "an endless range stops with the limit message";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ConcessionCalculationMethod, ProgrammedAndReadOnTheDevice)
{
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TConcessionCalculationMethodFrameSpec, nullptr));
        // CreateSpecFrame returns the base type, while sending and reading are separate calls on
        // TSendOrReadFrame. The cast gives a borrowed pointer; the unique_ptr stays the owner.
        auto *send = dynamic_cast<TSendOrReadFrame *>(frame.get());
        frame->findChild<QComboBox *>("Method")->setCurrentIndex(1);
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, *frame, [&] { send->ExecuteSend(); }, 1),
                  QList<QByteArray>{"1$r"});
        // The change of task clears the method box, so the index 1 found at the end was read from
        // the device, where the "1$r" above had put it.
        frame->findChild<QComboBox *>("Task")->setCurrentIndex(1);
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, *frame, [&] { send->ExecuteRead(); }, 1),
                  QList<QByteArray>{"2$r"});
        EXPECT_EQ(frame->findChild<QComboBox *>("Method")->currentIndex(), 1);
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace

namespace {

TEST(ConcessionFrames, Pictures)
{
    // Each entry is a function that makes its frame, so the frames are created only when
    // SavePictures calls for them. The concessions grid is absent because the check cell test
    // saves its picture with filled rows.
    SavePictures({
        {[] { return new TConcessionGroupsFrame; }, "concession-groups"},
        {[] { return CreateSpecFrame(TConcessionInfoFrameSpec, nullptr); }, "concession-info"},
        {[] { return CreateSpecFrame(TConcessionsInfoFrameSpec, nullptr); }, "concessions-info"},
        {[] { return CreateSpecFrame(TConcessionGroupsInfoFrameSpec, nullptr); }, "concession-groups-info"},
        {[] { return CreateSpecFrame(TDailyReportConcessionsInfoFrameSpec, nullptr); },
         "daily-report-concessions"},
        {[] { return new TDailyReportsConcessionsInfoFrame; }, "daily-reports-concessions"},
        {[] { return CreateSpecFrame(TConcessionCalculationMethodFrameSpec, nullptr); }, "concession-method"},
    });
}

} // namespace
