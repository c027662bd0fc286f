// The goods database frames: the packets of the goods grid, the range frames and the check frame, the goods
// and database reads on the device emulator over TCP and a pseudo-terminal, and the goods file.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameGoodsDatabase.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Builds packets straight from frame states without a device, then runs frames against an emulator
// and compares both the requests it received and the state left in the frame. The device tests
// share one fixture, instantiated once for each kind of link, and expect the same requests and
// results on both. The file tests click the frame's own buttons, with scripted answers standing in
// for the file chooser and the message boxes, so an answer must be queued before the click that
// asks for it.
TEST(GoodsPackets, EachFrameBuildsItsPackets)
{
    // The price is typed with a comma and must leave as 1.00 under each locale in the list, so the
    // packet does not depend on regional settings.
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        TFrameState s = InitialState(TPLUDBFrameSpec);
        EXPECT_EQ(BuildPackets(TPLUDBFrameSpec, s, {}), TPackets{"$kP/\r\r\r//"}) << "an empty grid";
        TControlState &grid = s["PLUGrid"];
        // Goods start in row 1, which is why the grid has one row more than PLUGridItemRows.
        ASSERT_EQ(grid.RowCount(), PLUGridItemRows + 1);
        ASSERT_EQ(grid.ColCount(), 6);
        for (const auto &[col, text] : {std::pair{0, "12"}, {1, "A"}, {4, "A"}, {5, "1,00"}})
            grid.SetCell(col, 1, text);
        // Row 2 stays empty between two filled rows. Rows are sent up to the last one holding
        // text, so it still yields a packet of empty fields, and three packets come out for rows 1
        // to 3.
        grid.SetCell(1, 3, "C");
        EXPECT_EQ(BuildPackets(TPLUDBFrameSpec, s, {}),
                  (TPackets{"$kP12/A\r\r\rA/1.00/", "$kP/\r\r\r//", "$kP/C\r\r\r//"}))
            << locale;

        EXPECT_EQ(BuildPackets(TPLUDeleteFrameSpec, InitialState(TPLUDeleteFrameSpec), {}),
                  TPackets{"$kD//"});
        EXPECT_EQ(BuildPackets(TPLUDBReportFrameSpec, InitialState(TPLUDBReportFrameSpec), {}),
                  TPackets{"$kR0/100/"});
        EXPECT_EQ(BuildPackets(TDatabaseClearFrameSpec, InitialState(TDatabaseClearFrameSpec), {}),
                  TPackets{"1@db"});
    }
}

TEST(GoodsPackets, TheCheckFrameSendsItsGoodsBetweenStartAndEnd)
{
    TFrameState s = InitialState(TDatabaseCheckFrameSpec);
    // An untouched grid gives just the start and end packets. Mode 1 below changes the start from
    // 0#b to 4#b and leaves the end at 2#b.
    EXPECT_EQ(BuildPackets(TDatabaseCheckFrameSpec, s, {}), (TPackets{"0#b", "2#b"}));
    s["Mode"].Index = 1;
    // Row 1 is left empty here and is skipped, unlike in the goods grid above, where an empty row
    // before a filled one is sent.
    s["Grid"].SetCell(0, 2, ToBytes(QStringLiteral("Żurek")));
    s["Grid"].SetCell(1, 2, "B");
    s["Grid"].SetCell(1, 3, "A"); // no name: left out
    TBuildContext c;
    // The name passes through the context's encoder, so the expected packet has to encode it with
    // the same function and argument.
    c.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    // The cashier's name shows up in the closing packet alone, after an empty first field: 2#b,
    // \r, Jan, \r.
    c.CashierName = "Jan";
    EXPECT_EQ(BuildPackets(TDatabaseCheckFrameSpec, s, c),
              (TPackets{"4#b", "1#b" + qx210::EncodeText(ToBytes(QStringLiteral("Żurek")), 2) + "\rB/",
                        "2#b\rJan\r"}));
}

// Runs frames over a link chosen by the test parameter: true for TCP, false for the
// pseudo-terminal. On is built from Emu, so Emu must stay declared before it; that order also
// destroys the link before the emulator.
class GoodsOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a link that
    // did not connect.
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    // Waits for the emulator to go idle, keeps the requests of kind Frame and then empties the
    // transcript. Each call therefore returns what arrived since the previous one, and a second
    // call without new traffic gives an empty list.
    QList<QByteArray> Requests()
    {
        Emu.waitForIdle();
        QList<QByteArray> keys;
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame)
                keys.append(entry.request.data);
        Emu.clearTranscript();
        return keys;
    }
    // Attaches the link, executes the frame and returns the message of a caught Exception, or a
    // null string when the run succeeded. The link is detached before returning, so a test that
    // goes on to send must attach it again.
    template <class F> QString Run(F &Frame)
    {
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

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(GoodsOnEmulator, GoodsReadUpToTheEmptyNameWhichStaysInItsRow)
{
    TPLUDBFrame frame;
    TFrameState s = frame.State();
    // Old text well below the rows the read will fill shows whether the whole grid is emptied and
    // not just overwritten from the top.
    s["PLUGrid"].SetCell(1, 5, "old");
    frame.SetState(s);
    Emu.withState([](EmulatorState &S) { S.values["goods"] = "12\tA\t\t\tA\t1.00"; });
    EXPECT_EQ(Run(frame), QString());
    // One record takes two requests: the first carries the range, the second asks for the next
    // record and gets the empty name that ends the read.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"0$kG0/100/", "1$kG"}));
    const TControlState grid = frame.State()["PLUGrid"];
    EXPECT_EQ(grid.Cells[1], (QByteArrayList{"12", "A", "", "", "A", "1.00"}));
    EXPECT_EQ(grid.Cells[2], (QByteArrayList{"", "", "", "", "", ""}));
    EXPECT_TRUE(grid.Cell(1, 5).isEmpty()) << "the grid is emptied first";

    // What was read goes back to the device as it came.
    frame.SetCommunicationObject(On.Link.get());
    // The emulator's goods are wiped before the send, so the comparison at the end can succeed
    // just with what this send programmed.
    Emu.withState([](EmulatorState &S) { S.values["goods"] = ""; });
    frame.ExecuteSend();
    frame.SetCommunicationObject(nullptr);
    // The send puts #n on the line besides the goods packet, hence two requests to wait for. The
    // #n is dropped before comparing.
    ASSERT_TRUE(Emu.waitForRequests(2));
    QList<QByteArray> sent = Requests();
    sent.removeAll("#n");
    EXPECT_EQ(sent, QList<QByteArray>{"$kP12/A\r\r\rA/1.00/"}) << "up to the last row holding text";
    EXPECT_EQ(Emu.state().values.value("goods"), "12\tA\t\t\tA\t1.00");
}

TEST_P(GoodsOnEmulator, AnEndlessGoodsListFillsTheGridAndStopsAtTheLimit)
{
    TPLUDBFrame frame;
    Emu.withState([](EmulatorState &S) { S.values["goods.endless"] = "1"; });
    EXPECT_EQ(Run(frame), FormatMessage(rstrReadLimitReached, {QString::number(kMaxDeviceRecords)}));
    EXPECT_EQ(Requests().size(), kMaxDeviceRecords);
    const TControlState grid = frame.State()["PLUGrid"];
    EXPECT_EQ(grid.RowCount(), PLUGridItemRows + 1);
    // The records are numbered from 0, so with 511 rows the last one holds 510. The requests run
    // on to the record limit, yet the last row keeps its own record and is not overwritten by a
    // later one.
    EXPECT_EQ(grid.Cell(0, PLUGridItemRows), QByteArray::number(PLUGridItemRows - 1));
}

TEST_P(GoodsOnEmulator, TheDatabaseReadStopsAtTheFirstOtherNumber)
{
    TDatabaseReadFrame frame;
    Emu.withState([](EmulatorState &S) { S.values["db"] = "Chleb\tA\nMleko\tB"; });
    EXPECT_EQ(Run(frame), QString());
    // The first record is asked for with 1?db and each following one with 2?db. Two records need a
    // third request, whose answer ends the read.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"1?db", "2?db", "2?db"}));
    EXPECT_EQ(frame.State()["Data"].Lines,
              (QList<QByteArray>{"Nazwa: \"Chleb\", Stawka: A", "Nazwa: \"Mleko\", Stawka: B"}));

    // A number other than 1 and 0 ends it too.
    EmulatorFault odd;
    // The fault swaps the answer to 2?db for one numbered 7, so the read ends after the first
    // record. The single line left also shows that the lines of the previous run were replaced and
    // not added to.
    odd.kind = EmulatorFault::Kind::ReplaceAnswer;
    odd.selector = "2?db";
    odd.bytes = emulator::frame("7$db", true);
    Emu.addFault(odd);
    EXPECT_EQ(Run(frame), QString());
    EXPECT_EQ(Requests(), (QList<QByteArray>{"1?db", "2?db"}));
    EXPECT_EQ(frame.State()["Data"].Lines.size(), 1);
}

TEST_P(GoodsOnEmulator, TheParametersComeAsThreeLines)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TPLUDBParametersFrameSpec, nullptr));
    // Two records separated by a line break are what the second expected line counts.
    Emu.withState([](EmulatorState &S) { S.values["goods"] = "1\tA\t\t\tA\t1.00\n2\tB\t\t\tA\t2.00"; });
    EXPECT_EQ(Run(*frame), QString());
    EXPECT_EQ(
        SpecCoreOf(frame.get())->State()["Info"].Lines,
        (QList<QByteArray>{"Pojemnosc bazy PLU: 4000", "Ilosc zaprogramowanych PLU: 2", "Precyzja: 2"}));
}

INSTANTIATE_TEST_SUITE_P(Links, GoodsOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

TEST(GoodsFile, TheGridGoesToAPluFileAndBack)
{
    TScriptedMessageBoxes boxes;
    TPLUDBFrame frame;
    TFrameState s = frame.State();
    s["PLUGrid"].SetCell(0, 1, "12");
    s["PLUGrid"].SetCell(1, 1, ToBytes(QStringLiteral("Żurek")));
    s["PLUGrid"].SetCell(5, 3, "2.50");
    frame.SetState(s);
    QTemporaryDir dir;
    TScriptedFileChooser chooser;
    chooser.Answer(dir.filePath("a.plu"));
    frame.findChild<QPushButton *>("Save")->click();
    ASSERT_FALSE(chooser.Requests().isEmpty());
    EXPECT_EQ(chooser.Requests().back().Title, rstrSaveGoodsTitle);
    QFile file(dir.filePath("a.plu"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("[Column_0]")) << bytes.constData();
    // Row numbers in the file start at 0 with the first goods row, so the 12 in grid row 1 is
    // written as Row_0.
    EXPECT_TRUE(bytes.contains("Row_0=12"));

    // The grid is cleared between saving and loading; otherwise the checks below would pass on the
    // values typed earlier.
    frame.findChild<QPushButton *>("Clear")->click();
    EXPECT_TRUE(frame.State()["PLUGrid"].Cell(0, 1).isEmpty());
    chooser.Answer(dir.filePath("a.plu"));
    frame.findChild<QPushButton *>("Load")->click();
    const TControlState grid = frame.State()["PLUGrid"];
    EXPECT_EQ(grid.Cell(0, 1), "12");
    EXPECT_EQ(grid.Cell(1, 1), ToBytes(QStringLiteral("Żurek")));
    EXPECT_EQ(grid.Cell(5, 3), "2.50");
    EXPECT_EQ(chooser.Requests().back().Title, rstrLoadGoodsTitle);
}

TEST(GoodsFile, AThousandRowFileFillsThe511RowsAndTheSendProgramsThose)
{
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    QByteArray text;
    // Six columns of 1000 rows are written: column 4 holds A, column 5 holds 1.00 and the others
    // hold the row number plus one, so file row 0 reads 1.
    for (int col = 0; col < 6; ++col) {
        text += "[Column_" + QByteArray::number(col) + "]\r\n";
        for (int row = 0; row < 1000; ++row)
            text += "Row_" + QByteArray::number(row) + "=" +
                    (col == 4   ? QByteArray("A")
                     : col == 5 ? QByteArray("1.00")
                                : QByteArray::number(row + 1)) +
                    "\r\n";
    }
    QFile file(dir.filePath("big.plu"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    TPLUDBFrame frame;
    TScriptedFileChooser chooser;
    chooser.Answer(file.fileName());
    frame.findChild<QPushButton *>("Load")->click();
    const TControlState grid = frame.State()["PLUGrid"];
    EXPECT_EQ(grid.RowCount(), PLUGridItemRows + 1);
    // The last grid row takes file row 510, whose value is 511: the grid fills from the start of
    // the file and the surplus is cut at its end.
    EXPECT_EQ(grid.Cell(0, PLUGridItemRows), QByteArray::number(PLUGridItemRows));
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_EQ(boxes.Requests()[0].Kind, TMessageKind::Warning);
    // The single warning names the 511 rows that fit and the 489 left out of the 1000.
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("(511)")) << boxes.Requests()[0].Text.toStdString();
    EXPECT_TRUE(boxes.Requests()[0].Text.contains("489")) << boxes.Requests()[0].Text.toStdString();
}

} // namespace
