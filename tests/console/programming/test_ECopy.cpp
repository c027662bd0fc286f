// The electronic copy frames: the transfer request by dates and by numbers (an empty date as the day before
// day zero), the answer shown whole in printable form and kept on a damaged answer, the printout packet of
// each range with the document codes, and both on the device emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameECopy.h"
#include "FrameRead.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"
#include "SeqUtils.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Gives the value of a day without a time of day, so that it can be compared for equality with
// what a date selector holds.
double ECopyTestDay(int Year, int Month, int Day)
{
    return EncodeDateTime(QDate(Year, Month, Day), QTime());
}

} // namespace

TEST(ECopyFrames, TransferRequestsByDatesAndNumbers)
{
    TFrameState s = InitialState(TECopyFrameSpec);
    EXPECT_EQ(s["Date2"].Date, ECopyTestDay(QDate::currentDate().year(), QDate::currentDate().month(),
                                            QDate::currentDate().day()));
    EXPECT_FALSE(s.Enabled("Number1"));
    s["UseBigPackets"].Checked = true;
    s["Action"].Index = 1;
    s["Date1"].Date = ECopyTestDay(2025, 1, 2);
    s["Date2"].Date = ECopyTestDay(2025, 12, 31);
    // The leading digit is the big packet box, the one after EP the action index, the next the
    // kind of range: 1 for dates, 2 for numbers. Dates go as day, month, year without separators,
    // so 2 January 2025 is 02012025.
    EXPECT_EQ(TECopyFrameSpec.BuildRequest(s, {}), TPackets{"1@EP1/1/\r02012025\r31122025\r1/"});
    // The value of an empty selector. The request must be refused with an error that names the
    // control, not sent with a made-up date.
    s["Date1"].Date = -1;
    try {
        TECopyFrameSpec.BuildRequest(s, {});
        ADD_FAILURE() << "an empty selector went out";
    } catch (const EFrameInputError &e) {
        EXPECT_EQ(e.Control(), "Date1");
    }
    s["Date1"].Date = ECopyTestDay(2025, 1, 2);

    s["UseNumbers"].Checked = true;
    // Setting Checked in the state runs no rules; React does that, unchecking the other choice and
    // swapping which fields are enabled.
    TECopyFrameSpec.React(s, "UseNumbers");
    EXPECT_FALSE(s.Checked("UseDates"));
    EXPECT_TRUE(s.Enabled("Number1") && !s.Enabled("Date1"));
    s["UseBigPackets"].Checked = false;
    s["Action"].Index = 2;
    s["Number1"].Text = "5";
    s["Number2"].Text = "x9";
    // "x9" goes out as typed: building the request does not check that a number is one.
    EXPECT_EQ(TECopyFrameSpec.BuildRequest(s, {}), TPackets{"0@EP2/2/\r5\rx9\r1/"});

    const QByteArray answer = "\x1bP@EP1/0/\rAB\x1b\\";
    TECopyFrameSpec.Parse(s, answer);
    // The \r inside the answer is escaped too, so the whole answer stays a single line.
    EXPECT_EQ(s["Data"].Lines, QList<QByteArray>{EscapeControlChars(answer)});
    // The literal backs up the line above, which would also pass if the helper itself escaped
    // wrongly.
    EXPECT_EQ(s["Data"].Lines.value(0), "<ESC>P@EP1/0/<CR>AB<ESC>\\");
}

TEST(ECopyFrames, PrintoutPacketsOfEachRange)
{
    TFrameState s = InitialState(TECopyPrintoutsFrameSpec);
    // This frame hides the fields of the other range, where the transfer frame only disables them.
    EXPECT_TRUE(s["Date1"].Visible && !s["Number1"].Visible);
    s["Date1"].Date = ECopyTestDay(2025, 3, 4);
    s["Date2"].Date = ECopyTestDay(2025, 3, 5);
    // After ER come the range, the document code and the source. Dates carry dashes here, unlike
    // in the transfer request.
    EXPECT_EQ(BuildPackets(TECopyPrintoutsFrameSpec, s, {}),
              TPackets{"@ER1/99/0/\r04-03-2025\r05-03-2025\r"});

    progtest::Choose(TECopyPrintoutsFrameSpec, s, "Range", 1);
    EXPECT_TRUE(!s["Date1"].Visible && s["Number1"].Visible && s.Enabled("Number2"));
    s["Documents"].Index = 4;
    s["Source"].Index = 1;
    s["Number1"].Text = "5";
    s["Number2"].Text = "9";
    EXPECT_EQ(BuildPackets(TECopyPrintoutsFrameSpec, s, {}), TPackets{"@ER2/13/1/\r5\r9\r"});
    // The code is not the list index: index 0 sends 99 and index 4 sends 13. The slash added in
    // the check below keeps code 1 from matching 13.
    const QByteArray codes[] = {"99", "1", "2", "3", "13"};
    for (int i = 0; i < 5; ++i) {
        s["Documents"].Index = i;
        EXPECT_TRUE(
            BuildPackets(TECopyPrintoutsFrameSpec, s, {}).value(0).startsWith("@ER2/" + codes[i] + "/"));
    }
}

// "Od daty" and "Od numeru" are radio buttons: a click on the chosen one keeps the range, a click on the
// other one changes it, and the request follows what the buttons show.
TEST(ECopyFrames, RangeRadioButtonsByMouse)
{
    std::unique_ptr<TBasicFrame> made(CreateSpecFrame(TECopyFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(made.get());
    made->resize(600, 500);
    // Shown and given a size so that the buttons have a real layout for the mouse to hit.
    made->show();
    auto *dates = qobject_cast<QRadioButton *>(core->Control("UseDates"));
    auto *numbers = qobject_cast<QRadioButton *>(core->Control("UseNumbers"));
    ASSERT_TRUE(dates && numbers);
    const auto click = [](QRadioButton *Button) {
        // Aims near the left edge, at the button's mark. A radio button reacts only over its mark
        // and text, so a click in the middle of a stretched one could miss.
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(8, Button->height() / 2));
    };
    // Dates are chosen already, so this click must change nothing.
    click(dates);
    EXPECT_TRUE(dates->isChecked());
    EXPECT_FALSE(numbers->isChecked());
    EXPECT_TRUE(core->State().Checked("UseDates"));
    EXPECT_FALSE(core->Control("Number1")->isEnabled());

    click(numbers);
    EXPECT_TRUE(numbers->isChecked());
    EXPECT_FALSE(dates->isChecked());
    click(numbers);
    EXPECT_TRUE(numbers->isChecked());
    EXPECT_TRUE(core->Control("Number1")->isEnabled());
    EXPECT_FALSE(core->Control("Date1")->isEnabled());
    TFrameState state = core->State();
    // Number fields left untouched send 1 and 1.
    EXPECT_TRUE(TECopyFrameSpec.BuildRequest(state, {}).value(0).startsWith("0@EP0/2/\r1\r1\r"));

    // A state written back (a loaded document, a React) moves the choice too.
    state["UseDates"].Checked = true;
    // The state holds two separate flags for one choice, so both are written to keep them
    // opposite.
    state["UseNumbers"].Checked = false;
    core->SetState(state);
    EXPECT_TRUE(dates->isChecked());
    EXPECT_FALSE(numbers->isChecked());
}

// The parameter is true for TCP and false for the pty. On takes Emu in its constructor, so Emu has
// to stay declared above it.
class ECopyOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(ECopyOnEmulator, TheAnswerIsShownAndADamagedOneKeepsIt)
{
    std::unique_ptr<TBasicFrame> made(CreateSpecFrame(TECopyFrameSpec, nullptr));
    auto *frame = static_cast<TReadFrame *>(made.get());
    TSpecFrameCore *core = SpecCoreOf(frame);
    frame->SetCommunicationObject(On.Link.get());
    // The emulator's answer body; it reappears below between the "@EP0/" head and the end of the
    // frame.
    Emu.withState([](EmulatorState &S) { S.values["ecopy"] = "7/\r"; });
    frame->ButtonReadClick();
    const QString shown = qobject_cast<QPlainTextEdit *>(core->Control("Data"))->toPlainText();
    EXPECT_TRUE(shown.startsWith("<ESC>P@EP0/7/<CR>")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("<ESC>\\")) << shown.toStdString();
    EXPECT_TRUE(Emu.state().values.value("ecopy.request").startsWith("0/1/\r"));

    Emu.addFault(EmulatorFault::badCheck("@EP", 1));
    // The read is called directly, not through a button click, so the exception reaches the test
    // without crossing Qt's signal handling.
    EXPECT_THROW(frame->ButtonReadClick(), EInvalidPacketCRC);
    // The text of the good read must survive, so the field may not be emptied before the new
    // answer has passed its check.
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(core->Control("Data"))->toPlainText(), shown);
    frame->SetCommunicationObject(nullptr);

    std::unique_ptr<TBasicFrame> printouts(CreateSpecFrame(TECopyPrintoutsFrameSpec, nullptr));
    printouts->SetCommunicationObject(On.Link.get());
    printouts->Execute();
    // The untouched frame prints by dates (1), document index 0 (code 99) and source 0.
    EXPECT_TRUE(progtest::KeptValue(Emu, "ecopy.printout", "/").startsWith("1/99/0/\r"));
    printouts->SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ports, ECopyOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });
