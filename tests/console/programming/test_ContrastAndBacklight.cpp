// Contrast and backlight: the family table sets each setting's range, position and enabling; the edit and the
// slider stay equal; the automatic send queues one packet per changed value, and on the device emulator
// every slider step sends one "^z" with the box ticked, none unticked, and a failed send leaves it unticked.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameContrastAndBacklight.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

const FrameSpec &ContrastSpec = TContrastAndBacklightFrameSpec;

TEST(ContrastAndBacklight, FamiliesSetRangesPositionsAndEnabling)
{
    TFrameState s = InitialState(ContrastSpec);
    EXPECT_EQ(s["DeviceType"].Items.size(), 9);
    EXPECT_EQ(s.Index("DeviceType"), 0);
    EXPECT_EQ(ContrastPacket(s), "^z7/100/100/0/") << "the family's maximum, 0 for what it lacks";
    EXPECT_EQ(BuildPackets(ContrastSpec, s, {}), TPackets{"^z7/100/100/0/"});
    for (int family = 0; family < ContrastFamilies().size(); ++family) {
        progtest::Choose(ContrastSpec, s, "DeviceType", family);
        for (int i = 0; i < 4; ++i) {
            const QString &name = ContrastSettings()[i];
            const int limit = ContrastFamilies()[family].Limits[i];
            const TControlState &bar = s[name + "TrackBar"];
            EXPECT_EQ(s.Enabled(name), limit > 0) << family << " " << name.toStdString();
            EXPECT_EQ(s.Enabled(name + "TrackBar"), limit > 0);
            EXPECT_EQ(bar.Max, limit > 0 ? limit : 100);
            EXPECT_EQ(bar.Position, limit);
            EXPECT_EQ(s.Text(name), QByteArray::number(limit));
        }
    }
    progtest::Choose(ContrastSpec, s, "DeviceType", 4);
    s["LCD1ContrastTrackBar"].Position = 60;
    ContrastSpec.React(s, "LCD1ContrastTrackBar");
    EXPECT_EQ(ContrastPacket(s), "^z60/0/0/0/") << "TOWHEE: the chosen contrast, then 0/0/0/";
    EXPECT_FALSE(s.Lists.contains("AutoSends")) << "nothing sent with the box unticked";
}

TEST(ContrastAndBacklight, EditAndSliderStayEqual)
{
    TFrameState s = InitialState(ContrastSpec);
    s["ApplyAfterChange"].Checked = true;
    struct Case {
        QByteArray Typed;
        int Position;
        int Sends;
    };
    // Family 0: contrast 0..7, at 7.
    for (const Case &c :
         {Case{"3", 3, 1}, Case{"3", 3, 0}, Case{"x", 3, 0}, Case{"8", 3, 0}, Case{"0", 0, 1}}) {
        s.Lists.remove("AutoSends");
        progtest::Type(ContrastSpec, s, "LCD1Contrast", c.Typed);
        EXPECT_EQ(s["LCD1ContrastTrackBar"].Position, c.Position) << c.Typed.toStdString();
        EXPECT_EQ(s.Lists.value("AutoSends").size(), c.Sends) << c.Typed.toStdString();
    }
    s.Lists.remove("AutoSends");
    s["LCD1BacklightTrackBar"].Position = 45;
    ContrastSpec.React(s, "LCD1BacklightTrackBar");
    EXPECT_EQ(s.Text("LCD1Backlight"), "45");
    EXPECT_EQ(s.Lists.value("AutoSends"), QList<QByteArray>{"^z0/45/100/0/"});
}

TEST(ContrastAndBacklight, AFamilyChangeQueuesOneSendPerChangedValue)
{
    struct Case {
        int From, To;
        QList<QByteArray> Sends;
    };
    for (const Case &c : {
             Case{0, 1, {"^z127/100/100/0/", "^z127/0/100/0/", "^z127/0/0/0/", "^z127/0/0/127/"}},
             Case{0, 2, {"^z0/100/100/0/"}},
             Case{5, 2, {}},
         }) {
        TFrameState s = InitialState(ContrastSpec);
        progtest::Choose(ContrastSpec, s, "DeviceType", c.From);
        s["ApplyAfterChange"].Checked = true;
        progtest::Choose(ContrastSpec, s, "DeviceType", c.To);
        EXPECT_EQ(s.Lists.value("AutoSends"), c.Sends) << c.From << " -> " << c.To;
    }
}

QList<QByteArray> ContrastFramesSent(DeviceEmulator &Emu, int Count)
{
    QElapsedTimer waited;
    waited.start();
    QList<QByteArray> sent;
    while (waited.elapsed() < 10000) {
        sent.clear();
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame && entry.request.data.startsWith("^z"))
                sent.append(entry.request.data);
        if (sent.size() >= Count)
            break;
        QThread::msleep(2);
    }
    Emu.waitForIdle();
    return sent;
}

class ContrastOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(ContrastOnEmulator, OneSendPerSliderStepWithTheBoxTicked)
{
    TContrastAndBacklightFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    auto *bar = frame.findChild<QSlider *>("LCD1BacklightTrackBar");
    auto *apply = frame.findChild<QCheckBox *>("ApplyAfterChange");
    ASSERT_TRUE(bar && apply);
    bar->setValue(90);
    EXPECT_EQ(frame.findChild<QLineEdit *>("LCD1Backlight")->text(), "90");
    apply->setChecked(true);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const QList<QByteArray> sent = ContrastFramesSent(Emu, 2);
    EXPECT_EQ(sent, QList<QByteArray>({"^z7/89/100/0/", "^z7/88/100/0/"}))
        << "none for the step while unticked";
    EXPECT_TRUE(apply->isChecked());
    EXPECT_EQ(Emu.state().values.value("contrast"), "7/88/100/0/");
    EXPECT_TRUE(Boxes.Requests().isEmpty());

    Emu.clearTranscript();
    frame.findChild<QComboBox *>("DeviceType")->setCurrentIndex(6);
    EXPECT_EQ(ContrastFramesSent(Emu, 3).size(), 3)
        << "contrast, backlight and the operator's contrast changed";
}

// Over TCP: a pseudo-terminal takes the bytes whoever listens.
TEST(ContrastOnEmulatorTcp, AFailedSendLeavesTheBoxUnticked)
{
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
    ASSERT_TRUE(On.Connected);
    TContrastAndBacklightFrame frame;
    frame.SetCommunicationObject(On.Link.get());
    auto *apply = frame.findChild<QCheckBox *>("ApplyAfterChange");
    apply->setChecked(true);
    Emu.addFault(EmulatorFault::dropMidAnswer("*", 0));
    Emu.dropConnections();
    frame.findChild<QSlider *>("LCD1ContrastTrackBar")->setValue(5);
    EXPECT_FALSE(apply->isChecked());
    ASSERT_FALSE(Boxes.Requests().isEmpty());
    EXPECT_EQ(Boxes.Requests().back().Kind, TMessageKind::Error);
}

INSTANTIATE_TEST_SUITE_P(Channels, ContrastOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
