// A whole sale through the operations window's frames on the device emulator, over TCP and over a
// pseudo-terminal: receipt start in variant "5", two lines of which one is a storno, a card payment of
// "10,5" and the end without payment forms at its defaults go out as exactly those packets, each framed and
// checked, and the device executes every one.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "FramePaymentForms.h"
#include "FrameReceiptLines.h"
#include "FrameReceiptOpen.h"
#include "FrameTransactionEnd1.h"
#include "MessageBoxes.h"
#include "TransactionTestSupport.h"

#include <QLineEdit>

using namespace console;

namespace {

class SaleOnTheWire : public ::testing::TestWithParam<bool> {};

TEST_P(SaleOnTheWire, EveryFrameSendsItsPacketInOrder)
{
    const bool tcp = GetParam();
    TScriptedMessageBoxes boxes;
    saletest::LocaleScope locale("pl_PL");
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
    TLinkOnEmulator on(emu, tcp);
    ASSERT_TRUE(on.Connected);

    TReceiptOpenFrame open;
    TReceiptLinesFrame lines;
    TPaymentFormsFrame payments;
    std::unique_ptr<TBasicFrame> end(CreateSpecFrame(TTransactionEnd1FrameSpec, nullptr));
    for (TBasicFrame *frame : {static_cast<TBasicFrame *>(&open), static_cast<TBasicFrame *>(&lines),
                               static_cast<TBasicFrame *>(&payments), end.get()})
        frame->SetCommunicationObject(on.Link.get());
    open.SetLineFrames(&lines, nullptr);

    auto *grid = lines.findChild<TStringGrid *>("Lines");
    const QStringList rows[] = {{"Chleb", "2", "A", "3,20", "6,40"}, {"Chleb", "-1", "A", "3,20", "3,20"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            grid->SetCell(c, r + 1, rows[r][c]);
    TFrameState pay = payments.State();
    paymentforms::ChooseKind(pay, 1, 2);
    pay["PaymentForms"].SetCell(paymentforms::ColAmount, 1, "10,5");
    pay["PaymentForms"].SetCell(paymentforms::ColName, 1, "Visa");
    payments.SetState(pay);

    open.Execute();
    lines.Execute();
    payments.Execute();
    end->Execute();

    ASSERT_TRUE(emu.waitForRequests(5));
    emu.waitForIdle();
    QList<QByteArray> sent;
    for (const auto &entry : emu.transcript()) {
        sent << entry.request.data;
        EXPECT_TRUE(entry.executed && entry.request.check == emulator::CheckState::Good)
            << entry.request.data.toStdString();
    }
    EXPECT_EQ(sent, (QList<QByteArray>{"0;0$h", "1$lChleb\r2\rA/3.20/6.40/", "0$lChleb\r1\rA/3.20/3.20/",
                                       "1;1$b10.5/Visa\r", "1;0$e00A\r2/1/"}));
    EXPECT_EQ(lines.findChild<QLineEdit *>("LineNumber")->text(), "3") << "the storno used a number too";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ports, SaleOnTheWire, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Tcp" : "Pty"; });

} // namespace
