// Sending a receipt to the emulator over TCP and a pseudo-terminal: the packets of the golden receipt,
// copies, off-line line counts, the end commands on the wire, a device error after a line (stop or go on), a
// lost link, a copy count that is no number, and the goods-database check; no document send starts while
// another device operation runs.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "MessageBoxes.h"
#include "PharmReceiptSender.h"
#include "ReceiptFixtures.h"
#include "ReceiptSender.h"
#include "SeqUtils.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

// The transport a test runs over; every case of the suite below is run once for each value.
enum class TPort { Tcp, Pty };

// Two pieces at 1.50 make the line value 3.00.
const QByteArray GoldenLine = "1$lChleb\r2\rA/1.50/3.00/";
// Paid 3.00 for a total of 3.00.
const QByteArray GoldenEnd = "1;0;0;0;0;1$e00A\r3.00/3.00/0.00/";

} // namespace

// Runs each test on a new emulator, link and set of scripted boxes, so a lost link or a fault left
// over from one test cannot reach the next. The parameter chooses the port, and the expected
// frames are the same for both.
class ReceiptSending : public ::testing::TestWithParam<TPort> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(on.Connected);
        // The form of the begin packet depends on the printer version, so it is fixed here; a test
        // that needs another one sets it itself.
        link->SetPrinterVersion(0);
    }

    TScriptedMessageBoxes boxes;
    // Opens exactly one of the two ports. TCP port 0 lets the system pick a free one, so runs side
    // by side do not collide.
    DeviceEmulator emu{DeviceEmulator::Options{
        .tcp = GetParam() == TPort::Tcp, .tcpPort = 0, .pty = GetParam() == TPort::Pty}};
    TLinkOnEmulator on{emu, GetParam() == TPort::Tcp};
    // A plain pointer into the object that "on" owns. It has to be declared after "on", because
    // its initialiser reads from it.
    TQX210 *link = on.Link.get();
    int errorDialogs = 0;
};

TEST_P(ReceiptSending, TheGoldenReceiptAndItsCopies)
{
    TReceiptDocument doc = BreadReceipt();
    EXPECT_EQ(Calculate(doc, ReceiptContextOf(*link)), "3.00");
    SendReceipt(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 4), (QByteArrayList{"0$e", "0$h", GoldenLine, GoldenEnd}));
    EXPECT_EQ(PacketDecimalSeparator, 0) << "reset after the send";

    emu.clearTranscript();
    doc.Copies = "2";
    doc.SendTransactionID = true;
    doc.PrintCustomerIdentifier = true;
    SendReceipt(*link, doc);
    const QByteArrayList copy{"0$h", "@e882231900000038\r", "100;1$z123-456-78-90\r", GoldenLine, GoldenEnd};
    // The opening cancel goes out once per send and not once per copy: 1 + 2 x 5 = 11 frames. The
    // transaction and customer packets are repeated in each copy, between its begin and its first
    // line.
    EXPECT_EQ(EmulatorFrames(emu, 11), QByteArrayList{"0$e"} + copy + copy);
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST_P(ReceiptSending, OffLineReturnsDepositsAndTheEndOfEachCloseKind)
{
    // Off-line (type 1): the begin announces the items before the first deposit line; the deposits go as
    // their own commands, kind 0 sends nothing.
    TReceiptDocument doc = ReceiptOf({{"Chleb", "2", "A", "1.50", ""},
                                      {"#+5", "2", "A", "0.50", ""},
                                      {"#abc", "1", "A", "1", ""},
                                      {"Zwrot", "-1", "B", "2", "1"}});
    doc.ReceiptType = 1;
    doc.Payments[1].Amount = "10";
    SendReceipt(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 6),
              (QByteArrayList{"0$e", "1$h", GoldenLine, "6$d1.00/5\r2\r", "0;1$lZwrot\r1\rB/2.00/2.00/1/",
                              "1;0;0;0;0;1$e00A\r10/2.00/0.00/"}))
        << "the return line goes as line 0 with its quantity unsigned";

    struct Case {
        int closeKind, version, receiptType;
        QByteArray begin;
    };
    // Covers close kinds 0, 1 and 2 and both forms of the begin packet: version 0 sends one
    // number, version 1 sends three.
    for (const Case &c :
         {Case{1, 0, 0, "0$h"}, Case{2, 0, 0, "0$h"}, Case{0, 1, 0, "0;0;0$h"}, Case{1, 1, 3, "1;0;1$h"}}) {
        emu.clearTranscript();
        link->SetPrinterVersion(c.version);
        doc.CloseKind = c.closeKind;
        doc.ReceiptType = c.receiptType;
        SendReceipt(*link, doc);
        // The end is built by the same code that the send uses, so comparing it shows that the
        // chosen packet reaches the wire unchanged. The separate check of the command letter below
        // shows that the right one was chosen.
        const QByteArray end = ChooseEnd(doc, ReceiptContextOf(*link))->Packet(link->PacketContext());
        // Close kind 2 sends no deposit lines, so one frame fewer is expected.
        const QByteArrayList deposits =
            c.closeKind == 2 ? QByteArrayList{} : QByteArrayList{"6$d1.00/5\r2\r"};
        const QByteArrayList expected = QByteArrayList{"0$e", c.begin, GoldenLine} + deposits +
                                        QByteArrayList{"0;1$lZwrot\r1\rB/2.00/2.00/1/", end};
        EXPECT_EQ(EmulatorFrames(emu, int(expected.size())), expected)
            << "close kind " << c.closeKind << " version " << c.version;
        EXPECT_TRUE(end.contains(c.closeKind == 0 ? "$e" : c.closeKind == 1 ? "$x" : "$y")) << end.data();
    }
}

TEST_P(ReceiptSending, ADeviceErrorAfterALineAsksWhetherToStop)
{
    TReceiptDocument doc = ReceiptOf(
        {{"Chleb", "2", "A", "1.50", ""}, {"Mleko", "1", "A", "2.00", ""}, {"Ser", "1", "A", "5.00", ""}});
    doc.Payments[1].Amount = "10";
    link->SetErrorHandling(2);
    // Setting the error handling sends something to the device. Waiting for it here keeps it from
    // arriving after the transcript is cleared, where it would be taken for part of the send.
    ASSERT_TRUE(emu.waitForRequests(1));
    CloseErrorDialogs(link, &errorDialogs);
    struct Case {
        TMessageButton answer;
        bool restSent;
    };
    for (const Case &c : {Case{TMessageButton::OK, false}, Case{TMessageButton::No, true}}) {
        emu.clearTranscript();
        emu.clearFaults();
        // Strikes the second line only, once: the first line shows that the send was under way,
        // the third whether it went on.
        emu.addFault(EmulatorFault::deviceError("2$lMleko", 3, 1));
        boxes.Answer(c.answer);
        // The boxes are not cleared between the two cases, so the check is on the increase.
        const qsizetype asked = boxes.Requests().size();
        SendReceipt(*link, doc);
        ASSERT_EQ(boxes.Requests().size(), asked + 1);
        const TMessageRequest &question = boxes.Requests().back();
        EXPECT_EQ(question.Text, "Drukarka zgłosiła błąd! Czy przerwać transmisję?");
        EXPECT_EQ(question.Kind, TMessageKind::Error);
        EXPECT_EQ(question.Buttons, (QList<TMessageButton>{TMessageButton::OK, TMessageButton::No}));
        // With error handling on, an ENQ follows the begin and every line. The one after Mleko
        // shows the error, and "23#s" then asks which it was. After OK nothing follows, not even
        // an end command.
        QByteArrayList expected{"0$e", "0$h", "ENQ", "1$lChleb", "ENQ", "2$lMleko", "ENQ", "23#s"};
        if (c.restSent)
            expected << "3$lSer"
                     << "ENQ"
                     << "1;0;0;0;0;1$e"
                     << "ENQ";
        EXPECT_EQ(EmulatorKeys(emu, int(expected.size())), expected) << (c.restSent ? "No" : "OK");
    }
    EXPECT_EQ(errorDialogs, 2) << "the link's error dialog came first each time";
}

TEST_P(ReceiptSending, ALostLinkEndsTheSendWithTheErrorShown)
{
    TReceiptDocument doc = ReceiptOf(
        {{"Chleb", "2", "A", "1.50", ""}, {"Mleko", "1", "A", "2.00", ""}, {"Ser", "1", "A", "5.00", ""}});
    doc.Copies = "2";
    link->SetErrorHandling(2);
    // The status query after line 2 loses the link.
    link->OnWritten = [this](const QByteArray &Bytes, int) {
        if (Bytes.contains("$lMleko"))
            emu.addFault(EmulatorFault::dropMidAnswer("ENQ", 0, 1));
    };
    SendReceipt(*link, doc);
    ASSERT_FALSE(boxes.Requests().isEmpty());
    EXPECT_EQ(boxes.Requests().back().Kind, TMessageKind::Error);
    const QByteArrayList keys = emu.requestKeys();
    EXPECT_EQ(keys.count("0$h"), 1) << "no second copy";
    EXPECT_FALSE(keys.contains("3$lSer"));
    EXPECT_FALSE(keys.contains("1;0;0;0;0;1$e")) << "no end command";
    // The busy mark has to be released on this way out too, or every later device operation would
    // be refused.
    EXPECT_FALSE(TBusyGuard::Busy());
}

TEST_P(ReceiptSending, ACopyCountThatIsNoNumberSendsOnlyTheCancel)
{
    TReceiptDocument doc = BreadReceipt();
    doc.Copies = "x";
    // The count is converted after the cancel has been sent, so the cancel is on the wire although
    // the call throws. The separator is put back on this path as well, which the last check of
    // this block confirms.
    EXPECT_THROW(SendReceipt(*link, doc), EConvertError);
    EXPECT_EQ(EmulatorFrames(emu, 1), QByteArrayList{"0$e"});
    EXPECT_EQ(PacketDecimalSeparator, 0);

    emu.clearTranscript();
    // Zero is a valid number: nothing is thrown, and no receipt follows the cancel.
    doc.Copies = "0";
    SendReceipt(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 1), QByteArrayList{"0$e"});
}

TEST_P(ReceiptSending, PolishSeparatorsTimeMessageAndTheDatabaseCheck)
{
    // The default locale belongs to the whole process. It is put back right after the send, before
    // the first check that can leave the function, so that later tests do not format with commas.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    TReceiptDocument doc = ReceiptOf({{"Cukier", "1", "A", "1,005", ""}, {"S\xF3l", "0.5", "B", "2", "10%"}});
    link->MeasureReceiptTime = true;
    doc.Payments[1].Amount = Calculate(doc, ReceiptContextOf(*link));
    // 1 x 1,005 rounds to 1,01, and 0.5 x 2 less 10% is 0,90, together 1,91. The text shown to the
    // user has the local comma, while the packets below carry a dot.
    EXPECT_EQ(doc.Payments[1].Amount, "1,91");
    SendReceipt(*link, doc);
    QLocale::setDefault(QLocale::c());
    const QByteArrayList frames = EmulatorFrames(emu, 5);
    ASSERT_EQ(frames.size(), 5);
    EXPECT_EQ(frames[2], "1$lCukier\r1\rA/1.01/1.01/") << "price and gross rounded alike";
    EXPECT_EQ(frames[3], "2;2$l" + link->EncodeText("S\xF3l") + "\r0.5\rB/2.00/1.00/10/");
    EXPECT_EQ(frames[4], "1;0;0;0;0;1$e00A\r1.91/1.91/0.00/");
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_TRUE(boxes.Requests()[0].Text.startsWith("Czas: 0,")) << boxes.Requests()[0].Text.toStdString();
    EXPECT_TRUE(boxes.Requests()[0].Text.endsWith(" s"));

    emu.clearTranscript();
    // Row 2, column 2 is the tax letter of the second item. Without it the item is left out of the
    // check, and the closing packet follows the first item.
    doc.Cells[2][2].clear();
    CheckReceiptDatabase(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 3), (QByteArrayList{"0#b", "1#bCukier\rA/", "2#b"}));
}

// Gives the two runs readable names, so a failure shows which port it happened on.
INSTANTIATE_TEST_SUITE_P(Ports, ReceiptSending, ::testing::Values(TPort::Tcp, TPort::Pty),
                         [](const auto &Info) { return Info.param == TPort::Tcp ? "Tcp" : "Pty"; });

TEST(ReceiptSendingGuard, NothingIsSentWhileAnotherDeviceOperationRuns)
{
    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator on{emu, true};
    ASSERT_TRUE(on.Connected);
    // Plays the operation that is already running; it must hold the guard until the end of the
    // test, or the calls below would simply start.
    TBusyGuard running;
    ASSERT_TRUE(running);
    {
        // A click that arrives while the running operation waits for the device.
        TBusyGuard::TDispatchScope waiting;
        // Every way to start a document operation is tried: receipt, database check, cancel and
        // the pharmacy counterparts. Each has to return without touching the link.
        SendReceipt(*on.Link, BreadReceipt());
        CheckReceiptDatabase(*on.Link, BreadReceipt());
        CancelReceipt(*on.Link);
        TPharmReceiptDocument pharmacy;
        pharmacy.Cells[1] = {"Apap", "1", "A", "5", "1", ""};
        SendPharmReceipt(*on.Link, pharmacy);
        CheckPharmReceiptDatabase(*on.Link, pharmacy);
    }
    // The absence of requests can only be shown by waiting, so this gives a stray one 300 ms to
    // arrive.
    EXPECT_FALSE(emu.waitForRequests(1, 300));
    ASSERT_FALSE(boxes.Requests().isEmpty());
    EXPECT_EQ(boxes.Requests()[0].Text, rstrOperationInProgress);
    // A refused send must not leave the link collecting packets, or the operation that is still
    // running would have its own held back.
    EXPECT_FALSE(on.Link->Batching);
}
