// The clock read-out frame against the emulator: the device's time shown, a bad answer leaves it empty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameReadDateAndTime.h"
#include "MessageBoxes.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Dates are compared as the double that EncodeDateTime gives, and -1 stands for no usable time.
TEST(FrameReadDateAndTime, AnswerFields)
{
    struct Case {
        QByteArray answer;
        double moment;
    };
    // The fields run year, month, day, hour, minute, second, and the two-digit year 31 becomes
    // 2031. 30 February, hour 25, a letter in place of the day and an empty answer each give -1
    // for the whole answer, so no part of a bad one is kept.
    for (const Case &c :
         {Case{"\x1bP1#C31;3;7;14;5;9\x1b\\", EncodeDateTime(QDate(2031, 3, 7), QTime(14, 5, 9))},
          Case{"\x1bP1#C31;2;30;14;5;9\x1b\\", -1}, Case{"\x1bP1#C31;3;7;25;5;9\x1b\\", -1},
          Case{"\x1bP1#C31;3;x;14;5;9\x1b\\", -1}, Case{"", -1}})
        EXPECT_EQ(ClockAnswerMoment(c.answer), c.moment) << c.answer.toStdString();
}

TEST(FrameReadDateAndTime, ShowsTheDeviceClock)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = false, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator on(emu, false);
    const QDateTime set(QDate(2031, 3, 7), QTime(14, 5, 9));
    emu.withState([&](EmulatorState &s) { s.setClock(set); });

    TReadDateAndTimeFrame frame;
    EXPECT_EQ(frame.Title->text(), "Zegar drukarki");
    EXPECT_EQ(frame.DateAndTime->DateTime(), -1) << "empty at creation";
    frame.SetCommunicationObject(on.Link.get());
    frame.ButtonReadClick();
    const double shown = frame.DateAndTime->DateTime();
    // The clock may tick between setting and reading, so 14:05:09 up to 14:05:11 is accepted.
    EXPECT_GE(shown, EncodeDateTime(set.date(), set.time()));
    EXPECT_LE(shown, EncodeDateTime(set.date(), set.time().addSecs(2)));

    // The frame still shows the good time of the first read here, so the -1 expected below proves
    // that a bad answer clears the old value.
    emu.addCommand(
        EmulatorCommand::onFrame("#c", [](EmulatorExchange &x) { x.sendFrame("1#C31;13;7;14;5;9", false); }));
    frame.ButtonReadClick();
    EXPECT_EQ(frame.DateAndTime->DateTime(), -1) << "month 13";
    // Neither read may raise a message box: the empty field is the only sign of a bad answer.
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST(ReadDateAndTimeFrame, Picture)
{
    TReadDateAndTimeFrame frame;
    EXPECT_TRUE(SaveFramePicture(frame, "console-reports", "read-date-and-time"));
}

} // namespace
