// The time-measurement frame: the link's mode from the box and the radio group, applied only by a click in
// the group, and the measured time shown after a write.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameTimeMeasurement.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace console;

namespace {

TEST(TimeMeasurementMode, FromBoxAndItem)
{
    struct Case {
        bool measure;
        int index, current, mode;
    };
    for (const Case &c : {Case{false, 1, 2, 0}, Case{true, 0, 0, 1}, Case{true, 1, 0, 2}, Case{true, 2, 1, 3},
                          Case{true, -1, 2, 2}, Case{true, 3, 1, 1}})
        EXPECT_EQ(timemeasurement::MeasurementMode(c.measure, c.index, c.current), c.mode)
            << c.measure << " " << c.index;
}

TEST(TimeMeasurementFrame, ClickInTheGroupSetsTheLinksMode)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);
    TTimeMeasurementFrame frame;
    EXPECT_EQ(frame.Flags, 1);
    frame.SetCommunicationObject(on.Link.get());
    on.Link->TimeMeasurement = 3;
    frame.MesurementTypeClick();
    EXPECT_EQ(on.Link->TimeMeasurement, 0) << "the defaults measure nothing";

    auto *box = qobject_cast<QCheckBox *>(frame.Control("TimeMesurement"));
    auto *group = qobject_cast<TRadioGroup *>(frame.Control("MesurementType"));
    ASSERT_TRUE(box && group);
    const auto buttons = group->findChildren<QRadioButton *>();
    ASSERT_EQ(buttons.size(), 3);
    box->click();
    EXPECT_EQ(on.Link->TimeMeasurement, 0) << "the box alone changes nothing";
    buttons[1]->click();
    EXPECT_EQ(on.Link->TimeMeasurement, 2);

    // With the panel shown, a write is followed by a DLE query and the time.
    QLabel panel;
    panel.show();
    on.Link->TimePanel = &panel;
    emu.clearTranscript();
    on.Link->Send("#q", 2);
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"#q", "DLE"}));
    EXPECT_TRUE(QRegularExpression("^Czas wykonania: \\d+ ms$").match(panel.text()).hasMatch())
        << panel.text().toStdString();
    // Hidden, the panel shows nothing new and nothing is measured.
    panel.hide();
    panel.setText("x");
    emu.clearTranscript();
    on.Link->Send("#q", 2);
    ASSERT_TRUE(emu.waitForRequests(1));
    EXPECT_EQ(emu.requestKeys(), QList<QByteArray>{"#q"});
    EXPECT_EQ(panel.text(), "x");
    on.Link->TimePanel = nullptr;

    buttons[2]->click();
    EXPECT_EQ(on.Link->TimeMeasurement, 3);
    box->click();
    EXPECT_EQ(on.Link->TimeMeasurement, 3) << "clearing the box waits for the next click";
    buttons[0]->click();
    EXPECT_EQ(on.Link->TimeMeasurement, 0);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace
