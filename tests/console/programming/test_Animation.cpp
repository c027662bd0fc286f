// Device animations: the upload's blocks and packets, the packets of every action with the checks that send
// nothing, the answers into the grid with the row buttons, and on the device emulator (TCP and pty) an
// upload, the list, a row's CRC and the row's delete that reads the list again.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameAnimation.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The packet tests below call this spec's build, parse and react functions on a plain TFrameState,
// with no widget or link.
const FrameSpec &AnimationSpec = TAnimationFrameSpec;

// Writes a file of Size patterned bytes into Dir and returns its path. The QFile closes as the
// function returns, so callers read the complete file.
QString AnimationTestFile(const QTemporaryDir &Dir, const QString &Name, qsizetype Size)
{
    QByteArray bytes(Size, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes. An upload block holds
    // 23808 bytes, which is 93 * 256, so with i * 7 alone every block would start with the same
    // run and swapped blocks would compare equal. With the term, byte 23808 is 94 while byte 0 is
    // 0.
    for (qsizetype i = 0; i < Size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    const QString path = Dir.filePath(Name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

TEST(AnimationPackets, UploadCutsBlocksOfTheFile)
{
    QTemporaryDir dir;
    const QString file = AnimationTestFile(dir, "logo.anm", 50000);
    TFrameState s = InitialState(AnimationSpec);
    progtest::Type(AnimationSpec, s, "AnimationFile", ToBytes(file));
    progtest::Choose(AnimationSpec, s, "ActionType", 1);
    // The context is empty, so there is no EncodeText and the name goes out as it stands in the
    // path.
    const TPackets packets = BuildPackets(AnimationSpec, s, {});
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets.front(), "20;0@A0/0/\r\r") << "the showing is switched off first";
    EXPECT_EQ(packets.back(), "20;0@A0/0/logo.anm\r\r") << "and the new one activated last";
    // Base64 lengths, not file bytes: 31744 characters carry 23808 bytes. Two such blocks leave
    // 50000 - 47616 = 2384 bytes, which take 795 groups of four characters, or 3180.
    const int lengths[] = {31744, 31744, 3180};
    QByteArray whole;
    for (int i = 0; i < 3; ++i) {
        const QByteArray &p = packets[i + 1];
        // The leading number is 0 for the first block and 1 for the later ones. Each head repeats
        // the size of the whole file, followed by the encoded length of its own block.
        const QByteArray head =
            (i == 0 ? "0" : "1") + QByteArray(";1@A50000/") + QByteArray::number(lengths[i]) + "/logo.anm\r";
        ASSERT_TRUE(p.startsWith(head)) << i;
        // The extra 1 taken off is the closing '\r', so only the Base64 text is left to measure
        // and decode.
        const QByteArray data = p.mid(head.size(), p.size() - head.size() - 1);
        EXPECT_EQ(data.size(), lengths[i]);
        EXPECT_FALSE(data.contains('\n'));
        EXPECT_TRUE(p.endsWith('\r'));
        whole += QByteArray::fromBase64(data);
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(whole, f.readAll()) << "each block encoded on its own, in order";

    progtest::Choose(AnimationSpec, s, "ActionType", 0);
    EXPECT_EQ(BuildPackets(AnimationSpec, s, {}).size(), 4u) << "switch-off and the blocks, no activation";
    EXPECT_EQ(AnimationUploadPackets({}, "x"), TPackets{}) << "an empty file has no block";
}

TEST(AnimationPackets, EveryActionWithItsChecks)
{
    QTemporaryDir dir;
    const QString file = AnimationTestFile(dir, "Kot.gif", 10);
    TFrameState s = InitialState(AnimationSpec);
    TBuildContext c;
    // The brackets make the conversion visible: a name in <...> has passed through EncodeText,
    // while the empty name of the switch-off packet stays without them.
    c.EncodeText = [](const QByteArray &Text) { return "<" + Text + ">"; };
    progtest::Type(AnimationSpec, s, "AnimationFile", ToBytes(file));
    // Cell addresses are column, then row, and row 0 is the heading. Actions 6 to 8 take their
    // name from this cell, whereas 2 to 4 take it from the file path with the folder cut off.
    s["Grid"].SetCell(0, 1, "Pies");
    struct Case {
        int Action;
        TPackets Send, Request;
    };
    // Send holds the packets that go out without an answer to parse, Request those whose answer is
    // read; each action fills just one of them. Actions 4 and 8 switch the showing off before
    // their own packet. The uploads, 0 and 1, have their own test above.
    const Case cases[] = {
        {2, {"20;0@A0/0/<Kot.gif>\r\r"}, {}},
        {3, {}, {"10;0@A0/0/<Kot.gif>\r\r"}},
        {4, {"20;0@A0/0/\r\r", "9;0@A0/0/<Kot.gif>\r\r"}, {}},
        {5, {}, {"30;0@A0/0/\r\r"}},
        {6, {"20;0@A0/0/<Pies>\r\r"}, {}},
        {7, {}, {"10;0@A0/0/<Pies>\r\r"}},
        {8, {"20;0@A0/0/\r\r", "9;0@A0/0/<Pies>\r\r"}, {}},
        {9, {}, {"21;0@A0/0/0\r\r"}},
        {10, {"20;0@A0/0/\r\r"}, {}},
        {11, {"99;0@A0/0/\r\r"}, {}},
    };
    for (const Case &k : cases) {
        progtest::Choose(AnimationSpec, s, "ActionType", k.Action);
        EXPECT_EQ(AnimationSpec.Build(s, c), k.Send) << k.Action;
        EXPECT_EQ(AnimationSpec.BuildRequest(s, c), k.Request) << k.Action;
        // AnimationActionSends and the two buttons have to agree with the table, so an action
        // moved from Build to BuildRequest must change in all of these places.
        EXPECT_EQ(AnimationActionSends(k.Action), !k.Send.empty()) << k.Action;
        EXPECT_EQ(s.Enabled("ButtonSend"), !k.Send.empty()) << k.Action;
        EXPECT_EQ(s.Enabled("ButtonRead"), !k.Request.empty()) << k.Action;
    }
    // Without a name or a file the checks build nothing.
    TFrameState empty = InitialState(AnimationSpec);
    // These are the sending actions that need a file or a row's name. Actions 10 and 11 are left
    // out because their packets carry no name.
    for (int action : {0, 1, 2, 4, 6, 8}) {
        progtest::Choose(AnimationSpec, empty, "ActionType", action);
        EXPECT_EQ(AnimationSpec.Build(empty, c), TPackets{}) << action;
    }
    progtest::Type(AnimationSpec, empty, "AnimationFile", ToBytes(dir.filePath("missing.anm")));
    progtest::Choose(AnimationSpec, empty, "ActionType", 0);
    EXPECT_EQ(AnimationSpec.Build(empty, c), TPackets{}) << "a file that does not exist";
}

TEST(AnimationAnswers, ListCrcAndActiveNameFillTheGrid)
{
    TFrameState s = InitialState(AnimationSpec);
    progtest::Choose(AnimationSpec, s, "ActionType", 5);
    EXPECT_FALSE(s.Ints["RowButtons"]) << "no row yet";
    AnimationSpec.Parse(s, progtest::Framed("30;0@AKot;;Pies\r"));
    AnimationSpec.React(s, "Grid");
    // "Kot;;Pies" splits into three names, which with the heading row makes four rows. The blank
    // name is moved behind the others instead of being dropped, so row 3 is the empty one.
    ASSERT_EQ(s["Grid"].RowCount(), 4) << "a row per name, the empty one too";
    EXPECT_EQ(s["Grid"].Cell(0, 1), "Kot");
    EXPECT_EQ(s["Grid"].Cell(0, 2), "Pies") << "the names close up";
    EXPECT_EQ(s["Grid"].Cell(0, 3), "");
    EXPECT_TRUE(s.Ints["RowButtons"]);

    // Action 7 writes its answer into column 1 of the row held in "Row", so the row has to be set
    // before Parse runs. The '/' that ends the answer is not stored.
    s.Ints["Row"] = 2;
    progtest::Choose(AnimationSpec, s, "ActionType", 7);
    AnimationSpec.Parse(s, "10;0@A1A2B/");
    EXPECT_EQ(s["Grid"].Cell(1, 2), "1A2B") << "the CRC beside the selected row";

    progtest::Choose(AnimationSpec, s, "ActionType", 3);
    progtest::Type(AnimationSpec, s, "AnimationFile", "/tmp/x/Ryba.anm");
    // For action 3 the name comes from the path typed above, not from the answer. The grid shrinks
    // from four rows to the heading and one row, with "Ryba.anm" in column 0 and the CRC in column
    // 1.
    AnimationSpec.Parse(s, "10;0@A00FF/");
    ASSERT_EQ(s["Grid"].RowCount(), 2);
    EXPECT_EQ(s["Grid"].Cell(0, 1), "Ryba.anm");
    EXPECT_EQ(s["Grid"].Cell(1, 1), "00FF");

    progtest::Choose(AnimationSpec, s, "ActionType", 9);
    AnimationSpec.Parse(s, "21;0@AKot/");
    ASSERT_EQ(s["Grid"].RowCount(), 2);
    EXPECT_EQ(s["Grid"].Cell(0, 1), "Kot");

    progtest::Choose(AnimationSpec, s, "ActionType", 5);
    AnimationSpec.Parse(s, progtest::Framed("30;0@A\r"));
    AnimationSpec.React(s, "Grid");
    // The row count alone cannot tell an empty list from a list with one name, since both give two
    // rows. The row buttons therefore have to depend on the name in the cell.
    ASSERT_EQ(s["Grid"].RowCount(), 2) << "an empty list: one empty row";
    EXPECT_EQ(s["Grid"].Cell(0, 1), "");
    EXPECT_FALSE(s.Ints["RowButtons"]) << "and no row buttons";
    AnimationSpec.Parse(s, "garbage");
    EXPECT_EQ(s["Grid"].Cell(0, 1), "") << "an answer without \"@A\" gives empty fields";
    progtest::Choose(AnimationSpec, s, "ActionType", 10);
    EXPECT_FALSE(s["Grid"].Visible);
}

// Runs each test over both channels of one emulator; the parameter is true for TCP and false for
// the pseudo-terminal. On is built on Emu, so Emu must stay declared before it: members are
// destroyed in reverse order and the link then goes first.
class AnimationOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a link that did
    // not connect.
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(AnimationOnEmulator, UploadListCrcAndDeleteFromTheRow)
{
    QTemporaryDir dir;
    // The frame is local to the test and is destroyed before the fixture's link, whose raw pointer
    // it is given.
    TAnimationFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.resize(640, 480);
    // The frame must be shown, because isVisible() of a child such as DeleteAnimation is false as
    // long as its parent is hidden.
    frame.show();
    auto *action = frame.findChild<QComboBox *>("ActionType");
    auto *send = frame.findChild<QPushButton *>("ButtonSend");
    auto *read = frame.findChild<QPushButton *>("ButtonRead");
    // 30000 bytes need two blocks, 23808 and 6192 bytes, so the size checked below also proves
    // that the emulator joined them. Action 1 activates each upload, which leaves the second name
    // as the active one.
    for (const char *name : {"Kot.anm", "Pies.anm"}) {
        frame.findChild<QLineEdit *>("AnimationFile")->setText(AnimationTestFile(dir, name, 30000));
        action->setCurrentIndex(1);
        send->click();
    }
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    // The activation is the last packet sent, without an answer read: the device may take it a moment later.
    EXPECT_EQ(progtest::KeptValue(Emu, "animation.active", "Pies.anm"), "Pies.anm");
    EXPECT_EQ(Emu.state().values.value("animation Kot.anm").size(), 30000);

    action->setCurrentIndex(5);
    read->click();
    auto *grid = frame.findChild<TStringGrid *>("Grid");
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cell(0, 1), "Kot.anm");
    EXPECT_EQ(grid->Cell(0, 2), "Pies.anm");
    EXPECT_TRUE(frame.DeleteAnimation->isVisible());

    // Mind the order of the arguments: setCurrentCell takes the row first, Cell the column first.
    // This selects row 2, "Pies.anm", and its CRC is then expected in Cell(1, 2).
    grid->setCurrentCell(2, 0);
    frame.ReadAnimationCRC->click();
    // The row button chooses action 7 in the combo box by itself; the test never sets it.
    EXPECT_EQ(action->currentIndex(), 7);
    EXPECT_EQ(grid->Cell(1, 2).size(), 4) << "the CRC of the selected row";
    EXPECT_TRUE(grid->Cell(1, 1).isEmpty());

    grid->setCurrentCell(1, 0);
    // One click does two things: it deletes the animation of row 1, then switches to action 5 and
    // reads the list, which is why the grid is already one row shorter below.
    frame.DeleteAnimation->click();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_EQ(action->currentIndex(), 5) << "the list is read again";
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cell(0, 1), "Pies.anm");
    EXPECT_FALSE(Emu.state().values.contains("animation Kot.anm"));

    // A name the device no longer holds: the status check after the packet tells it.
    Emu.withState([](EmulatorState &S) { S.values.remove("animation Pies.anm"); });
    // The grid still shows "Pies.anm", as nothing has read the list since the emulator dropped it,
    // so action 6 addresses a name that is gone.
    action->setCurrentIndex(6);
    send->click();
    EXPECT_FALSE(Boxes.Requests().isEmpty()) << "a refused activation is reported";
}

TEST_P(AnimationOnEmulator, NamesWithPolishLettersAreShownDecodedAndAddressedAsTheDeviceSentThem)
{
    On.Link->SetCharacterSet(2); // the device keeps its names in Mazovia
    QTemporaryDir dir;
    TAnimationFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.resize(640, 480);
    frame.show();
    auto *action = frame.findChild<QComboBox *>("ActionType");
    const QString name = QStringLiteral("Żółw.anm");
    // The bytes expected on the device. The 2 has to match the character set given to the link
    // above.
    const QByteArray device = qx210::EncodeText(ToBytes(name), 2);
    frame.findChild<QLineEdit *>("AnimationFile")->setText(AnimationTestFile(dir, name, 100));
    action->setCurrentIndex(1);
    frame.findChild<QPushButton *>("ButtonSend")->click();
    ASSERT_EQ(progtest::KeptValue(Emu, "animation.active", device), device);

    // The active name and the list show the name as it reads.
    auto *grid = frame.findChild<TStringGrid *>("Grid");
    action->setCurrentIndex(9);
    frame.findChild<QPushButton *>("ButtonRead")->click();
    EXPECT_EQ(grid->Cell(0, 1), name);
    action->setCurrentIndex(5);
    frame.findChild<QPushButton *>("ButtonRead")->click();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cell(0, 1), name);

    // The row's actions address the device's own name: the CRC comes, the delete is taken.
    grid->setCurrentCell(1, 0);
    // The grid shows the decoded name, but the emulator stores the animation under the encoded
    // bytes. A request carrying the displayed text would not match that key, so the CRC and the
    // delete both depend on encoding the name again.
    frame.ReadAnimationCRC->click();
    EXPECT_EQ(grid->Cell(1, 1).size(), 4) << "the CRC of the row's animation";
    frame.DeleteAnimation->click();
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << Boxes.Requests().value(0).Text.toStdString();
    EXPECT_FALSE(Emu.state().values.contains("animation " + device));
    EXPECT_EQ(grid->Cell(0, 1), "") << "the list read again is empty";
}

// The last argument names the instances, so a test can be filtered by the ending "/Tcp" or "/Pty"
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Channels, AnimationOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
