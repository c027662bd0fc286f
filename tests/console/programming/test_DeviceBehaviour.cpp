// The device behaviour frames: their packets, the error-handling items' packets by protocol version and the
// link fields each sets before its packet goes out, the list following the options dialog's mode, and the
// device's error replies shown by the link once an error-code mode is on (device emulator over TCP and a
// pseudo-terminal).
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameDeviceBehaviour.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

TEST(DeviceBehaviourPackets, EachFrameBuildsItsPacket)
{
    // Set changes the frame's initial state, and Packet is the one packet expected from the
    // result.
    struct Case {
        const FrameSpec *Spec;
        std::function<void(TFrameState &)> Set;
        QByteArray Packet;
    };
    const Case cases[] = {
        {&TSetLanguageFrameSpec,
         [](TFrameState &S) { progtest::Choose(TSetLanguageFrameSpec, S, "Language", 2); }, "$kL2/"},
        {&TSoundFrameSpec, [](TFrameState &) {}, QByteArray(1, '\x07')},
        {&TPaperFeedFrameSpec,
         [](TFrameState &S) {
             // The cut adds a second parameter, "3;1#l". Without it the parameter is left out
             // altogether, and the line count goes out as typed.
             S["LinesCount"].Text = "3";
             S["CutAfterFeed"].Checked = true;
         },
         "3;1#l"},
        {&TPaperFeedFrameSpec, [](TFrameState &S) { S["LinesCount"].Text = "3"; }, "3#l"},
        {&TPaperFeedFrameSpec, [](TFrameState &S) { S["LinesCount"].Text = "x"; }, "x#l"},
        {&TMenuFrameSpec, [](TFrameState &) {}, "$m"},
        {&TRestartFrameSpec, [](TFrameState &) {}, "@SRP"},
        {&TCutterModeAndPaperFeedModeFrameSpec, [](TFrameState &) {}, "!p-1/-1/"},
        {&TCutterModeAndPaperFeedModeFrameSpec,
         [](TFrameState &S) {
             // The packet carries the list position less one: item 3 is sent as 2, and item 0 as
             // -1.
             progtest::Choose(TCutterModeAndPaperFeedModeFrameSpec, S, "CutterMode", 3);
             progtest::Choose(TCutterModeAndPaperFeedModeFrameSpec, S, "PaperFeedMode", 0);
         },
         "!p2/-1/"},
        {&TLockModeFrameSpec,
         [](TFrameState &S) {
             // The lines of the main text are joined with LF and closed with CR. The empty info
             // text still sends its own CR, hence the two at the end.
             S["MainText"].Lines = {"A", "B"};
         },
         "1!lA\nB\r\r"},
        {&TLockModeFrameSpec,
         [](TFrameState &S) {
             // The action is the leading digit of the packet. With no main text its CR comes
             // straight after "!l", followed by the encoded info text.
             progtest::Choose(TLockModeFrameSpec, S, "Action", 0);
             S["InfoText"].Lines = {ToBytes(QStringLiteral("Żółw"))};
         },
         "0!l\r" + qx210::EncodeText(ToBytes(QStringLiteral("Żółw")), 2) + "\r"},
        {&TAdditionalSerialPortFrameSpec,
         [](TFrameState &S) {
             // The printer type comes first because the density stays disabled until type 1 is
             // chosen.
             progtest::Choose(TAdditionalSerialPortFrameSpec, S, "NonFiscalPrinterType", 1);
             progtest::Choose(TAdditionalSerialPortFrameSpec, S, "PrintoutDensity", 3);
         },
         "1;3#y"},
    };
    TBuildContext c;
    // The lock mode texts go through this encoder. It uses the same code page argument, 2, as the
    // expected packet in the table, and the two must stay equal.
    c.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    for (const Case &cs : cases) {
        TFrameState s = InitialState(*cs.Spec);
        cs.Set(s);
        EXPECT_EQ(BuildPackets(*cs.Spec, s, c), TPackets{cs.Packet}) << cs.Spec->FrameClass;
    }
    EXPECT_EQ(TSoundFrameSpec.ProtocolFlags, 0) << "BEL goes out unframed";
}

TEST(DeviceBehaviourPackets, TheDensityResetsWhileItIsDisabled)
{
    const FrameSpec &spec = TAdditionalSerialPortFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_FALSE(s.Enabled("PrintoutDensity"));
    progtest::Choose(spec, s, "NonFiscalPrinterType", 1);
    EXPECT_TRUE(s.Enabled("PrintoutDensity"));
    // A density other than 0 is chosen so that the reset is visible once the type goes back to 0.
    progtest::Choose(spec, s, "PrintoutDensity", 4);
    progtest::Choose(spec, s, "NonFiscalPrinterType", 0);
    EXPECT_FALSE(s.Enabled("PrintoutDensity"));
    EXPECT_EQ(s.Index("PrintoutDensity"), 0);
    // The text returns to the caption of the first item along with the index, so the two do not
    // disagree.
    EXPECT_EQ(s.Text("PrintoutDensity"), ToBytes(QStringLiteral("Aktualnie wybrana gęstość")));
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0;0#y"});
}

// Only TCP is used here, so the pseudo-terminal is off. Emu comes before On because the link is
// built on it and has to go first.
class ErrorHandlingFrameTest : public ::testing::Test {
protected:
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
};

TEST_F(ErrorHandlingFrameTest, EachItemSendsItsPacketAndSetsTheLinkFirst)
{
    // The flags are the values expected in the link after the build. Items 1 and 2 send the same
    // "1#e" under protocol 0 and differ only in FullStatusCheck. Under protocol 3, item 2 sends
    // "0#e" but keeps StatusCheck on.
    struct Case {
        int Item;
        int Protocol;
        QByteArray Packet;
        bool StatusCheck, FullStatusCheck, ReadReplies;
    };
    // FullStatusCheck starts as the opposite of what an item that leaves it unchanged would show.
    const Case cases[] = {
        {0, 0, "0#e", false, false, false}, {1, 0, "1#e", true, true, false},
        {2, 0, "1#e", true, false, false},  {2, 3, "0#e", true, false, false},
        {3, 0, "2#e", false, false, true},  {4, 0, "3#e", false, false, true},
        {5, 0, "4#e", false, false, true},  {1, 3, "1#e", true, true, false},
    };
    TErrorHandlingFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    for (const Case &c : cases) {
        TQX210 &link = *On.Link;
        // The packet depends on the link's protocol version, so it is set before the build.
        link.SetProtocolVersion(c.Protocol);
        // StatusCheck and ReadReplies start as the opposite of the expected value, so a frame that
        // did not write them would fail.
        link.StatusCheck = !c.StatusCheck;
        link.FullStatusCheck = false;
        link.ReadReplies = !c.ReadReplies;
        // Each item has to clear this flag, whatever else it sets.
        link.DLEBeforeENQ = true;
        TFrameState s = frame.State();
        s["ErrorHandlingType"].Index = c.Item;
        frame.SetState(s);
        TPackets packets;
        // This is the frame's own method, not the free function used above: besides building the
        // packet it sets the link's fields. Nothing is sent in this test.
        frame.BuildPackets(packets);
        EXPECT_EQ(packets, TPackets{c.Packet}) << c.Item << " " << c.Protocol;
        EXPECT_EQ(link.StatusCheck, c.StatusCheck) << c.Item;
        EXPECT_EQ(link.FullStatusCheck, c.FullStatusCheck) << c.Item;
        EXPECT_EQ(link.ReadReplies, c.ReadReplies) << c.Item;
        EXPECT_FALSE(link.DLEBeforeENQ) << c.Item;
    }
    On.Link->SetProtocolVersion(0);
    frame.SetCommunicationObject(nullptr);
}

TEST_F(ErrorHandlingFrameTest, TheListShowsTheOptionsModesItHolds)
{
    TErrorHandlingFrame frame;
    for (const int mode : {0, 3, 4}) {
        frame.ShowOptionsMode(mode);
        EXPECT_EQ(frame.State().Index("ErrorHandlingType"), mode);
    }
    // The index must stay at the 4 left by the loop. The list does have an item 5, the one that
    // sends "4#e" above, but the options' mode 5 must not select it.
    frame.ShowOptionsMode(5);
    EXPECT_EQ(frame.State().Index("ErrorHandlingType"), 4) << "the options' mode 5 is no item of this list";
}

TEST_F(ErrorHandlingFrameTest, WithErrorCodesOnARefusedCommandShowsTheDeviceError)
{
    ASSERT_TRUE(On.Connected);
    TErrorHandlingFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    TFrameState s = frame.State();
    // Item 3 sends "2#e", which is why the emulator's error mode is 2 below, and it makes the link
    // read replies.
    s["ErrorHandlingType"].Index = 3;
    frame.SetState(s);
    frame.Execute();
    ASSERT_TRUE(Emu.waitForRequests(1));
    Emu.waitForIdle();
    EXPECT_EQ(Emu.state().errorMode, 2);
    // An empty list here also means that a box found later was caused by the menu command.
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << "the mode's own reply carries no error";

    EmulatorFault refused;
    refused.kind = EmulatorFault::Kind::DeviceError;
    // The fault is tied to the menu request and added only after the mode was set, so the "2#e"
    // exchange is not affected.
    refused.selector = "$m";
    refused.code = 5;
    Emu.addFault(refused);
    std::unique_ptr<TBasicFrame> menu(CreateSpecFrame(TMenuFrameSpec, nullptr));
    menu->SetCommunicationObject(On.Link.get());
    // Whether Execute throws after a refused command is left open. The test asks only for the
    // message box.
    try {
        menu->Execute();
    } catch (const Exception &) {
    }
    ASSERT_FALSE(Boxes.Requests().isEmpty());
    // Only the start is compared: the message has to name the refused command first.
    EXPECT_TRUE(Boxes.Requests().back().Text.startsWith(QStringLiteral("Komenda: $m")))
        << Boxes.Requests().back().Text.toStdString();
    menu->SetCommunicationObject(nullptr);
    frame.SetCommunicationObject(nullptr);
}

} // namespace
