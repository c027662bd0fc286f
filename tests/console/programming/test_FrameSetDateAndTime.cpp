// The clock-setting frame: its packet, and the emulator's clock after a run.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameSetDateAndTime.h"
#include "MessageBoxes.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks the packet text built for one fixed moment, then sends the same moment from the frame to
// an emulated device over TCP and reads the device's clock back. Packet and device tests therefore
// expect the same literal 31;03;07;14;05;09. The last test saves a picture of the frame.
const QDateTime Moment(QDate(2031, 3, 7), QTime(14, 5, 9));

TEST(FrameSetDateAndTime, Packets)
{
    struct Case {
        QByteArray desk, cashier, packet;
    };
    // With both names empty the packet ends at $c. Once either is set, both are written, each
    // closed by a carriage return, so an empty name still leaves its \r.
    for (const Case &c : {Case{"", "", "31;03;07;14;05;09$c"}, Case{"", "Jan", "31;03;07;14;05;09$c\rJan\r"},
                          Case{"Kasa 1", "", "31;03;07;14;05;09$cKasa 1\r\r"}}) {
        qx210cmd::TPacketContext context;
        context.CashDeskName = c.desk;
        context.CashierName = c.cashier;
        EXPECT_EQ(SetDateAndTimePacket(Moment, context), c.packet);
    }
}

TEST(FrameSetDateAndTime, TheDeviceClockFollows)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);

    TSetDateAndTimeFrame frame;
    EXPECT_EQ(frame.Title->text(), "Ustawienie daty i czasu");
    EXPECT_NE(frame.DateAndTime->DateTime(), -1) << "the computer's time at creation";
    frame.SetCommunicationObject(on.Link.get());
    frame.DateAndTime->SetDateTime(EncodeDateTime(Moment.date(), Moment.time()));
    frame.ButtonSendClick();
    ASSERT_TRUE(emu.waitForRequests(1));
    emu.waitForIdle();
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"31;03;07;14;05;09$c"});
    // Up to two seconds either way are accepted, so time passing during the run does not fail the
    // test.
    const qint64 drift = emu.state().clock().secsTo(QDateTime(QDate(2031, 3, 7), QTime(14, 5, 9)));
    EXPECT_LE(qAbs(drift), 2);

    frame.SynchronizeDateAndTime->click();
    // DateTime() counts in days, so 5.0 / 86400 stands for five seconds.
    EXPECT_LT(
        qAbs(frame.DateAndTime->DateTime() - EncodeDateTime(QDate::currentDate(), QTime::currentTime())),
        5.0 / 86400);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(SetDateAndTimeFrame, Picture)
{
    TSetDateAndTimeFrame frame;
    EXPECT_TRUE(SaveFramePicture(frame, "console-programming", "set-date-and-time"));
}

} // namespace
