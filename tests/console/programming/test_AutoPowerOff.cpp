// The auto power-off on the device emulator in protocol 3 with an injected clock: a device on mains is
// never switched off, one on battery once the time has passed, a device whose answers cannot be decoded
// never; the link's channel comes back after every step, and other protocols do nothing.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameAutoPowerOff.h"
#include "MessageBoxes.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Time moves only when a test changes Clock, in milliseconds, and a step runs when Tick calls the
// timer's handler, so minutes pass without waiting. Frame is declared last and so is destroyed
// before the link and the emulator it works with.
class AutoPowerOffOnEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        On.Link->SetProtocolVersion(3);
        // A known channel for the tests to find again after a step.
        On.Link->ChannelIndex = 1;
        Frame.SetClock([this] { return Clock; });
        Frame.SetCommunicationObject(On.Link.get());
    }
    void TearDown() override { Frame.SetCommunicationObject(nullptr); }
    void Source(const QByteArray &Kind)
    {
        Emu.withState([&](EmulatorState &S) { S.values["power.source"] = Kind; });
    }
    // Runs one timer step with the given time in the field, then waits until the emulator is idle
    // so that the counts read afterwards are settled.
    void Tick(const QByteArray &Time = "60")
    {
        TFrameState s = Frame.State();
        // The field is touched only when the text differs. Reacting on every tick would restart
        // the period each time, and the 60 s would never run out.
        if (s.Text("AutoPowerOffTime") != Time) {
            s["AutoPowerOffTime"].Text = Time;
            Frame.SetState(s);
            Frame.React("AutoPowerOffTime");
        }
        Frame.OnCheckPowerTimer();
        Emu.waitForIdle();
    }
    // SetState only stores the tick; the React that follows lets the frame act on it, and the
    // period is counted from the Clock value at that moment. The parameter has its underscore
    // because On is the link.
    void Check(bool On_)
    {
        TFrameState s = Frame.State();
        s["PerformAutoPowerOff"].Checked = On_;
        Frame.SetState(s);
        Frame.React("PerformAutoPowerOff");
    }
    // Counts the text requests the emulator has received since the start of the test, which here
    // are the power state queries.
    int Queries() const
    {
        int n = 0;
        for (const auto &entry : Emu.transcript())
            n += entry.request.kind == EmulatorRequestKind::Text;
        return n;
    }
    int PowerOffs() const { return Emu.state().values.value("power.off").toInt(); }
    // The count once the device has received that many power-off commands (or after 3 s).
    int PowerOffsReaching(int Count) const
    {
        QElapsedTimer waited;
        waited.start();
        while (PowerOffs() < Count && waited.elapsed() < 3000)
            QThread::msleep(1);
        return PowerOffs();
    }

    qint64 Clock = 0;
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
    TAutoPowerOffFrame Frame;
};

TEST_F(AutoPowerOffOnEmulator, TheMessagesAreTheDevicesBytes)
{
    EXPECT_EQ(PowerStateQuery.size(), 7);
    EXPECT_EQ(PowerOffCommand.size(), 16);
    EXPECT_EQ(PowerOffCommand.toHex(), "013209f600ff04000000040000000039");
    EXPECT_TRUE(Frame.CheckPowerTimer->isActive());
    EXPECT_EQ(Frame.CheckPowerTimer->interval(), 5000);
    EXPECT_TRUE(Frame.ButtonSend->isHidden() && Frame.ButtonRead->isHidden());
}

TEST_F(AutoPowerOffOnEmulator, ADeviceOnMainsIsNeverSwitchedOff)
{
    Source("mains");
    Check(true);
    // The clock advances by the timer's own interval of 5000 ms. From 5000 to 200000 that makes 40
    // steps with one query each, over a period more than three times the 60 s limit.
    for (Clock = 5000; Clock <= 200000; Clock += 5000)
        Tick();
    EXPECT_TRUE(Frame.ExternalPower());
    EXPECT_EQ(PowerOffs(), 0);
    EXPECT_EQ(Queries(), 40);
    EXPECT_TRUE(Frame.State().Checked("PerformAutoPowerOff"));
    EXPECT_EQ(On.Link->ChannelIndex, 1) << "the channel comes back";
}

TEST_F(AutoPowerOffOnEmulator, ADeviceOnBatteryIsSwitchedOffOncePastTheTime)
{
    Source("battery");
    Clock = 1000;
    Check(true);
    // The period starts at 1000, so the last of these steps, at 61000, stands at exactly 60000 ms.
    // That is not yet past the limit; the step at 62001 is.
    for (Clock = 6000; Clock <= 61000; Clock += 5000)
        Tick();
    EXPECT_FALSE(Frame.ExternalPower());
    EXPECT_EQ(PowerOffs(), 0) << "60 s have not passed yet";
    Clock = 61001 + 1000;
    Tick();
    EXPECT_EQ(PowerOffsReaching(1), 1);
    EXPECT_FALSE(Frame.State().Checked("PerformAutoPowerOff"));
    Clock += 5000;
    Tick();
    EXPECT_EQ(PowerOffs(), 1) << "the box is unticked";
    EXPECT_EQ(On.Link->ChannelIndex, 1);

    // A time that is no number counts as 60 s; a change restarts the period.
    Check(true);
    // The box is ticked at 67001. The first "abc" step, at 126001, changes the text and restarts
    // the period there, so the step at 185001 is only 59000 ms in. The one at 187001 reaches 61000
    // ms and switches off.
    Clock += 59000;
    Tick("abc");
    Clock += 59000;
    Tick("abc");
    EXPECT_EQ(PowerOffs(), 1);
    Clock += 2000;
    Tick("abc");
    EXPECT_EQ(PowerOffsReaching(2), 2);
}

TEST_F(AutoPowerOffOnEmulator, AnUndecodedAnswerSendsNothing)
{
    Source("wrong");
    Check(true);
    // Far past the 60 s, so only the undecoded answer can hold the command back. The single step
    // repeats its query up to PowerStateQueries times before it gives up.
    Clock = 100000;
    Tick();
    EXPECT_EQ(Queries(), PowerStateQueries);
    EXPECT_FALSE(Frame.Decoded());
    EXPECT_EQ(PowerOffs(), 0);
}

TEST_F(AutoPowerOffOnEmulator, TheChannelComesBackAfterATimeOut)
{
    Source("battery");
    EmulatorFault silence;
    silence.kind = EmulatorFault::Kind::Silence;
    silence.selector = "TEXT";
    // One silent answer only: the first step times out and the second gets its reply. The failed
    // step neither unticks the box nor restarts the period, so the second switches off at once.
    silence.times = 1;
    Emu.addFault(silence);
    Check(true);
    Clock = 100000;
    Tick();
    EXPECT_EQ(On.Link->ChannelIndex, 1);
    EXPECT_EQ(PowerOffs(), 0);
    EXPECT_TRUE(Boxes.Requests().isEmpty())
        << "over TCP the time-out is the step's error, no serial port's box";
    Clock += 5000;
    Tick();
    EXPECT_EQ(PowerOffsReaching(1), 1) << "the next step tries again";
}

TEST_F(AutoPowerOffOnEmulator, OtherProtocolsAndBusyMomentsDoNothing)
{
    Source("battery");
    Check(true);
    Clock = 100000;
    On.Link->SetProtocolVersion(0);
    Tick();
    On.Link->SetProtocolVersion(3);
    {
        // Both objects stand for another operation that is busy reading. They are released at the
        // closing brace, so the last step below sends nothing because of the unticked box and not
        // because of them.
        TBusyGuard other;
        TBusyGuard::TDispatchScope inItsRead;
        Tick();
    }
    EXPECT_EQ(Queries(), 0);
    EXPECT_EQ(PowerOffs(), 0);
    Check(false);
    Tick();
    EXPECT_EQ(Queries(), 0) << "unticked";
}

} // namespace
