// The notifications frame: the "^e" packet from the flags, the action and the special flags, the decoded
// answer with its time line and texts, the tunnel queues cleared on the second port, and the automatic
// receive on the device emulator over TCP and the pty (a lone ENQ or CAN runs the read; two bytes, other
// bytes and busy moments do not; a tick with nothing waiting ends at once).
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameNotifications.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QElapsedTimer>
#include <QLocale>
#include <gtest/gtest.h>

using namespace console;

namespace {

// The packet holds the action code, the flag mask and the special flags. With all 32 flags set the
// mask reads as -1, and the special flags add up to 1 + 2 = 3.
TEST(NotificationPackets, TheMaskIsASigned32BitNumber)
{
    const FrameSpec &spec = TNotificationsFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1^e-1/3/"});
    // Without bit 31, the sign bit, the remaining 31 bits give the largest positive value,
    // 2147483647.
    s["Flags"].Checks[31] = false;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1^e2147483647/3/"});
    s["Flags"].Checks = QList<bool>(32, false);
    // Bit 31 alone is the smallest signed value. An unsigned conversion would give 2147483648
    // without the minus. Special flag 0 is worth 1, so taking it away leaves 2.
    s["Flags"].Checks[31] = true;
    s["SpecialFlag0"].Checked = false;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1^e-2147483648/2/"});
    // The action is sent as a code and not as its position in the list: position 3 gives 90, while
    // position 0 gives 0.
    progtest::Choose(spec, s, "Action", 3);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"90^e-2147483648/2/"});
    progtest::Choose(spec, s, "Action", 0);
    s["SpecialFlag1"].Checked = false;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0^e-2147483648/0/"});
}

TEST(NotificationPackets, TheAnswerSetsTheFlagsAndLogsThem)
{
    const FrameSpec &spec = TNotificationsFrameSpec;
    // A fixed clock makes the time line of the log predictable. It is set outside the state, so it
    // has to be taken back at the end of the test or later tests would run with it.
    SetBuildClock([] { return QDateTime(QDate(2025, 3, 4), QTime(14, 7)); });
    TFrameState s = InitialState(spec);
    s["ClearQueues"].Checked = true;
    // The mask 33 is 1 + 32, that is bits 0 and 5, which gives the two texts logged below. The
    // second field, 1, sets special flag 0 and clears special flag 1.
    spec.Parse(s, "\x1bP^e33/1/\x1b\\");
    // Formatted through the current locale, so the comparison does not depend on the settings of
    // the machine running the test.
    const QString time = QLocale().toString(QTime(14, 7), QLocale::ShortFormat);
    EXPECT_EQ(s["Received"].Lines,
              (QList<QByteArray>{ToBytes(" ------------------------ " + time + " ------------------------ "),
                                 ToBytes(QStringLiteral("Włączenie")),
                                 ToBytes(QStringLiteral("Pojawienie sie danych na porcie PP1"))}));
    EXPECT_EQ(s["Flags"].Checks.count(true), 2);
    EXPECT_TRUE(s["SpecialFlag0"].Checked);
    EXPECT_FALSE(s["SpecialFlag1"].Checked);
    // Bit 5 asks for tunnel 2 to be cleared, and only because ClearQueues is ticked; bit 0 adds no
    // tunnel.
    EXPECT_EQ(s.Lists[TunnelsToClearField], QList<QByteArray>{"2"});

    // Bits 5 and 8 without "Czyść": nothing to clear; a bad mask clears every flag.
    s["ClearQueues"].Checked = false;
    spec.Parse(s, "\x1bP^e288/x/\x1b\\");
    EXPECT_TRUE(s.Lists[TunnelsToClearField].isEmpty());
    spec.Parse(s, "\x1bP^ebad/\x1b\\");
    EXPECT_EQ(s["Flags"].Checks.count(true), 0);
    EXPECT_FALSE(s["SpecialFlag0"].Checked);
    SetBuildClock(nullptr);
}

// The emulator offers TCP and the pty at once; the link takes TCP, which leaves the pty free as
// the second port. The order of the members matters: the link is built on the emulator, and
// destruction runs the other way round. TearDown takes the link away from the frame before either
// goes.
class NotificationsOnEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        Frame.SetCommunicationObject(On.Link.get());
    }
    void TearDown() override { Frame.SetCommunicationObject(nullptr); }
    // Waits for Count requests and then for the emulator to fall idle, so that a surplus request
    // is returned too and fails the comparison. The transcript is cleared afterwards, so the next
    // call sees only newer requests.
    QList<QByteArray> Requests(int Count)
    {
        EXPECT_TRUE(Emu.waitForRequests(Count));
        Emu.waitForIdle();
        QList<QByteArray> keys;
        for (const auto &entry : Emu.transcript())
            keys.append(entry.request.data);
        Emu.clearTranscript();
        return keys;
    }
    // Calls the timer's handler directly, so a test decides when a tick happens and need not wait
    // for the interval.
    void Tick()
    {
        TFrameState s = Frame.State();
        s["AutoReceive"].Checked = true;
        Frame.SetState(s);
        Frame.AutoReadTimerTimer();
    }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, true};
    TNotificationsFrame Frame;
};

TEST_F(NotificationsOnEmulator, TheFlagsSentReadBackAndClearTheTunnelOnTheSecondPort)
{
    // Port 1 is the second port, opened on the pty; the frame's own link stays at TCP.
    On.Link->SelectPort(Emu.ptyPath(), 1);
    TFrameState s = Frame.State();
    s["Flags"].Checks = QList<bool>(32, false);
    s["Flags"].Checks[0] = s["Flags"].Checks[5] = true;
    s["ClearQueues"].Checked = true;
    Frame.SetState(s);
    Frame.ExecuteSend();
    // The send puts "#n" before the flags. Bits 0 and 5 give the mask 1 + 32 = 33.
    EXPECT_EQ(Requests(2), (QList<QByteArray>{"#n", "1^e33/3/"}));
    Frame.ExecuteRead();
    const QList<QByteArray> requests = Requests(2);
    // The emulator answers with the mask just sent. Its bit 5, with ClearQueues ticked, makes the
    // read go on to clear tunnel 2, which is the second request.
    EXPECT_EQ(requests, (QList<QByteArray>{"9^e//", "0;2;1^x0//\r"}));
    // One time line and a text for each of the two flags.
    EXPECT_EQ(Frame.State()["Received"].Lines.size(), 3);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_F(NotificationsOnEmulator, ATickIsRefusedWhileAnotherOperationReads)
{
    // A lone ENQ would normally run the read, so the missing request below can only be due to the
    // busy guard. The pause gives the byte time to arrive before the tick.
    Emu.sendUnsolicited("\x05");
    QThread::msleep(50);
    {
        // Both objects live just for the tick and stand for another operation in the middle of its
        // read.
        TBusyGuard other;
        TBusyGuard::TDispatchScope inItsRead;
        Tick();
    }
    EXPECT_FALSE(Emu.waitForRequests(1, 200));
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << "refused ticks are silent";
}

// The automatic receive on either link of the device: what the device sent without a request, and whether
// it runs the read.
class NotificationsAutoReceive : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        Frame.SetCommunicationObject(On.Link.get());
        TFrameState s = Frame.State();
        s["AutoReceive"].Checked = true;
        Frame.SetState(s);
    }
    void TearDown() override { Frame.SetCommunicationObject(nullptr); }

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
    TNotificationsFrame Frame;
};

TEST_P(NotificationsAutoReceive, OnlyALoneEnqOrCanRunsTheRead)
{
    // Only bit 0 is set, so each read adds exactly two lines to the log: the time and one text.
    Emu.withState([](EmulatorState &S) { S.values["notify.mask"] = "1"; });
    const struct {
        const char *What;
        QByteArray Bytes;
        bool Reads;
    } cases[] = {
        {"ENQ", "\x05", true},          {"CAN", "\x18", true},
        {"ENQ ENQ", "\x05\x05", false}, {"ENQ and a letter", "\x05x", false},
        {"CAN ENQ", "\x18\x05", false}, {"a letter", "x", false},
        {"ACK", "\x06", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Emu.clearTranscript();
        Emu.sendUnsolicited(c.Bytes);
        // Ticks until the bytes have been taken (the read ran, or a later read finds nothing left).
        bool read = false;
        // The byte may arrive a little after a tick, so up to 40 ticks are tried and the first
        // request ends the loop. Bytes that must not run the read go through all 40, which also
        // gives the ticks the chance to take them.
        for (int i = 0; i < 40 && !read; ++i) {
            Frame.AutoReadTimerTimer();
            read = Emu.waitForRequests(1, c.Reads ? 50 : 10);
        }
        EXPECT_EQ(read, c.Reads);
        Emu.waitForIdle();
        if (c.Reads) {
            // One byte must lead to one read, even when several ticks were needed to notice it.
            ASSERT_EQ(Emu.transcript().size(), 1);
            EXPECT_EQ(Emu.transcript()[0].request.data, "9^e//");
        }
        QByteArray left;
        // Whatever the ticks left on the link would mix with the next case's bytes, so the link
        // must be empty here, also after the bytes that were ignored.
        On.Link->ReadWithTimeout(left, 256, 200);
        EXPECT_TRUE(left.isEmpty()) << "the ticks left " << left.toHex().constData();
    }
    EXPECT_EQ(Frame.State()["Received"].Lines.size(), 4) << "two reads, each a time line and one text";
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_P(NotificationsAutoReceive, ATickWithNothingWaitingEndsAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        Frame.AutoReadTimerTimer();
    EXPECT_LT(clock.elapsed(), 2000) << "each tick waits 10 ms, not the link's read time-out";
    EXPECT_TRUE(Boxes.Requests().isEmpty());
    // A tick listens only; it must not ask the device anything when no byte is waiting.
    EXPECT_EQ(Emu.transcript().size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, NotificationsAutoReceive, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

TEST_F(NotificationsOnEmulator, TheBoxSwitchesTheTimer)
{
    EXPECT_FALSE(Frame.AutoReadTimer->isActive());
    EXPECT_EQ(Frame.AutoReadTimer->interval(), 1000);
    TFrameState s = Frame.State();
    s["AutoReceive"].Checked = true;
    // The box is changed in the state before its reaction runs, both when switching on and when
    // switching off, so the timer is judged against the new value.
    Frame.SetState(s);
    Frame.React("AutoReceive");
    EXPECT_TRUE(Frame.AutoReadTimer->isActive());
    s["AutoReceive"].Checked = false;
    Frame.SetState(s);
    Frame.React("AutoReceive");
    EXPECT_FALSE(Frame.AutoReadTimer->isActive());
}

} // namespace
