// The displays: the text display's packets and protocol flags per item, the graphic display's text, mask and
// pictures (display bytes, hex and base64), the picture from a file, the connected displays' request and
// answer, the two QR frames; and the text display and the connected displays on the device emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FileChooser.h"
#include "FrameDisplays.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// One state serves the whole table, so each case sets both the item and the lines anew; nothing
// may leak from the case before.
TEST(DisplaysText, PacketsAndFlagsPerItem)
{
    const FrameSpec &spec = TDisplayFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(s.Index("Command"), 15);
    struct Case {
        int Item;
        QList<QByteArray> Lines;
        QByteArray Packet;
        int Flags;
    };
    // Items with $d join the lines with \r\n and add no end, while item 15 closes each line with
    // \r, and item 16 sends no contents even when a line is there. The literal of item 5 is split
    // because a hex escape takes all hex digits that follow: "\x0ca" would be one escape, not a
    // form feed and an "a".
    for (const Case &c :
         {Case{0, {}, "2$d\x0c", 2}, Case{1, {}, "3$d", 2}, Case{4, {}, "9$d", 2},
          Case{5,
               {"a", "b"},
               "2$d\x0c"
               "a\r\nb",
               2},
          Case{6, {"x"}, "5$d\x0cx", 2}, Case{9, {"ABC"}, "103$dABC", 2}, Case{14, {"z"}, "108$dz", 2},
          Case{15, {}, "0!d", 3}, Case{15, {"x", "\xa3"}, "0!dx\r\xa3\r", 3}, Case{16, {"x"}, "1!d", 3}}) {
        progtest::Choose(spec, s, "Command", c.Item);
        s["Contents"].Lines = c.Lines;
        // The whole list is compared, so a second packet would fail as well as a wrong one.
        EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{c.Packet}) << c.Item;
        EXPECT_EQ(DisplayProtocolFlags(c.Item), c.Flags) << c.Item;
    }
}

// The base for the picture tests: black encodes as zero bits, so any white pixel set later stands
// out alone. The fill is needed because a new QImage has undefined pixels.
QImage DisplaysBlack()
{
    QImage image(DisplayPictureWidth, DisplayPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

TEST(DisplaysGraphic, TextMaskAndPictures)
{
    const FrameSpec &spec = TGraphicDisplayFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_TRUE(s.Enabled("Texts"));
    EXPECT_FALSE(s.Enabled("Image"));
    s["Texts"].Lines = {"Jeden", "Dwa"};
    // The first row is the lowest bit of the mask: rows 1 and 3 give 1 + 4 = 5, the number after
    // "200;". Only two texts are set, yet four \r go out, one per row.
    s["Inverses"].Checks = {true, false, true, false};
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"200;5$dJeden\rDwa\r\r\r"});
    progtest::Choose(spec, s, "ActionType", 1);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"4$d"});

    progtest::Choose(spec, s, "ActionType", 2);
    EXPECT_FALSE(s.Enabled("Texts"));
    EXPECT_TRUE(s.Enabled("ImageFile"));
    EXPECT_TRUE(BuildPackets(spec, s, {}).empty()) << "no picture, no packet";
    s["Image"].Picture = DisplaysBlack();
    // 126 * 32 pixels are 4032 bits, 504 bytes, hence 1008 hex digits before the closing \r.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"99$d" + QByteArray(1008, '0') + '\r'});
    QImage dot = DisplaysBlack();
    // Row 9 is 8 + 1, so the pixel lands in the second byte as bit 1, value 02. Bytes thus run
    // down the column, with the upper pixel in the lower bit.
    dot.setPixel(0, 9, qRgb(255, 255, 255));
    s["Image"].Picture = dot;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"99$d0002" + QByteArray(1004, '0') + '\r'});

    progtest::Choose(spec, s, "ActionType", 3);
    const QByteArray base64 = DisplayBase64(DisplayBytes(dot));
    // 504 bytes make 672 base64 characters. Cut at 76 they fill 8 lines and leave 64 characters,
    // so there are 8 breaks (16 characters) and none at the end.
    EXPECT_EQ(base64.count("\r\n"), 8);
    EXPECT_EQ(base64.size() - 16, 672);
    EXPECT_EQ(base64.indexOf("\r\n"), 76);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(base64).replace("\r\n", "")), DisplayBytes(dot));
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"98$d" + base64 + '\r'});
}

TEST(DisplaysGraphic, PictureFromAFileIsCutOrExtended)
{
    QTemporaryDir dir;
    // Wider than the display and lower than it, so one file tests both the cut and the extension.
    QImage wide(200, 10, QImage::Format_RGB32);
    wide.fill(Qt::white);
    wide.setPixel(0, 0, qRgb(20, 20, 20));
    wide.setPixel(150, 5, qRgb(0, 0, 0));
    const QString file = dir.filePath("logo.bmp");
    ASSERT_TRUE(wide.save(file));
    TScriptedFileChooser chooser;
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TGraphicDisplayFrameSpec, nullptr));
    frame->findChild<QComboBox *>("ActionType")->setCurrentIndex(2);
    // The answer has to be ready before the click, which runs the chooser before it returns; the
    // state is read right after.
    chooser.Answer(file);
    frame->findChild<QToolButton *>("ImageFileButton")->click();
    const QImage picture = SpecCoreOf(frame.get())->State()["Image"].Picture;
    // Fatal on purpose: the pixel reads below need a picture of this size.
    ASSERT_EQ(picture.size(), QSize(126, 32));
    EXPECT_EQ(qGray(picture.pixel(0, 0)), 0) << "dark grey becomes black";
    EXPECT_EQ(qGray(picture.pixel(1, 0)), 255);
    EXPECT_EQ(qGray(picture.pixel(0, 20)), 255) << "extended below in white";
    EXPECT_EQ(frame->findChild<QLabel *>("Image")->pixmap().size(), QSize(126, 32));
    frame->findChild<QLineEdit *>("ImageFile")->setText(dir.filePath("none.bmp"));
    EXPECT_EQ(SpecCoreOf(frame.get())->State()["Image"].Picture, picture)
        << "a missing file keeps the picture";
}

TEST(DisplaysConnected, RequestAndAnswer)
{
    const FrameSpec &spec = TConnectedDisplaysFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_FALSE(s.Enabled("EthernetDisplay"));
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0?D"});
    progtest::Choose(spec, s, "DisplayType", 1);
    EXPECT_TRUE(s.Enabled("AdditionalUSBDisplay"));
    // The fields fill the lists in the order internal, external, Ethernet, additional USB, each
    // number being the index to choose. XX stands after the last field and is not taken as a
    // value.
    spec.Parse(s, "\x1bP1?D1/0/1/1/XX\x1b\\");
    EXPECT_EQ(s.Index("InternalDisplay"), 1);
    EXPECT_EQ(s.Index("ExternalDisplay"), 0);
    EXPECT_EQ(s.Index("EthernetDisplay"), 1);
    EXPECT_EQ(s.Index("AdditionalUSBDisplay"), 1);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"1?D"});
    // Clearing here means a list can only show what came after the latest request, never a
    // leftover of an earlier answer.
    EXPECT_EQ(s.Index("InternalDisplay"), -1) << "building the request clears the lists";
    // This answer lacks the digit before "?D" that the first one had, and it is read all the same.
    spec.Parse(s, "\x1bP?D1/XX\x1b\\");
    EXPECT_EQ(s.Index("InternalDisplay"), 1);
    for (const char *name : {"ExternalDisplay", "EthernetDisplay", "AdditionalUSBDisplay"})
        EXPECT_EQ(s.Index(name), -1) << name << ": fewer fields leave the lists empty";
    spec.Parse(s, "\x1bP?Dx/7/XX\x1b\\");
    EXPECT_EQ(s.Index("InternalDisplay"), -1) << "not a number";
    EXPECT_EQ(s.Index("ExternalDisplay"), -1) << "no such item";
}

TEST(DisplaysQRCode, Packets)
{
    TFrameState s = InitialState(TQRCodeTextFrameSpec);
    s["CodeText"].Text = "\xa3\xb9ka";
    TBuildContext mazovia;
    // The expected packet below is built with the same encoder, so the test checks which fields
    // are encoded, not the code table.
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    EXPECT_EQ(BuildPackets(TQRCodeTextFrameSpec, s, mazovia), TPackets{"0!qr\xa3\xb9ka\r"}) << "as typed";
    TFrameState q = InitialState(TDisplayQRCodeFrameSpec);
    progtest::Choose(TDisplayQRCodeFrameSpec, q, "ClockMode", 1);
    q["Line1Text"].Text = "\xa3";
    q["Line3Text"].Text = "c";
    q["CodeText"].Text = "\xa3";
    EXPECT_EQ(BuildPackets(TDisplayQRCodeFrameSpec, q, mazovia),
              TPackets{"2;1!d" + qx210::EncodeText("\xa3", 2) + "\r\rc\r\xa3\r"});
}

// The parameter picks the channel: true for TCP, false for the pty. Emu is declared before On
// because On is built from it, and members are built in the order of declaration.
class DisplaysOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a dead
    // link.
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(DisplaysOnEmulator, TextEndingInHexDigitsAndConnectedDisplays)
{
    TDisplayFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    frame.findChild<QComboBox *>("Command")->setCurrentIndex(9);
    frame.findChild<QPlainTextEdit *>("Contents")->setPlainText("ABC");
    frame.findChild<QPushButton *>("ButtonSend")->click();
    EXPECT_EQ(frame.ProtocolFlags, 2);
    // The emulator's state is read only once the request has arrived and been handled; without
    // both waits the check could run too early.
    ASSERT_TRUE(Emu.waitForRequests(1));
    Emu.waitForIdle();
    EXPECT_EQ(Emu.state().values.value("display 103"), "ABC") << "taken as text, not as a bad check";
    frame.findChild<QComboBox *>("Command")->setCurrentIndex(15);
    frame.findChild<QPushButton *>("ButtonSend")->click();
    EXPECT_EQ(frame.ProtocolFlags, 3);
    // The count is cumulative: the first send is included.
    ASSERT_TRUE(Emu.waitForRequests(2));
    Emu.waitForIdle();
    // Contents still holds "ABC" from the first send; item 15 adds the \r.
    EXPECT_EQ(Emu.state().values.value("display 0!d"), "ABC\r");
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    Emu.withState([](EmulatorState &S) { S.values.insert("displays", "1/1/0/1/"); });
    std::unique_ptr<TBasicFrame> connected(CreateSpecFrame(TConnectedDisplaysFrameSpec, nullptr));
    connected->SetCommunicationObject(On.Link.get());
    connected->findChild<QComboBox *>("DisplayType")->setCurrentIndex(1);
    connected->findChild<QPushButton *>("ButtonRead")->click();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_EQ(connected->findChild<QComboBox *>("ExternalDisplay")->currentIndex(), 1);
    EXPECT_EQ(connected->findChild<QComboBox *>("EthernetDisplay")->currentIndex(), 0);
    EXPECT_EQ(connected->findChild<QComboBox *>("AdditionalUSBDisplay")->currentIndex(), 1);
    connected->findChild<QComboBox *>("DisplayType")->setCurrentIndex(0);
    connected->findChild<QPushButton *>("ButtonRead")->click();
    // The earlier read left index 0 here, so -1 shows that the old value was cleared and not kept.
    EXPECT_EQ(connected->findChild<QComboBox *>("EthernetDisplay")->currentIndex(), -1) << "two fields only";
}

INSTANTIATE_TEST_SUITE_P(Channels, DisplaysOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
