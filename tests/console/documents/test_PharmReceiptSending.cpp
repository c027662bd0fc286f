// Sending a pharmacy receipt to the emulator over TCP and a pseudo-terminal: in error mode 0 the whole
// receipt (every copy) leaves in one write; in mode 2 nothing is batched and ENQ follows each command; the
// off-line line count, returns and lowercase PTU on the wire, the empty footer list, a copy count that is no
// number, a device error after a line (stop or go on), a lost link, and the database check in one batch.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleBusy.h"
#include "DQX210.h"
#include "DeviceEmulator.h"
#include "MessageBoxes.h"
#include "PharmReceiptSender.h"
#include "ReceiptFixtures.h"
#include "SeqUtils.h"

#include <gtest/gtest.h>

using namespace console;

namespace {

enum class TPort { Tcp, Pty };

// Three drugs: a sale with prescription, a return, a line under a lowercase PTU.
TPharmReceiptDocument ThreeDrugs()
{
    TPharmReceiptDocument doc;
    doc.Cells[1] = {"Apap", "2", "A", "5.00", "3.20", "R1"};
    doc.Cells[2] = {"Zwrot", "-1", "A", "5.00", "3.20", "R1"};
    doc.Cells[3] = {"Syrop", "1", "a", "8.00", "1.00", ""};
    doc.Cash = "10";
    return doc;
}

const QByteArrayList ThreeDrugLines{"1$aApap\r2\rR1\rA/5.00/10.00/3.20/",
                                    "0$aZwrot\r1\rR1\rA/5.00/5.00/3.20/", "3$aSyrop\r1\r\ra/8.00/8.00/1.00/"};
// Paid 10, the A group 10 - 5 (the lowercase line in none), fees 3.20 - 3.20 + 1.00; no footer lines.
const QByteArray ThreeDrugEnd = "1;0;0$e00A\r10.00/5.00/1.00/";

} // namespace

class PharmReceiptSending : public ::testing::TestWithParam<TPort> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(on.Connected);
        link->OnWritten = [this](const QByteArray &Bytes, int) { writes << Bytes; };
    }
    void ErrorMode(int Mode)
    {
        link->SetErrorHandling(Mode);
        ASSERT_TRUE(emu.waitForRequests(1));
        emu.waitForIdle();
        emu.clearTranscript();
        writes.clear();
    }

    TScriptedMessageBoxes boxes;
    DeviceEmulator emu{DeviceEmulator::Options{
        .tcp = GetParam() == TPort::Tcp, .tcpPort = 0, .pty = GetParam() == TPort::Pty}};
    TLinkOnEmulator on{emu, GetParam() == TPort::Tcp};
    TQX210 *link = on.Link.get();
    QByteArrayList writes;
};

TEST_P(PharmReceiptSending, ModeZeroSendsTheWholeReceiptInOneWrite)
{
    TPharmReceiptDocument doc = ThreeDrugs();
    doc.Copies = "2";
    link->MeasureReceiptTime = true;
    SendPharmReceipt(*link, doc);
    const QByteArrayList copy = QByteArrayList{"0;0$s"} + ThreeDrugLines + QByteArrayList{ThreeDrugEnd};
    EXPECT_EQ(EmulatorFrames(emu, 10), copy + copy) << "on-line: the begin announces 0 lines";
    EXPECT_EQ(writes.size(), 1) << "both copies in one write";
    EXPECT_EQ(PacketDecimalSeparator, 0);
    EXPECT_FALSE(link->Batching);
    EXPECT_FALSE(link->SequenceLog);
    ASSERT_EQ(boxes.Requests().size(), 1);
    EXPECT_TRUE(boxes.Requests()[0].Text.startsWith("Czas: 0.")) << boxes.Requests()[0].Text.toStdString();

    // Off-line with its footer lines.
    emu.clearTranscript();
    writes.clear();
    doc.Copies = "1";
    doc.ReceiptType = 1;
    doc.FooterLines = {"Dziekujemy", "Zdrowia"};
    SendPharmReceipt(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 5),
              QByteArrayList{"3;0$s"} + ThreeDrugLines +
                  QByteArrayList{"1;0;2$e00A\rDziekujemy\rZdrowia\r10.00/5.00/1.00/"});
    EXPECT_EQ(writes.size(), 1);
}

TEST_P(PharmReceiptSending, ACopyCountThatIsNoNumberWritesNothing)
{
    TPharmReceiptDocument doc = ThreeDrugs();
    link->MeasureReceiptTime = true;
    for (const QByteArray &copies : {QByteArray("x"), QByteArray("0")}) {
        doc.Copies = copies;
        if (copies == "x")
            EXPECT_THROW(SendPharmReceipt(*link, doc), EConvertError);
        else
            SendPharmReceipt(*link, doc);
        EXPECT_TRUE(writes.join().isEmpty()) << copies.data();
        EXPECT_FALSE(link->Batching) << "the batch is cancelled";
        EXPECT_FALSE(link->SequenceLog);
        EXPECT_EQ(PacketDecimalSeparator, 0);
    }
    EXPECT_FALSE(emu.waitForRequests(1, 300));
    ASSERT_EQ(boxes.Requests().size(), 1) << "only the empty send shows its time";

    // The next send batches afresh: nothing left over from the cancelled one.
    writes.clear();
    doc.Copies = "1";
    SendPharmReceipt(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 5).front(), "0;0$s");
    EXPECT_EQ(writes.size(), 1);
}

TEST_P(PharmReceiptSending, ModeTwoSendsEachCommandWithItsStatusQuery)
{
    ErrorMode(2);
    SendPharmReceipt(*link, ThreeDrugs());
    const QByteArrayList expected{"0;0$s",           "ENQ", ThreeDrugLines[0], "ENQ",
                                  ThreeDrugLines[1], "ENQ", ThreeDrugLines[2], "ENQ",
                                  ThreeDrugEnd,      "ENQ"};
    EXPECT_EQ(EmulatorFrames(emu, int(expected.size()), true), expected);
    EXPECT_EQ(writes.size(), expected.size()) << "nothing batched";
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

TEST_P(PharmReceiptSending, ADeviceErrorAfterALineAsksWhetherToStop)
{
    ErrorMode(2);
    CloseErrorDialogs(link);
    struct Case {
        TMessageButton answer;
        bool restSent;
    };
    for (const Case &c : {Case{TMessageButton::OK, false}, Case{TMessageButton::No, true}}) {
        emu.clearTranscript();
        emu.clearFaults();
        emu.addFault(EmulatorFault::deviceError("0$aZwrot", 3, 1));
        boxes.Answer(c.answer);
        const qsizetype asked = boxes.Requests().size();
        SendPharmReceipt(*link, ThreeDrugs());
        ASSERT_EQ(boxes.Requests().size(), asked + 1);
        EXPECT_EQ(boxes.Requests().back().Text, "Drukarka zgłosiła błąd! Czy zakończyć generację?");
        EXPECT_EQ(boxes.Requests().back().Kind, TMessageKind::Error);
        EXPECT_EQ(boxes.Requests().back().Buttons,
                  (QList<TMessageButton>{TMessageButton::OK, TMessageButton::No}));
        QByteArrayList expected{"0;0$s", "ENQ", "1$aApap", "ENQ", "0$aZwrot", "ENQ", "23#s"};
        if (c.restSent)
            expected << "3$aSyrop"
                     << "ENQ"
                     << "1;0;0$e"
                     << "ENQ";
        EXPECT_EQ(EmulatorKeys(emu, int(expected.size())), expected) << (c.restSent ? "No" : "OK");
        EXPECT_FALSE(link->SequenceLog);
    }
}

TEST_P(PharmReceiptSending, ALostLinkEndsTheSendWithTheErrorShown)
{
    ErrorMode(2);
    link->MeasureReceiptTime = true;
    TPharmReceiptDocument doc = ThreeDrugs();
    doc.Copies = "2";
    link->OnWritten = [this](const QByteArray &Bytes, int) {
        if (Bytes.contains("$aZwrot"))
            emu.addFault(EmulatorFault::dropMidAnswer("ENQ", 0, 1));
    };
    SendPharmReceipt(*link, doc);
    // The error ends the send (a pty's link shows its own reopening messages before it); no time follows.
    ASSERT_FALSE(boxes.Requests().isEmpty());
    EXPECT_EQ(boxes.Requests().back().Kind, TMessageKind::Error);
    for (const TMessageRequest &r : boxes.Requests())
        EXPECT_FALSE(r.Text.startsWith("Czas:"));
    const QByteArrayList keys = emu.requestKeys();
    EXPECT_EQ(keys.count("0;0$s"), 1) << "no second copy";
    EXPECT_FALSE(keys.contains("3$aSyrop"));
    EXPECT_FALSE(keys.contains("1;0;0$e"));
    EXPECT_FALSE(TBusyGuard::Busy());
    EXPECT_FALSE(link->SequenceLog);
}

TEST_P(PharmReceiptSending, TheDatabaseCheckGoesInOneBatch)
{
    TPharmReceiptDocument doc = ThreeDrugs();
    doc.Cells[2][2].clear();
    CheckPharmReceiptDatabase(*link, doc);
    EXPECT_EQ(EmulatorFrames(emu, 3), (QByteArrayList{"0#b", "1#bApap\rA/", "2#b"}))
        << "up to the first row missing its PTU";
    EXPECT_EQ(writes.size(), 1);
    EXPECT_FALSE(link->Batching);
}

INSTANTIATE_TEST_SUITE_P(Ports, PharmReceiptSending, ::testing::Values(TPort::Tcp, TPort::Pty),
                         [](const auto &Info) { return Info.param == TPort::Tcp ? "Tcp" : "Pty"; });
