// The activity monitor's settings and forced sending: the document value both ways, the packets from the
// defaults and the controls, the answers decoded (a field that is no number stops the decoding), the task
// switching which run and list apply; and both frames against the device emulator.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameBasic.h"
#include "FrameESCPOSMonitor.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Puts the text between ESC P and ESC backslash with ChecksumHex of the text alone in front of the
// end mark, so spec.Parse gets a whole frame as the device would send it.
QByteArray MonitorFramed(const QByteArray &Text)
{
    return "\x1bP" + Text + ChecksumHex(Text) + "\x1b\\";
}

// The four boxes stand for 2, 4, 8 and 16, and 1 stands for all four together. First and fourth
// give 2 + 16 = 18, second and third give 4 + 8 = 12, and a full set gives 1, not the sum 30.
TEST(ESCPOSMonitorDocuments, MaskBothWays)
{
    struct Case {
        QList<bool> Checked;
        int Mask;
    };
    for (const Case &c : {Case{{true, false, false, true}, 18}, Case{{true, true, true, true}, 1},
                          Case{{false, false, false, false}, 0}, Case{{false, true, true, false}, 12}})
        EXPECT_EQ(DocumentsMask(c.Checked), c.Mask) << c.Mask;
    EXPECT_EQ(DocumentsOfMask(1), QList<bool>({true, true, true, true}));
    EXPECT_EQ(DocumentsOfMask(6), QList<bool>({true, true, false, false}));
    // Decoding takes 30 = 2 + 4 + 8 + 16 as all four boxes too, although DocumentsMask writes a
    // full set as 1. The two directions are therefore not exact inverses for this value.
    EXPECT_EQ(DocumentsOfMask(30), QList<bool>({true, true, true, true}));
    EXPECT_EQ(DocumentsOfMask(0), QList<bool>({false, false, false, false}));
}

TEST(ESCPOSMonitorSettings, PacketsAndAnswer)
{
    const FrameSpec &spec = TESCPOSPrinterSettingsFrameSpec;
    TFrameState s = InitialState(spec);
    // The seven fields are mode, confirmations, confirmation timeout, retransmission count, delay
    // after that timeout, delay between packets and the document mask, each closed by a slash.
    // Parse below reads them in the same order.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@sep0/0/500/0/500/0/0/"});
    // The first and fourth box come out as 18 in the last field, the mode in the first and the 250
    // in the sixth. The other four keep their defaults.
    s["Documents"].Checks = {true, false, false, true};
    progtest::Choose(spec, s, "Mode", 1);
    s["DelayBetweenPackets"].Text = "250";
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"@sep1/0/500/0/500/250/18/"});

    // BuildRequest changes the state it is given as well as returning the packet, so a read that
    // fails later leaves empty controls and not old values that look current.
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"?sep"});
    EXPECT_EQ(s.Index("Mode"), -1) << "a read empties every control first";
    EXPECT_TRUE(s.Text("ConfirmationTimeout").isEmpty());
    EXPECT_EQ(s["Documents"].Checks, QList<bool>({false, false, false, false}));

    // The five numbers after the two choices all differ, so a value put into the wrong control
    // shows up. The closing 6 is 2 + 4 and ticks the first two boxes.
    spec.Parse(s, MonitorFramed("?sep1/1/300/2/400/10/6/"));
    EXPECT_EQ(s.Index("Mode"), 1);
    EXPECT_EQ(s.Index("Confirmations"), 1);
    EXPECT_EQ(s.Text("ConfirmationTimeout"), "300");
    EXPECT_EQ(s.Text("RetransmissionCount"), "2");
    EXPECT_EQ(s.Text("DelayAfterConfirmationTimeout"), "400");
    EXPECT_EQ(s.Text("DelayBetweenPackets"), "10");
    EXPECT_EQ(s["Documents"].Checks, QList<bool>({true, true, false, false}));
    EXPECT_THROW(spec.Parse(s, MonitorFramed("?sepx/1/300/2/400/10/6/")), EConvertError);
}

TEST(ESCPOSMonitorForce, TaskSwitchesRunsAndLists)
{
    const FrameSpec &spec = TForceESCPOSPrintoutFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(s.Index("Task"), 1);
    EXPECT_TRUE(s.Enabled("ButtonSend"));
    EXPECT_FALSE(s.Enabled("ButtonRead"));
    EXPECT_TRUE(s["PrintAction"].Visible);
    EXPECT_FALSE(s["NextPrintoutState"].Visible);
    // The packet is the task, then !f, then the index of PrintAction: task 1 and action 0 give
    // 1!f0/.
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1!f0/"});

    // The action is chosen while its list is still visible. Switching the task hides the list but
    // keeps the index, which is where the 1 in the read request below comes from, as
    // NextPrintoutState is still at -1.
    progtest::Choose(spec, s, "PrintAction", 1);
    progtest::Choose(spec, s, "Task", 0);
    EXPECT_FALSE(s["PrintAction"].Visible);
    EXPECT_TRUE(s["NextPrintoutState"].Visible);
    EXPECT_EQ(s.Index("NextPrintoutState"), -1);
    EXPECT_FALSE(s.Enabled("ButtonSend"));
    EXPECT_TRUE(s.Enabled("ButtonRead"));
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0!f1/"}) << "the read carries the current action too";
    spec.Parse(s, MonitorFramed("0!f1/"));
    EXPECT_EQ(s.Index("NextPrintoutState"), 1);
    EXPECT_EQ(spec.BuildRequest(s, {}), TPackets{"0!f1/"});
    EXPECT_EQ(s.Index("NextPrintoutState"), -1) << "building the request clears the state shown";
    // An empty field is refused like a word: nothing between !f and the slash is no number.
    EXPECT_THROW(spec.Parse(s, MonitorFramed("0!f/")), EConvertError);
}

// The parameter picks the channel: true connects over TCP, false over the pseudo-terminal, and the
// emulator opens both. On is declared after Emu because it is built on it; members are destroyed
// in reverse, so the link goes before the device.
class ESCPOSMonitorOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(ESCPOSMonitorOnEmulator, SettingsAndForcedSendingReadBack)
{
    std::unique_ptr<TBasicFrame> settings(CreateSpecFrame(TESCPOSPrinterSettingsFrameSpec, nullptr));
    settings->SetCommunicationObject(On.Link.get());
    TSpecFrameCore *core = SpecCoreOf(settings.get());
    settings->findChild<QLineEdit *>("RetransmissionCount")->setText("3");
    // The state is taken after the line edit was changed and written back whole, so the 3 typed
    // above must be part of it to reach the device with the ticked boxes.
    TFrameState s = core->State();
    s["Documents"].Checks = {false, true, false, true};
    core->SetState(s);
    settings->findChild<QPushButton *>("ButtonSend")->click();
    // Overwrites the value just sent, so the 3 expected after the read can only come from the
    // device's answer.
    settings->findChild<QLineEdit *>("RetransmissionCount")->setText("9");
    settings->findChild<QPushButton *>("ButtonRead")->click();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_EQ(settings->findChild<QLineEdit *>("RetransmissionCount")->text(), "3");
    EXPECT_EQ(core->State()["Documents"].Checks, QList<bool>({false, true, false, true}));

    std::unique_ptr<TBasicFrame> force(CreateSpecFrame(TForceESCPOSPrintoutFrameSpec, nullptr));
    force->SetCommunicationObject(On.Link.get());
    force->findChild<QComboBox *>("PrintAction")->setCurrentIndex(1);
    force->findChild<QPushButton *>("ButtonSend")->click();
    // The send button works under task 1 and the read button under task 0, so the task has to
    // change between the two clicks; click() on a disabled button does nothing.
    force->findChild<QComboBox *>("Task")->setCurrentIndex(0);
    force->findChild<QPushButton *>("ButtonRead")->click();
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    EXPECT_EQ(force->findChild<QComboBox *>("NextPrintoutState")->currentIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Channels, ESCPOSMonitorOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
