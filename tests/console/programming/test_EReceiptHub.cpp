// The hub, visualization and transaction-id frames: the hub packet with its optional fields, the hub answer's
// mask, the visualization values by number (not by position) both ways, the transaction-id tasks with their
// options and the KID through the device's character set, and the hub and visualization settings sent and
// read back on the device emulator over TCP and a pty.
#include "../link/ConsoleLinkOnEmulator.h"
#include "Common.Conversions.h"
#include "DQX210.Protocol.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameEReceiptHub.h"
#include "FrameSendOrRead.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"
#include "StdUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

// The tests check three frames' specs as state in, packet out and answer back in, then run the hub
// and visualization frames against the emulator. A state is changed by hand or through Choose;
// React brings the enabling up to date, while packets follow the check boxes themselves. Parse
// writes fields in the order of the answer, so a failure leaves the earlier ones filled. The focus
// test and the empty-address test need shown widgets, because they check what the frame does on
// clicks.
TEST(EReceiptHubFrames, HubPacketAndAnswer)
{
    TFrameState s = InitialState(TEReceiptMFHUBFrameSpec);
    EXPECT_EQ(s.Text("ServerAddress"), ToBytes(kMinistryHubAddress));
    EXPECT_FALSE(s.Enabled("DocumentTypes"));
    s["ServerAddress"].Text = "A";
    s["EReceiptMaxSize"].Text = "1000";
    s["DocumentTypes"].Checks = {true, false, false, true, false, false};
    s["SendDocumentTypes"].Checked = true;
    // Setting Checked by hand changes no enabling; the reaction to the named control does that.
    TEReceiptMFHUBFrameSpec.React(s, "SendDocumentTypes");
    EXPECT_TRUE(s.Enabled("DocumentTypes"));
    EXPECT_FALSE(s.Enabled("EReceiptMaxSize"));
    // The two leading flags say which optional fields follow: the maximum size, then the document
    // types. The typed 1000 is left out because its box is not ticked. The ticks at positions 0
    // and 3 give 1 + 8 = 9.
    EXPECT_EQ(BuildPackets(TEReceiptMFHUBFrameSpec, s, {}), TPackets{"0;1@EMFA\r9/"});
    // No React follows, so EReceiptMaxSize has not been enabled by one, yet its value is sent: the
    // packet goes by the tick and not by the enabling.
    s["SendEReceiptMaxSize"].Checked = true;
    EXPECT_EQ(BuildPackets(TEReceiptMFHUBFrameSpec, s, {}), TPackets{"1;1@EMFA\r1000/9/"});
    s["SendDocumentTypes"].Checked = false;
    EXPECT_EQ(BuildPackets(TEReceiptMFHUBFrameSpec, s, {}), TPackets{"1;0@EMFA\r1000/"});
    // The address goes through the device's character set.
    TBuildContext mazovia;
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    s["ServerAddress"].Text = ToBytes(QStringLiteral("https://hub.gov.pl/ż"));
    // The expected packet encodes the address alone and adds the plain frame text around it.
    EXPECT_EQ(BuildPackets(TEReceiptMFHUBFrameSpec, s, mazovia),
              TPackets{"1;0@EMF" + qx210::EncodeText(s.Text("ServerAddress"), 2) + "\r1000/"});

    // The request empties the address and the size but leaves the tick of SendEReceiptMaxSize,
    // which is the user's choice of what to send and not part of the answer.
    EXPECT_EQ(TEReceiptMFHUBFrameSpec.BuildRequest(s, {}), TPackets{"?EMF"});
    EXPECT_TRUE(s.Text("ServerAddress").isEmpty() && s.Text("EReceiptMaxSize").isEmpty());
    EXPECT_TRUE(s.Checked("SendEReceiptMaxSize"));
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, so all six document types are ticked.
    TEReceiptMFHUBFrameSpec.Parse(s, progtest::Framed("?EMFhub\r2048/63/"));
    EXPECT_EQ(s["DocumentTypes"].Checks, QList<bool>(6, true));
    EXPECT_EQ(s.Text("EReceiptMaxSize"), "2048");
    // A new state, so that the address and size found after the exception can only have been
    // written by the failing Parse before it reached "x".
    TFrameState bad = InitialState(TEReceiptMFHUBFrameSpec);
    EXPECT_THROW(TEReceiptMFHUBFrameSpec.Parse(bad, progtest::Framed("?EMFhub\r2048/x/")), EConvertError);
    EXPECT_EQ(bad.Text("ServerAddress"), "hub");
    EXPECT_EQ(bad.Text("EReceiptMaxSize"), "2048");
}

TEST(EReceiptHubFrames, VisualizationValuesGoByNumber)
{
    TFrameState s = InitialState(TVisualizationParametersFrameSpec);
    EXPECT_EQ(BuildPackets(TVisualizationParametersFrameSpec, s, {}), TPackets{"@EPNG0/-1/0/"});
    s["Strategy"].Index = 3;
    s["CompressionLevel"].Index = 3;
    s["Filtering"].Index = 5;
    // Position and number agree for Strategy, 3 and 3, but not for the others: CompressionLevel at
    // position 3 stands for 9 and Filtering at position 5 for 128. Sending the index would give
    // "3/3/5/".
    EXPECT_EQ(BuildPackets(TVisualizationParametersFrameSpec, s, {}), TPackets{"@EPNG3/9/128/"});
    EXPECT_EQ(TVisualizationParametersFrameSpec.BuildRequest(s, {}), TPackets{"?EPNG"});

    TVisualizationParametersFrameSpec.Parse(s, progtest::Framed("?EPNG3/-1/0/"));
    // The item's text is compared, since it begins with the number that was received. QList::value
    // returns an empty string for index -1, so a number that was not found fails the comparison
    // and does not crash the test.
    EXPECT_EQ(s["Strategy"].Items.value(s.Index("Strategy")), "3 - Z_RLE");
    EXPECT_EQ(s["CompressionLevel"].Items.value(s.Index("CompressionLevel")), "-1 - Z_DEFAULT_COMPRESSION,");
    EXPECT_EQ(s["Filtering"].Items.value(s.Index("Filtering")), "0 - PNG_NO_FILTERS,");
    // 7 is not among the strategies and leaves no selection; the spaces around 9 do not keep it
    // from being found.
    TVisualizationParametersFrameSpec.Parse(s, progtest::Framed("?EPNG7/ 9 /16/"));
    EXPECT_EQ(s.Index("Strategy"), -1);
    EXPECT_EQ(s["CompressionLevel"].Items.value(s.Index("CompressionLevel")), "9 - Z_BEST_COMPRESSION");
    EXPECT_EQ(s["Filtering"].Items.value(s.Index("Filtering")), "16 - PNG_FILTER_SUB,");
}

// A click on either check box gives the list it enables the focus; a change of the task gives it to the
// mode list when that is enabled, else to the protocol list; a programmatic state change moves no focus.
TEST(EReceiptHubFrames, TransactionIdListsTakeTheFocus)
{
    std::unique_ptr<TBasicFrame> made(CreateSpecFrame(TTransactionIdFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(made.get());
    made->resize(700, 400);
    made->show();
    auto *protocolBox = qobject_cast<QCheckBox *>(core->Control("ProtocolCheckBox"));
    auto *modeBox = qobject_cast<QCheckBox *>(core->Control("ModeCheckBox"));
    ASSERT_TRUE(protocolBox && modeBox);
    QWidget *const protocol = core->Control("Protocol");
    QWidget *const mode = core->Control("Mode");
    const auto click = [](QCheckBox *Box) {
        // Clicks close to the left edge. QCheckBox reacts only on its indicator and label, and the
        // centre of a box stretched by the layout may lie beyond them.
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2));
    };

    click(protocolBox);
    EXPECT_TRUE(protocol->isEnabled());
    // QWidget::focusWidget gives the child of this frame that last took the focus, so the check
    // does not depend on the window being active.
    EXPECT_EQ(made->focusWidget(), protocol);
    click(modeBox);
    EXPECT_EQ(made->focusWidget(), mode);
    click(modeBox); // unticked: its list is disabled and takes nothing
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_NE(made->focusWidget(), mode);

    auto *task = qobject_cast<QComboBox *>(core->Control("Task"));
    // The focus is put on the task list first, so that the expectation after the change proves a
    // move. The initial task is 1, which makes index 0 a real change; QComboBox signals nothing
    // when the index stays the same.
    task->setFocus();
    task->setCurrentIndex(0);
    EXPECT_EQ(made->focusWidget(), protocol) << "the mode list is disabled, so the protocol list has it";
    // Task 0 disables ModeCheckBox, and a click on a disabled box does nothing, so the task has to
    // change before the mode is ticked again.
    task->setCurrentIndex(1);
    click(modeBox);
    task->setFocus();
    task->setCurrentIndex(2);
    EXPECT_EQ(made->focusWidget(), mode) << "the lists follow their boxes whatever the task";

    TFrameState state = core->State();
    // Unticking the protocol through SetState is the same change a click would make, but the focus
    // must stay on the task list.
    state["ProtocolCheckBox"].Checked = false;
    task->setFocus();
    core->SetState(state);
    EXPECT_EQ(made->focusWidget(), task);
}

TEST(EReceiptHubFrames, TransactionIdTasks)
{
    TFrameState s = InitialState(TTransactionIdFrameSpec);
    EXPECT_EQ(s.Index("Task"), 1);
    EXPECT_TRUE(s.Enabled("ModeCheckBox"));
    EXPECT_FALSE(s.Enabled("Mode"));
    s["TransactionId"].Text = "K";
    s["ModeCheckBox"].Checked = true;
    TTransactionIdFrameSpec.React(s, "ModeCheckBox");
    EXPECT_TRUE(s.Enabled("Mode"));
    s["Mode"].Index = 2;
    // After "3" come the flags for protocol and mode, and behind the "\r" the values of the ticked
    // ones: here the mode's index 2 alone.
    EXPECT_EQ(BuildPackets(TTransactionIdFrameSpec, s, {}), TPackets{"3;0;1@eK\r2/"});
    // Again without React. The protocol's initial index 0 now comes before the mode, whatever the
    // order in which the boxes were ticked.
    s["ProtocolCheckBox"].Checked = true;
    EXPECT_EQ(BuildPackets(TTransactionIdFrameSpec, s, {}), TPackets{"3;1;1@eK\r0/2/"});
    progtest::Choose(TTransactionIdFrameSpec, s, "Task", 0);
    EXPECT_FALSE(s.Enabled("ModeCheckBox"));
    EXPECT_TRUE(s.Enabled("Mode")) << "the combo follows its check box whatever the task";
    // Task 0 sends the KID with no flags and no options, although both boxes are still ticked.
    EXPECT_EQ(BuildPackets(TTransactionIdFrameSpec, s, {}), TPackets{"@eK\r"});
    progtest::Choose(TTransactionIdFrameSpec, s, "Task", 2);
    // Task 2 leaves the typed "K" out as well; the state still holds it, as nothing has cleared
    // it.
    EXPECT_EQ(BuildPackets(TTransactionIdFrameSpec, s, {}), TPackets{"2@e\r"});

    // The KID goes through the device's character set.
    TBuildContext mazovia;
    mazovia.EncodeText = [](const QByteArray &Text) { return qx210::EncodeText(Text, 2); };
    progtest::Choose(TTransactionIdFrameSpec, s, "Task", 0);
    s["TransactionId"].Text = ToBytes(QStringLiteral("Łódź"));
    const QByteArray encoded = qx210::EncodeText(ToBytes(QStringLiteral("Łódź")), 2);
    // Makes sure the encoding changes these letters. If it did not, the packet check below would
    // also pass with the text sent as typed.
    EXPECT_NE(encoded, ToBytes(QStringLiteral("Łódź")));
    EXPECT_EQ(BuildPackets(TTransactionIdFrameSpec, s, mazovia), TPackets{"@e" + encoded + "\r"});
    EXPECT_EQ(encoded, RecodeText(ToBytes(QStringLiteral("Łódź")), rcWindows1250, rcMazovia));
}

// The parameter is true for TCP and false for the pty. On is built from Emu, so the emulator has
// to be declared before it.
class EReceiptHubOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(On.Connected); }
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(EReceiptHubOnEmulator, HubAndVisualizationAreKeptAndReadBack)
{
    std::unique_ptr<TBasicFrame> hubFrame(CreateSpecFrame(TEReceiptMFHUBFrameSpec, nullptr));
    auto *hub = static_cast<TSendOrReadFrame *>(hubFrame.get());
    TSpecFrameCore *core = SpecCoreOf(hub);
    hub->SetCommunicationObject(On.Link.get());
    TFrameState s = core->State();
    s["ServerAddress"].Text = "https://hub.test.invalid";
    s["SendDocumentTypes"].Checked = true;
    s["DocumentTypes"].Checks = {true, false, false, true, false, false};
    core->SetState(s);
    hub->ButtonSendClick();
    // The size box is not ticked, so the packet carries the mask 9 and no size; the 65536 is what
    // the device already had and keeps.
    EXPECT_EQ(progtest::KeptValue(Emu, "emf", "hub.test"), "https://hub.test.invalid\r65536/9/");
    // Building the read request empties the address and the size, so both values below come from
    // the device's answer.
    hub->ButtonReadClick();
    EXPECT_EQ(core->State().Text("ServerAddress"), "https://hub.test.invalid");
    EXPECT_EQ(core->State().Text("EReceiptMaxSize"), "65536");
    EXPECT_EQ(core->State()["DocumentTypes"].Checks, (QList<bool>{true, false, false, true, false, false}));
    hub->SetCommunicationObject(nullptr);

    std::unique_ptr<TBasicFrame> pngFrame(CreateSpecFrame(TVisualizationParametersFrameSpec, nullptr));
    auto *png = static_cast<TSendOrReadFrame *>(pngFrame.get());
    TSpecFrameCore *pngCore = SpecCoreOf(png);
    png->SetCommunicationObject(On.Link.get());
    TFrameState p = pngCore->State();
    p["Strategy"].Index = 3;
    p["CompressionLevel"].Index = 3;
    p["Filtering"].Index = 5;
    pngCore->SetState(p);
    png->ButtonSendClick();
    EXPECT_EQ(progtest::KeptValue(Emu, "epng", "128"), "3/9/128/");
    // Puts back the initial selections, which differ from the sent ones, so the indexes 3, 3 and 5
    // must be found again from the numbers 3, 9 and 128.
    pngCore->SetState(InitialState(TVisualizationParametersFrameSpec));
    png->ButtonReadClick();
    EXPECT_EQ(pngCore->State().Index("Strategy"), 3);
    EXPECT_EQ(pngCore->State().Index("CompressionLevel"), 3);
    EXPECT_EQ(pngCore->State().Index("Filtering"), 5);
    png->SetCommunicationObject(nullptr);
}

// The hub's address as the frame opens is empty: a technician who only ticks a box and sends is told to enter
// it, and the device keeps its hub.
TEST_P(EReceiptHubOnEmulator, AnEmptyAddressIsNeverSent)
{
    // Written straight into the emulator's state, so there is a known value to compare with at the
    // end.
    Emu.withState([](EmulatorState &S) { S.values["emf"] = "https://hub.kept.invalid\r65536/63/"; });
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TEReceiptMFHUBFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    frame->SetCommunicationObject(On.Link.get());
    frame->show();
    // QApplication::focusWidget, used below, reports a widget in the active window only, unlike
    // the frame's own focusWidget.
    QApplication::setActiveWindow(frame.get());
    auto *send = frame->findChild<QPushButton *>("ButtonSend");
    ASSERT_TRUE(send);
    // An address of spaces alone counts as empty too.
    for (const QByteArray address : {QByteArray(), QByteArray("  ")}) {
        TFrameState s = core->State();
        s["ServerAddress"].Text = address;
        s["SendEReceiptMaxSize"].Checked = true;
        s["EReceiptMaxSize"].Text = "1000";
        core->SetState(s);
        // Forgets the earlier traffic, so the transcript checked below belongs to this click.
        Emu.clearTranscript();
        send->click();
        ASSERT_FALSE(Boxes.Requests().isEmpty());
        EXPECT_EQ(Boxes.Requests().back().Text, "Podaj adres serwera.");
        EXPECT_EQ(QApplication::focusWidget(), core->Control("ServerAddress"));
        Emu.waitForIdle();
        // "@EMF" matches the write packet whatever its leading flags are, and does not match the
        // read request "?EMF".
        for (const auto &entry : Emu.transcript())
            EXPECT_FALSE(entry.request.data.contains("@EMF")) << entry.request.data.constData();
    }
    EXPECT_EQ(Emu.state().values.value("emf"), "https://hub.kept.invalid\r65536/63/");
    frame->SetCommunicationObject(nullptr);
}

// Runs the tests above once per port and ends their names in "Tcp" or "Pty".
INSTANTIATE_TEST_SUITE_P(Ports, EReceiptHubOnEmulator, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });
