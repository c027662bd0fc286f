// Ending the fiscal mode on the device emulator over TCP and a pseudo-terminal: "Nie" sends nothing, "Tak"
// sends the one packet with its check characters and nothing after it (no status check, also when the device
// refuses it), the device is read-only afterwards, and a click while another operation runs is refused.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameEndFiscalMode.h"
#include "FrameSetPTU.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Frame is the last member and so is destroyed before the link and the emulator it talks to.
// TearDown also detaches it, so no pointer to the link is left in it while the members go.
class EndFiscalModeOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running, so the link is
        // used only when it is connected.
        ASSERT_TRUE(On.Connected);
        Frame.SetCommunicationObject(On.Link.get());
    }
    void TearDown() override { Frame.SetCommunicationObject(nullptr); }

    // Every request the device heard, after a short wait for stragglers.
    QList<EmulatorTranscriptEntry> Heard(int AtLeast)
    {
        // Polls until AtLeast requests are in or ten seconds have passed. Running out of time is
        // no failure here: the list comes back as it is, so the caller has to check its size
        // before indexing.
        QElapsedTimer waited;
        waited.start();
        while (Emu.transcript().size() < AtLeast && waited.elapsed() < 10000)
            QThread::msleep(2);
        // Gives an unwanted further packet time to arrive. Without the pause, a check that nothing
        // follows, or that nothing came at all with AtLeast 0, could pass before the packet was
        // heard.
        QThread::msleep(100);
        Emu.waitForIdle();
        return Emu.transcript();
    }

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    TEndFiscalModeFrame Frame;
};

TEST_P(EndFiscalModeOnEmulator, NoSendsNothing)
{
    // The answer has to be set before the click, because the question is asked and answered inside
    // ButtonSendClick.
    Boxes.Answer(TMessageButton::No);
    Frame.ButtonSendClick();
    ASSERT_EQ(Boxes.Requests().size(), 1);
    const TMessageRequest &question = Boxes.Requests()[0];
    EXPECT_EQ(question.Caption, "UWAGA!");
    EXPECT_EQ(question.Kind, TMessageKind::Warning);
    EXPECT_EQ(question.Text, "Ta operacja spowoduje NIEODWRACALNE \r\nprzestawienie drukarki w tryb tylko do "
                             "odczytu.\r\n\r\nCzy rzeczywiście tego chcesz?");
    EXPECT_EQ(question.Buttons, (QList<TMessageButton>{TMessageButton::Yes, TMessageButton::No}));
    EXPECT_TRUE(Heard(0).isEmpty());
    // Compared by inequality, so the test passes whether the key is unset or holds another value.
    EXPECT_NE(Emu.state().values.value("fiscal.ended"), "1");
}

TEST_P(EndFiscalModeOnEmulator, YesSendsTheOnePacketAndNothingAfterIt)
{
    Boxes.Answer(TMessageButton::Yes);
    Frame.ButtonSendClick();
    const auto heard = Heard(1);
    ASSERT_EQ(heard.size(), 1);
    // The digit before @a follows the mode choice: the untouched frame sends 1, and item index 1
    // sends 2 in the refusal test below.
    EXPECT_EQ(heard[0].request.data, "1@a");
    EXPECT_EQ(heard[0].request.check, emulator::CheckState::Good) << "flags 3: check characters and frame";
    EXPECT_TRUE(heard[0].executed);
    EXPECT_EQ(Emu.state().values.value("fiscal.ended"), "1");
    // Drops the @a entry, so that the first entry heard afterwards belongs to the tax-rate change.
    Emu.clearTranscript();

    // The device is read-only now: a tax-rate change fails there.
    auto ptu = std::unique_ptr<TBasicFrame>(CreateSpecFrame(TSetPTUFrameSpec, nullptr));
    ptu->SetCommunicationObject(On.Link.get());
    ptu->Execute();
    const auto after = Heard(1);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after[0].failure, 1021);
    ptu->SetCommunicationObject(nullptr);
}

TEST_P(EndFiscalModeOnEmulator, ARefusedPacketIsNotFollowedEither)
{
    // The fault has to be in place before the click; it makes the device answer @a with error
    // 1021, the code a tax-rate change gets once the fiscal mode has ended.
    Emu.addFault(EmulatorFault::deviceError("@a", 1021));
    auto *mode = Frame.findChild<TRadioGroup *>(QStringLiteral("Mode"));
    ASSERT_NE(mode, nullptr);
    mode->SetItemIndex(1);
    Boxes.Answer(TMessageButton::Yes);
    // The refusal is visible only in the emulator's transcript: the click neither throws nor shows
    // a second box.
    EXPECT_NO_THROW(Frame.ButtonSendClick());
    const auto heard = Heard(1);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].request.data.startsWith("2@a"));
    EXPECT_EQ(heard[0].failure, 1021);
    EXPECT_EQ(Boxes.Requests().size(), 1) << "the question only";
}

TEST_P(EndFiscalModeOnEmulator, AClickDuringAPlaybackIsRefused)
{
    {
        // The guard holds the busy state for this block only. It must really have been obtained,
        // or the click would not meet a running operation and the test would prove nothing.
        TBusyGuard playback;
        ASSERT_TRUE(playback);
        TBusyGuard::TDispatchScope scope;
        Frame.ButtonSendClick();
    }
    // No answer was scripted, and the single box is the notice about the running operation. The
    // warning with its two buttons does not appear.
    ASSERT_EQ(Boxes.Requests().size(), 1);
    EXPECT_EQ(Boxes.Requests()[0].Text, rstrOperationInProgress);
    EXPECT_TRUE(Heard(0).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, EndFiscalModeOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

// With no communication object set, Execute throws before the question, so nobody confirms an
// irreversible step that could not be sent. The type of the exception is left open.
TEST(EndFiscalModeFrame, WithoutALinkOrPortNothingIsAsked)
{
    TScriptedMessageBoxes boxes;
    TEndFiscalModeFrame frame;
    EXPECT_ANY_THROW(frame.Execute());
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace
