// The time-measurement page of the operations window: a new window applies the page's defaults to the link,
// and the chosen measurement follows each write while the window's time panel shows.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameTimeMeasurement.h"
#include "MessageBoxes.h"
#include "OperationsCatalogue.h"
#include "SeqUtils.Sequences.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using console::TOperationsDlg;

namespace {

TEST(TimeMeasurementPage, WindowAppliesDefaultsAndPanelShowsTheTime)
{
    console::TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on(emu, true);
    ASSERT_TRUE(on.Connected);
    on.Link->TimeMeasurement = 2;
    TOperationsDlg dlg(OperationsCatalogue(), on.Link.get());
    dlg.show();
    EXPECT_EQ(on.Link->TimeMeasurement, 0) << "a new window leaves the mode at 0";

    auto *frame =
        qobject_cast<console::TTimeMeasurementFrame *>(TOperationsDlg::FrameOf(dlg.FindPageByTag(60)));
    ASSERT_NE(frame, nullptr);
    qobject_cast<QCheckBox *>(frame->Control("TimeMesurement"))->click();
    frame->Control("MesurementType")->findChildren<QRadioButton *>().value(1)->click();
    ASSERT_EQ(on.Link->TimeMeasurement, 2);

    // A playback shows the panel; the next write is followed by DLE and its time.
    dlg.Sequences = {TSequence("a", 0, "\x1bP#q\x1b\\")};
    dlg.PlayBTClick(false);
    ASSERT_TRUE(emu.waitForRequests(2)) << "the step and the playback's closing ENQ";
    emu.waitForIdle();
    ASSERT_TRUE(dlg.TimePanel->isVisible());
    emu.clearTranscript();
    on.Link->Send("#q", 2);
    EXPECT_EQ(emu.requestKeys(), (QList<QByteArray>{"#q", "DLE"}));
    EXPECT_TRUE(QRegularExpression("^Czas wykonania: \\d+ ms$").match(dlg.TimePanel->text()).hasMatch())
        << dlg.TimePanel->text().toStdString();
}

} // namespace
