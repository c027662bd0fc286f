// The notifications frame: the "^e" packet from the flags, the action and the special flags, the decoded
// answer with its time line and texts, the tunnel queues cleared on the second port, and the automatic
// receive on the device emulator (the device's ENQ runs the read; other bytes and busy moments do not).
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameNotifications.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace console;

namespace {

TEST(NotificationPackets, TheMaskIsASigned32BitNumber)
{
    const FrameSpec &spec = TNotificationsFrameSpec;
    TFrameState s = InitialState(spec);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1^e-1/3/"});
    s["Flags"].Checks[31] = false;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1^e2147483647/3/"});
    s["Flags"].Checks = QList<bool>(32, false);
    s["Flags"].Checks[31] = true;
    s["SpecialFlag0"].Checked = false;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"1^e-2147483648/2/"});
    progtest::Choose(spec, s, "Action", 3);
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"90^e-2147483648/2/"});
    progtest::Choose(spec, s, "Action", 0);
    s["SpecialFlag1"].Checked = false;
    EXPECT_EQ(BuildPackets(spec, s, {}), TPackets{"0^e-2147483648/0/"});
}

TEST(NotificationPackets, TheAnswerSetsTheFlagsAndLogsThem)
{
    const FrameSpec &spec = TNotificationsFrameSpec;
    SetBuildClock([] { return QDateTime(QDate(2025, 3, 4), QTime(14, 7)); });
    TFrameState s = InitialState(spec);
    s["ClearQueues"].Checked = true;
    spec.Parse(s, "\x1bP^e33/1/\x1b\\");
    const QString time = QLocale().toString(QTime(14, 7), QLocale::ShortFormat);
    EXPECT_EQ(s["Received"].Lines,
              (QList<QByteArray>{ToBytes(" ------------------------ " + time + " ------------------------ "),
                                 ToBytes(QStringLiteral("Włączenie")),
                                 ToBytes(QStringLiteral("Pojawienie sie danych na porcie PP1"))}));
    EXPECT_EQ(s["Flags"].Checks.count(true), 2);
    EXPECT_TRUE(s["SpecialFlag0"].Checked);
    EXPECT_FALSE(s["SpecialFlag1"].Checked);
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

class NotificationsOnEmulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(On.Connected);
        Frame.SetCommunicationObject(On.Link.get());
    }
    void TearDown() override { Frame.SetCommunicationObject(nullptr); }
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
    void Tick()
    {
        TFrameState s = Frame.State();
        s["AutoReceive"].Checked = true;
        Frame.SetState(s);
        Frame.AutoReadTimerTimer();
    }
    // Ticks until the byte the device sent has come and run the read (at most 5 s).
    void TickUntilRead()
    {
        for (int i = 0; i < 100; ++i) {
            Tick();
            if (Emu.waitForRequests(1, 50))
                return;
        }
    }

    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, true};
    TNotificationsFrame Frame;
};

TEST_F(NotificationsOnEmulator, TheFlagsSentReadBackAndClearTheTunnelOnTheSecondPort)
{
    On.Link->SelectPort(Emu.ptyPath(), 1);
    TFrameState s = Frame.State();
    s["Flags"].Checks = QList<bool>(32, false);
    s["Flags"].Checks[0] = s["Flags"].Checks[5] = true;
    s["ClearQueues"].Checked = true;
    Frame.SetState(s);
    Frame.ExecuteSend();
    EXPECT_EQ(Requests(2), (QList<QByteArray>{"#n", "1^e33/3/"}));
    Frame.ExecuteRead();
    const QList<QByteArray> requests = Requests(2);
    EXPECT_EQ(requests, (QList<QByteArray>{"9^e//", "0;2;1^x0//\r"}));
    EXPECT_EQ(Frame.State()["Received"].Lines.size(), 3);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_F(NotificationsOnEmulator, OnlyALoneEnqOrCanRunsTheRead)
{
    Emu.withState([](EmulatorState &S) { S.values["notify.mask"] = "1"; });
    Emu.sendUnsolicited("\x05");
    TickUntilRead();
    EXPECT_EQ(Requests(1), QList<QByteArray>{"9^e//"});
    EXPECT_EQ(Frame.State()["Received"].Lines.size(), 2);

    Emu.sendUnsolicited("\x18");
    TickUntilRead();
    EXPECT_EQ(Requests(1), QList<QByteArray>{"9^e//"});

    for (const QByteArray bytes : {QByteArray("x"), QByteArray("\x06")}) {
        Emu.sendUnsolicited(bytes);
        QThread::msleep(50);
        Tick();
        On.Link->ClearInput();
        EXPECT_FALSE(Emu.waitForRequests(1, 200)) << bytes.toHex().constData();
        Emu.clearTranscript();
    }

    // A tick while another operation waits in its read does nothing.
    Emu.sendUnsolicited("\x05");
    QThread::msleep(50);
    {
        TBusyGuard other;
        TBusyGuard::TDispatchScope inItsRead;
        Tick();
    }
    EXPECT_FALSE(Emu.waitForRequests(1, 200));
    EXPECT_TRUE(Boxes.Requests().isEmpty()) << "refused ticks are silent";
}

TEST_F(NotificationsOnEmulator, TheBoxSwitchesTheTimer)
{
    EXPECT_FALSE(Frame.AutoReadTimer->isActive());
    EXPECT_EQ(Frame.AutoReadTimer->interval(), 1000);
    TFrameState s = Frame.State();
    s["AutoReceive"].Checked = true;
    Frame.SetState(s);
    Frame.React("AutoReceive");
    EXPECT_TRUE(Frame.AutoReadTimer->isActive());
    s["AutoReceive"].Checked = false;
    Frame.SetState(s);
    Frame.React("AutoReceive");
    EXPECT_FALSE(Frame.AutoReadTimer->isActive());
}

} // namespace
