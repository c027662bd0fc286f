// The tax-rate change and its schedule on the device emulator over TCP and a pseudo-terminal: the device
// keeps the rates of each form, the schedule sent is read back into the frame, and switched off it reads as
// off.
#include "../link/ConsoleLinkOnEmulator.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FramePreparePTUChange.h"
#include "FrameSetPTU.h"
#include "MessageBoxes.h"
#include "ProgrammingTestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <gtest/gtest.h>

using namespace console;

namespace {

// Waits up to ten seconds for Count frames and returns them in order, leaving out the #n requests
// and whatever is not a frame. On a timeout it returns what has arrived, so the caller's
// comparison fails. Each call clears the transcript, so the next one sees only newer frames.
QList<QByteArray> Frames(DeviceEmulator &Emu, int Count)
{
    QElapsedTimer waited;
    waited.start();
    QList<QByteArray> sent;
    while (waited.elapsed() < 10000) {
        // The whole transcript is read again on each pass, so the list starts empty or earlier
        // frames would be counted twice.
        sent.clear();
        for (const auto &entry : Emu.transcript())
            if (entry.request.kind == EmulatorRequestKind::Frame && entry.request.data != "#n")
                sent.append(entry.request.data);
        if (sent.size() >= Count)
            break;
        QThread::msleep(2);
    }
    Emu.waitForIdle();
    Emu.clearTranscript();
    return sent;
}

class TaxRatesOnEmulator : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the link
        // without checking it again.
        ASSERT_TRUE(On.Connected);
        On.Link->SetCharacterSet(0);
    }
    TScriptedMessageBoxes Boxes;
    // Both channels are open in each run and the parameter picks one. Port 0 lets the system
    // choose a free port.
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = true}};
    // Declared after Emu because it is built from it; members are destroyed in reverse order, so
    // the link goes before the emulator.
    TLinkOnEmulator On{Emu, GetParam()};
};

TEST_P(TaxRatesOnEmulator, TheDeviceKeepsTheRatesOfEachForm)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TSetPTUFrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    frame->SetCommunicationObject(On.Link.get());
    auto *version = qobject_cast<QComboBox *>(core->Control("ProtocolVersion"));
    auto *confirmation = qobject_cast<QComboBox *>(core->Control("ConfirmationType"));
    auto *b = qobject_cast<QLineEdit *>(core->Control("B"));
    auto *g = qobject_cast<QLineEdit *>(core->Control("G"));
    b->setText("8,5");
    g->setText("12");
    frame->Execute();
    // The typed decimal comma goes out as a point: 8,5 becomes 8.5. The rates not set here are the
    // frame's initial ones, and the device keeps them all with two decimals.
    EXPECT_EQ(Frames(Emu, 1), QList<QByteArray>{"7$p23/8.5/5/0/100/101/12/"});
    EXPECT_EQ(Emu.state().taxRates,
              (QList<QByteArray>{"23.00", "8.50", "5.00", "0.00", "100.00", "101.00", "12.00"}));

    version->setCurrentIndex(4);
    confirmation->setCurrentIndex(1);
    // The name belongs to the link, not to the frame, and appears in the packet between the
    // command and the rates, followed by two carriage returns.
    On.Link->CashDeskName = "Kasa 1";
    frame->Execute();
    const QList<QByteArray> kosowska = Frames(Emu, 1);
    ASSERT_EQ(kosowska.size(), 1);
    EXPECT_TRUE(kosowska[0].startsWith("5;1$pKasa 1\r\r23/8.5/5/0/98.99/0/")) << kosowska[0].constData();
    EXPECT_EQ(Emu.state().values.value("ptu.precision"), "0");
    // The fifth rate was sent as 98.99 in this form and is kept by the device as 100.00, whereas
    // the first form sent 100 itself.
    EXPECT_EQ(Emu.state().taxRates.mid(0, 5), (QList<QByteArray>{"23.00", "8.50", "5.00", "0.00", "100.00"}));
    On.Link->CashDeskName.clear();
    frame->SetCommunicationObject(nullptr);
    EXPECT_TRUE(Boxes.Requests().isEmpty());
}

TEST_P(TaxRatesOnEmulator, TheScheduleSentReadsBack)
{
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TPreparePTUChangeFrameSpec, nullptr));
    // CreateSpecFrame returns the base type. The cast holds because this spec builds a
    // send-or-read frame, and it gives access to the two button handlers.
    auto *sendOrRead = static_cast<TSpecSendOrReadFrame *>(frame.get());
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    frame->SetCommunicationObject(On.Link.get());
    auto *action = qobject_cast<QComboBox *>(core->Control("ActionType"));
    action->setCurrentIndex(1);
    qobject_cast<TDateTimeSelector *>(core->Control("DateAndTime"))
        ->SetDateTime(EncodeDateTime(QDate(2030, 1, 1), QTime(6, 30, 0)));
    qobject_cast<QLineEdit *>(core->Control("C"))->setText("7");
    sendOrRead->ButtonSendClick();
    // The parameters are the switch (1), the moment as 30;1;1;6;30;0 with a two-digit year, and
    // the confirmation type (1). The 7 typed for C is the third rate.
    EXPECT_EQ(Frames(Emu, 1), QList<QByteArray>{"1;30;1;1;6;30;0;1$P23/8/7/0/98.99/99.99/99.99/"});

    // Read back into a fresh frame: the moment, the rates and the confirmation.
    std::unique_ptr<TBasicFrame> reader(CreateSpecFrame(TPreparePTUChangeFrameSpec, nullptr));
    reader->SetCommunicationObject(On.Link.get());
    static_cast<TSpecSendOrReadFrame *>(reader.get())->ButtonReadClick();
    EXPECT_EQ(Frames(Emu, 1), QList<QByteArray>{"$R"});
    const TFrameState s = SpecCoreOf(reader.get())->State();
    // The fresh frame was given no values, so the moment and the 7 can only come from the device's
    // answer.
    EXPECT_EQ(s.Index("ActionType"), 1);
    EXPECT_EQ(s["DateAndTime"].Date, EncodeDateTime(QDate(2030, 1, 1), QTime(6, 30, 0)));
    EXPECT_EQ(s.Text("C"), "7");
    EXPECT_EQ(s.Text("E"), "98.99");
    EXPECT_EQ(s.Index("ConfirmationType"), 1);

    // action belongs to the sending frame. Switched off, the packet carries neither a moment nor
    // rates, only 0$P.
    action->setCurrentIndex(0);
    sendOrRead->ButtonSendClick();
    EXPECT_EQ(Frames(Emu, 1), QList<QByteArray>{"0$P"});
    static_cast<TSpecSendOrReadFrame *>(reader.get())->ButtonReadClick();
    // The result is not needed: the call waits for the read request and empties the transcript.
    Frames(Emu, 1);
    // The reader still had index 1 from the first read, so 0 shows that the second answer replaced
    // it, and the rate fields are disabled along with it.
    EXPECT_EQ(SpecCoreOf(reader.get())->State().Index("ActionType"), 0);
    EXPECT_FALSE(SpecCoreOf(reader.get())->State().Enabled("A"));
    frame->SetCommunicationObject(nullptr);
    reader->SetCommunicationObject(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, TaxRatesOnEmulator, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &Info) {
                             return Info.param ? "Tcp" : "Pty";
                         });

} // namespace
