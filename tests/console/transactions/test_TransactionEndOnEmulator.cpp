// A sale's payment and its end on the device emulator, over TCP and over a pseudo-terminal: the frames'
// packets reach the device exactly as built, framed and checked.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "FramePaymentForms.h"
#include "FrameTransactionEnd1.h"
#include "FrameTransactionEnd2.h"
#include "FrameTransactionEnd3.h"
#include "MessageBoxes.h"
#include "TransactionTestSupport.h"

using namespace console;

namespace {

// Runs a payment frame and three transaction-end frames against an emulated device and compares
// the recorded request data byte for byte. The test parameter picks a TCP port or a
// pseudo-terminal for both the emulator and the link. Run executes a frame over that one link, and
// Sent reads the requests back from the emulator's transcript. The expected list goes by position,
// so the frames must run in the order in which it names their packets.
enum class TPort { Tcp, Pty };

class SaleEndOnEmulator : public ::testing::TestWithParam<TPort> {
protected:
    QList<QByteArray> Sent(int Count)
    {
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The idle
        // wait after it gives a surplus request time to reach the transcript, where it makes the
        // list too long.
        EXPECT_TRUE(emu.waitForRequests(Count));
        emu.waitForIdle();
        QList<QByteArray> data;
        for (const auto &entry : emu.transcript())
            data << entry.request.data;
        return data;
    }
    void Run(TBasicFrame &Frame)
    {
        Frame.SetCommunicationObject(on.Link.get());
        Frame.Execute();
    }

    TScriptedMessageBoxes boxes;
    // Declared before the link, since members are built in this order and destroyed in reverse:
    // the link needs the emulator for its whole life.
    DeviceEmulator emu{DeviceEmulator::Options{
        .tcp = GetParam() == TPort::Tcp, .tcpPort = 0, .pty = GetParam() == TPort::Pty}};
    TLinkOnEmulator on{emu, GetParam() == TPort::Tcp};
};

TEST_P(SaleEndOnEmulator, CardPaymentAndTheEndsGoOutAsBuilt)
{
    ASSERT_TRUE(on.Connected);
    // With Polish settings the comma is the decimal separator, so the amount entered as "10,5"
    // must go out as 10.5.
    saletest::LocaleScope scope("pl_PL");
    TPaymentFormsFrame payments;
    TFrameState s = payments.State();
    paymentforms::ChooseKind(s, 1, 2);
    s["PaymentForms"].SetCell(paymentforms::ColAmount, 1, "10,5");
    s["PaymentForms"].SetCell(paymentforms::ColName, 1, "Visa");
    payments.SetState(s);
    Run(payments);

    std::unique_ptr<TBasicFrame> end1(CreateSpecFrame(TTransactionEnd1FrameSpec, nullptr));
    Run(*end1);
    std::unique_ptr<TBasicFrame> end2(CreateSpecFrame(TTransactionEnd2FrameSpec, nullptr));
    Run(*end2);
    TTransactionEnd3Frame end3;
    qobject_cast<TStringGrid *>(end3.Control("PaymentForms"))->SetCell(1, 1, "4");
    Run(end3);

    EXPECT_EQ(Sent(4), (QList<QByteArray>{
                           "1;1$b10.5/Visa\r",
                           "1;0$e00A\r2/1/",
                           "5;0;1;0;0;0;0;0;0;0;0$x00A\r\r\r\r\r\rVISA\r\r\r1/0/2/0/0/0/0/0/0/",
                           "0;0;1;0;0;0;0;1;1;0;0;0;0$y01\rJan Kowalski\r123456\r\r1/1/10/2/4/0/",
                       }));
    // Equal data does not show that the device took a packet, so the verdict on its check and its
    // execution are tested too.
    for (const auto &entry : emu.transcript())
        EXPECT_TRUE(entry.executed && entry.request.check == emulator::CheckState::Good)
            << entry.request.data.toStdString() << " " << entry.note.toStdString();
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ports, SaleEndOnEmulator, ::testing::Values(TPort::Tcp, TPort::Pty),
                         [](const auto &Info) { return Info.param == TPort::Tcp ? "Tcp" : "Pty"; });

} // namespace
