// The printouts around a sale: the definition printed after a receipt (its packets, quote escaping, the
// status checks between its packets on the emulator, its grid files), the non-fiscal printout, the receipt
// copy and the bar code.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DQX210.Protocol.h"
#include "FileChooser.h"
#include "FrameBarCodePrinting.h"
#include "FrameNonFiscalPrintoutOperations.h"
#include "FramePrintReceiptCopy.h"
#include "FramePrintouAfterReceipt.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Checks the packets of four printout frames by filling a frame's fields and comparing the result
// with literal byte strings. Part of the tests need no window: InitialState gives a TFrameState,
// React runs a button or a changed choice on it, and BuildPackets turns it into packets. The
// grid-file test clicks the buttons of a real frame while a scripted chooser supplies the file
// names. The emulator tests call Execute over both kinds of link and read the transcript, so they
// also cover the status requests between packets.
QByteArray B(const char *Utf8)
{
    return ToBytes(QString::fromUtf8(Utf8));
}

// Tests that pass an empty context expect text exactly as B() gives it; with this context a field
// that goes through EncodeText comes out in other bytes, which is how the encoding test tells the
// two apart.
TBuildContext Mazovia()
{
    TBuildContext c;
    c.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    return c;
}

// The definition grid emptied, then the rows given (attributes, text) from row 1.
TFrameState Definition(const std::vector<std::pair<QByteArray, QByteArray>> &Rows)
{
    TFrameState s = InitialState(TPrintouAfterReceiptFrameSpec);
    // A new state already holds the sample definition, so without this step its remaining rows
    // would follow the rows of the case.
    TPrintouAfterReceiptFrameSpec.React(s, "Clear");
    for (size_t i = 0; i < Rows.size(); ++i) {
        // Row 0 holds the headers, so Rows[0] goes to grid row 1. Column 0 takes the attributes
        // and column 1 the text.
        s["Lines"].SetCell(0, int(i) + 1, Rows[i].first);
        s["Lines"].SetCell(1, int(i) + 1, Rows[i].second);
    }
    return s;
}

TEST(PrintoutAfterReceipt, EscapeQuotes)
{
    // A quote gets a backslash unless one already stands before it, so escaping an escaped text
    // changes nothing. In the mixed case only the first quote gains a backslash. A backslash with
    // no quote after it is not doubled.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"bez cudzysłowu", "bez cudzysłowu"}, {"\"a\"", "\\\"a\\\""}, {"\\\"a\\\"", "\\\"a\\\""},
        {"x\"y\\\"z", "x\\\"y\\\"z"},         {"\\a\\", "\\a\\"},     {"", ""},
    };
    for (const auto &[text, sent] : cases)
        EXPECT_EQ(EscapeQuotes(text), sent) << text.constData();
}

TEST(PrintoutAfterReceipt, Packets)
{
    struct Case {
        const char *Name;
        std::vector<std::pair<QByteArray, QByteArray>> Rows;
        int Action;
        TPackets Packets;
    };
    // Each row becomes one 2@ws packet with attributes, CR, text, CR, placed between 1@ws and
    // 3@ws. Rows stop after the last filled one, so a gap inside is sent as an empty line, while
    // an empty grid still gives one row. Deleting sends 4@ws alone, even with a filled grid.
    const Case cases[] = {
        {"row 1 only", {{"NW2", B("Tytuł")}}, 0, {"1@ws", "2@wsNW2\r" + B("Tytuł") + "\r", "3@ws"}},
        {"empty grid: row 1 as an empty line", {}, 0, {"1@ws", "2@ws\r\r", "3@ws"}},
        {"empty rows inside go as empty lines",
         {{"I", "a"}, {"", ""}, {"", "\"c\""}},
         0,
         {"1@ws", "2@wsI\ra\r", "2@ws\r\r", "2@ws\r\\\"c\\\"\r", "3@ws"}},
        {"a plain and an escaped mark are sent alike",
         {{"", "\"x\""}, {"", "\\\"x\\\""}},
         0,
         {"1@ws", "2@ws\r\\\"x\\\"\r", "2@ws\r\\\"x\\\"\r", "3@ws"}},
        {"delete", {{"NW2", "x"}}, 1, {"4@ws"}},
    };
    for (const Case &c : cases) {
        TFrameState s = Definition(c.Rows);
        s["Action"].Index = c.Action;
        EXPECT_EQ(BuildPackets(TPrintouAfterReceiptFrameSpec, s, {}), c.Packets) << c.Name;
    }

    // The sample definition of a new frame: the title, the author line and 25 poem lines.
    const TPackets sample =
        BuildPackets(TPrintouAfterReceiptFrameSpec, InitialState(TPrintouAfterReceiptFrameSpec), {});
    // One opening packet, 27 rows and one closing packet make 29. The opening packet has index 0,
    // so sample[n] is grid row n for the rows checked below. The size is asserted because those
    // lines index into the list.
    ASSERT_EQ(sample.size(), 29u);
    EXPECT_TRUE(sample[1].startsWith("2@wsNW2\r"));
    EXPECT_TRUE(sample[2].startsWith("2@wsI\r"));
    EXPECT_EQ(sample[7], "2@ws\r\r") << "the empty line between the stanzas";
}

TEST(PrintoutAfterReceipt, ClearEmptiesTheDataCellsOnly)
{
    TFrameState s = InitialState(TPrintouAfterReceiptFrameSpec);
    // The sample fills only the first 27 rows; a cell far below them shows that Clear does not
    // stop where the sample ends.
    s["Lines"].SetCell(1, 511, "last");
    TPrintouAfterReceiptFrameSpec.React(s, "Clear");
    for (int row = 1; row < s["Lines"].RowCount(); ++row)
        for (int col = 0; col < 2; ++col)
            ASSERT_TRUE(s["Lines"].Cell(col, row).isEmpty()) << row << "/" << col;
    EXPECT_EQ(s["Lines"].Cell(0, 0), "Atrybuty");
    EXPECT_EQ(s["Lines"].Cell(1, 0), "Tekst");
}

TEST(NonFiscalPrintout, PacketsAndEnabling)
{
    struct Case {
        int Action;
        QList<bool> Checks;
        QByteArray Packet;
    };
    // For action 1 the five check marks follow the action number as 0 or 1: only the third mark
    // set gives 1;0;0;1;0;0. The other actions send their number alone, so the mark set in the
    // first case leaves no trace in its packet.
    const Case cases[] = {
        {0, {true, false, false, false, false}, "0$kW\r"},
        {1,
         {false, false, true, false, false},
         "1;0;0;1;0;0$kW" + B("Przykład tekstu do wydrukowania") + "\r"},
        {1, {true, true, false, true, true}, "1;1;1;0;1;1$kW" + B("Przykład tekstu do wydrukowania") + "\r"},
        {2, {}, "2$kW\r"},
        {3, {}, "3$kW\r"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(TNonFiscalPrintoutOperationsFrameSpec);
        s["ActionType"].Index = c.Action;
        // An empty list keeps the marks of the new state; it is used only for actions whose packet
        // carries none.
        if (!c.Checks.isEmpty())
            s["Parameters"].Checks = c.Checks;
        // The index was written straight into the state, so the reaction that enables the fields
        // has to be run by hand before Enabled is read.
        TNonFiscalPrintoutOperationsFrameSpec.React(s, "ActionType");
        EXPECT_EQ(s.Enabled("Text"), c.Action == 1) << c.Action;
        EXPECT_EQ(s.Enabled("Parameters"), c.Action == 1) << c.Action;
        EXPECT_EQ(BuildPackets(TNonFiscalPrintoutOperationsFrameSpec, s, {}), TPackets{c.Packet}) << c.Action;
    }
    EXPECT_FALSE(InitialState(TNonFiscalPrintoutOperationsFrameSpec).Enabled("Text")) << "at creation";
}

TEST(ReceiptCopyAndBarCode, Packets)
{
    EXPECT_EQ(BuildPackets(TPrintReceiptCopyFrameSpec, InitialState(TPrintReceiptCopyFrameSpec), {}),
              TPackets{"$kC"});
    // Direction index 0 gives 254 and index 1 gives 253. The code text goes as typed, including
    // the blank inside it.
    TFrameState s = InitialState(TBarCodePrintingFrameSpec);
    EXPECT_EQ(BuildPackets(TBarCodePrintingFrameSpec, s, {}), TPackets{"254$w1234567890\r"});
    s["PrintingDirection"].Index = 1;
    s["Code"].Text = "590 123";
    EXPECT_EQ(BuildPackets(TBarCodePrintingFrameSpec, s, {}), TPackets{"253$w590 123\r"});
}

// With character set 2 "Łąka" becomes Mazovia bytes where a field is encoded and stays Windows-1250 where it
// goes as typed.
TEST(PrintoutFrames, EncodingOfEachField)
{
    // Only the first two letters differ between the encodings. The k is no hexadecimal digit, so
    // it ends the \x86 escape and the literal stays four bytes long.
    const QByteArray typed = B("Łąka"), mazovia = "\x9c\x86ka";
    struct Case {
        const FrameSpec *Spec;
        QString Field;
        int Column; // grid column, -1: an edit
        bool Encoded;
        // Brings the frame into a state that sends the field. The non-fiscal text is part of the
        // packet only for action 1.
        std::function<void(TFrameState &)> Prepare;
    };
    const Case cases[] = {
        {&TPrintouAfterReceiptFrameSpec, "Lines", 1, true, {}},
        {&TPrintouAfterReceiptFrameSpec, "Lines", 0, false, {}},
        {&TNonFiscalPrintoutOperationsFrameSpec, "Text", -1, false,
         [](TFrameState &S) { S["ActionType"].Index = 1; }},
        {&TBarCodePrintingFrameSpec, "Code", -1, false, {}},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(*c.Spec);
        // Calling an empty std::function throws, and most cases leave it empty.
        if (c.Prepare)
            c.Prepare(s);
        if (c.Column >= 0)
            s[c.Field].SetCell(c.Column, 1, typed);
        else
            s[c.Field].Text = typed;
        const TPackets packets = BuildPackets(*c.Spec, s, Mazovia());
        // A definition starts with 1@ws, so its row 1 is the second packet; the other two frames
        // build a single packet.
        const QByteArray all = packets.size() > 1 ? packets[1] : packets[0];
        EXPECT_EQ(all.contains(c.Encoded ? mazovia : typed), true) << c.Field.toStdString() << c.Column;
        // The other form must be absent too, otherwise a packet carrying both would pass.
        EXPECT_EQ(all.contains(c.Encoded ? typed : mazovia), false) << c.Field.toStdString() << c.Column;
    }
}

TEST(PrintoutAfterReceipt, GridFilesKeepTheDefinition)
{
    TScriptedFileChooser chooser;
    TScriptedMessageBoxes boxes;
    QTemporaryDir dir;
    const QString file = dir.filePath("definicja.wpp");
    TPrintouAfterReceiptFrame frame;
    auto *grid = frame.findChild<TStringGrid *>("Lines");
    ASSERT_TRUE(grid);
    // Quotes and Polish letters must survive the file unchanged: the escaping belongs to the
    // packets, not to the stored text.
    grid->SetCell(1, 1, QString::fromUtf8("Zażółć \"gęślą\""));
    // Row 40 lies beyond the sample, behind empty rows, and has an attribute but no text. A file
    // that ended at the first gap would lose it.
    grid->SetCell(0, 40, "B");

    chooser.Answer(file);
    frame.findChild<QPushButton *>("Save")->click();
    ASSERT_TRUE(QFile::exists(file));
    frame.findChild<QPushButton *>("Clear")->click();
    EXPECT_TRUE(grid->Cell(1, 1).isEmpty());

    chooser.Answer(file);
    frame.findChild<QPushButton *>("Load")->click();
    EXPECT_EQ(grid->Cell(1, 1), QString::fromUtf8("Zażółć \"gęślą\""));
    // This value was not typed here: it is the attribute of the sample's author line, so the
    // untouched rows come back as well.
    EXPECT_EQ(grid->Cell(0, 2), "I");
    EXPECT_EQ(grid->Cell(0, 40), "B");
    EXPECT_EQ(grid->Cell(1, 0), "Tekst") << "the header row stays";

    // Save and Load asked for one file each, and Clear opened no file dialog.
    ASSERT_EQ(chooser.Requests().size(), 2);
    EXPECT_EQ(chooser.Requests()[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(chooser.Requests()[0].Title, "Do jakiego pliku zapisać definicję wydruku?");
    EXPECT_EQ(chooser.Requests()[1].Kind, TFileDialogKind::Open);
    EXPECT_EQ(chooser.Requests()[1].Title, "Z jakiego pliku odczytać definicję wydruku?");
    for (const TFileDialogRequest &r : chooser.Requests()) {
        EXPECT_EQ(r.DefaultExt, "wpp");
        EXPECT_EQ(r.Filter, QString::fromUtf8("Pliki definicji wydruków (*.wpp);;Wszystkie pliki (*.*)"));
    }

    // A cancelled dialog changes nothing.
    frame.findChild<QPushButton *>("Load")->click();
    EXPECT_EQ(grid->Cell(0, 40), "B");

    // A file that cannot be written shows the frame's own text.
    chooser.Answer(dir.filePath("no-such-folder/definicja.wpp"));
    // The exception leaves click() and reaches the test. If nothing is thrown, ADD_FAILURE marks
    // the test as failed.
    try {
        frame.findChild<QPushButton *>("Save")->click();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Zapis definicji wydruku nie powiódł się..."));
    }
}

// ---- on the emulator ----

class PrintoutsOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The parameter chooses the link, true for TCP and false for a pseudo-terminal. A failed
        // assertion in SetUp keeps the test body from running.
        on = std::make_unique<TLinkOnEmulator>(emu, GetParam());
        ASSERT_TRUE(on->Connected);
    }
    QList<QByteArray> Requests()
    {
        // Waiting first lets requests still under way reach the transcript. Frames are listed by
        // their bytes and other requests by their key, such as ENQ.
        emu.waitForIdle();
        QList<QByteArray> out;
        for (const auto &entry : emu.transcript())
            out.append(entry.request.kind == EmulatorRequestKind::Frame ? entry.request.data
                                                                        : entry.request.key());
        return out;
    }
    // The frame with one definition row (NW2, "Tytuł").
    std::unique_ptr<TPrintouAfterReceiptFrame> OneRowFrame()
    {
        auto frame = std::make_unique<TPrintouAfterReceiptFrame>();
        frame->SetCommunicationObject(on->Link.get());
        // Without the sample rows the whole definition is three packets, short enough to compare
        // in full.
        frame->findChild<QPushButton *>("Clear")->click();
        auto *grid = frame->findChild<TStringGrid *>("Lines");
        grid->SetCell(0, 1, "NW2");
        grid->SetCell(1, 1, QString::fromUtf8("Tytuł"));
        return frame;
    }

    TScriptedMessageBoxes boxes;
    // Declared before the link, so the link is destroyed first and never outlives the emulator it
    // refers to.
    DeviceEmulator emu;
    std::unique_ptr<TLinkOnEmulator> on;
};

TEST_P(PrintoutsOnEmulator, DefinitionChecksBetweenPacketsNotAfterTheLast)
{
    on->Link->SetCharacterSet(0);
    auto frame = OneRowFrame();
    frame->Execute();
    // Three packets with one ENQ in each of the two gaps make five requests.
    ASSERT_TRUE(emu.waitForRequests(5));
    EXPECT_EQ(Requests(), (QList<QByteArray>{"1@ws", "ENQ", "2@wsNW2\r" + B("Tytuł") + "\r", "ENQ", "3@ws"}));
    if (!GetParam()) {
        EXPECT_TRUE(SaveFramePicture(*frame, "console-transactions", "PrintoutAfterReceipt"));
    }
}

TEST_P(PrintoutsOnEmulator, DeviceErrorBetweenPacketsStopsTheDefinition)
{
    emu.addFault(EmulatorFault::deviceError("1@ws", 25, 1));
    auto frame = OneRowFrame();
    try {
        frame->Execute();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Urządzenie zgłosiło błąd")))
            << e.Message().toStdString();
    }
    // The ENQ after the first packet reveals the error, #n follows, and Execute throws before any
    // row or the closing packet is sent.
    EXPECT_EQ(Requests(), (QList<QByteArray>{"1@ws", "ENQ", "#n"}));
}

TEST_P(PrintoutsOnEmulator, OtherPrintouts)
{
    struct Case {
        const FrameSpec *Spec;
        const char *Picture;
        QByteArray Packet;
    };
    const Case cases[] = {
        {&TNonFiscalPrintoutOperationsFrameSpec, "NonFiscalPrintout", "0$kW\r"},
        {&TPrintReceiptCopyFrameSpec, "PrintReceiptCopy", "$kC"},
        {&TBarCodePrintingFrameSpec, "BarCodePrinting", "254$w1234567890\r"},
    };
    for (const Case &c : cases) {
        // The emulator is shared by all turns of the loop, so the previous frame's requests must
        // go before the exact comparison.
        emu.clearTranscript();
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(*c.Spec, nullptr));
        frame->SetCommunicationObject(on->Link.get());
        frame->Execute();
        ASSERT_TRUE(emu.waitForRequests(1));
        EXPECT_EQ(Requests(), QList<QByteArray>{c.Packet}) << c.Picture;
        if (!GetParam()) {
            EXPECT_TRUE(SaveFramePicture(*frame, "console-transactions", c.Picture));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, PrintoutsOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
