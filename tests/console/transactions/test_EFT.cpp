// The card-payment frames: the terminal operations and their result, the sale and refund printouts, the
// authorization state and its table, the electronic payment's packets, enabling and answers, and the runs on
// the emulator over TCP and a pty.
#include "FrameEFT.h"
#include "FrameEFTAuthorizationStatus.h"
#include "FrameEFTPayment.h"
#include "FrameEFTRefundReceipt.h"
#include "FrameEFTSaleReceipt.h"
#include "MessageBoxes.h"
#include "SeqUtils.h"
#include "TxTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace console;
using namespace txtest;

namespace {

// Wraps Data as a whole device answer: ESC P, the data, its check digits and ESC backslash. The
// check digits are computed over Data alone, without the frame bytes. The parsers in these tests
// get their answers through this helper, while the packets the frames build are compared bare.
QByteArray Frame(const QByteArray &Data)
{
    return "\x1bP" + Data + PacketChecksumHex(Data) + "\x1b\\";
}

TEST(EFTTerminal, OperationAndResult)
{
    TFrameState s = InitialState(TEFTFrameSpec);
    // The first request uses the state's default item and gives the leading 3; index 1 gives the
    // leading 2. The digit therefore comes from the chosen item, and reordering the list would
    // change what is sent.
    EXPECT_TRUE(s["ForceType"].Items[2].endsWith('\t')) << "the item keeps its tab";
    EXPECT_EQ(TEFTFrameSpec.BuildRequest(s, PlainContext()), TPackets{"3?EFTa"});
    s["ForceType"].Index = 1;
    EXPECT_EQ(TEFTFrameSpec.BuildRequest(s, PlainContext()), TPackets{"2?EFTa"});
    // Result 0 is the failure, and both 1 and 2 count as success. The first element spells out
    // std::pair because the loop deduces its element type from it; the braces after it could not
    // be deduced on their own.
    for (const auto &[result, ok] : {std::pair{"0", false}, {"1", true}, {"2", true}}) {
        // A fresh copy for each result, so that Info holds the one line of this parse and nothing
        // from the round before.
        TFrameState t = s;
        TEFTFrameSpec.Parse(t, Frame("$EFTa" + QByteArray(result) + "/"));
        EXPECT_EQ(t["Info"].Lines,
                  QList<QByteArray>{ToBytes(ok ? QStringLiteral("Wykonanie zadania powiodło się")
                                               : QStringLiteral("Wykonanie zadania nie powiodło się"))})
            << result;
    }
}

TEST(EFTReceipts, Packets)
{
    TFrameState sale = InitialState(TEFTSaleReceiptFrameSpec);
    // The fields follow the sale's default values: texts end with CR, the amount ends with a
    // slash. Changing a default in the spec breaks this string and the same one in the device test
    // below.
    const QByteArray fields = "09\r8\r123\r234\rTID00417\rVISA\r************1234\r12\r21\r418057\r55.30/";
    EXPECT_EQ(BuildPackets(TEFTSaleReceiptFrameSpec, sale, PlainContext()), TPackets{"1;0#g" + fields})
        << "month before year";
    // The first parameter is the inverse of the check box: unchecked sends 1, checked sends 0. The
    // second is the index of PrintingMode, so the start goes from "1;0" to "0;2".
    sale["PrintInformations"].Checked = true;
    sale["PrintingMode"].Index = 2;
    EXPECT_TRUE(BuildPackets(TEFTSaleReceiptFrameSpec, sale, PlainContext())[0].startsWith("0;2#g"));

    TFrameState refund = InitialState(TEFTRefundReceiptFrameSpec);
    EXPECT_EQ(BuildPackets(TEFTRefundReceiptFrameSpec, refund, PlainContext()),
              TPackets{"1;0#h09\r8\r123\r345\rTID00417\rVISA\r************1234\r12\r21\r418057\r43.20/"});

    // The amount is typed with the locale's own separator, "12,50" or "12.50", and has to leave as
    // 12.50 both times, because the device's format does not follow the user's locale.
    for (const char *locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(locale);
        TFrameState s = InitialState(TEFTSaleReceiptFrameSpec);
        s["Amount"].Text = QByteArray("12") + (QByteArray(locale) == "pl_PL" ? "," : ".") + "50";
        EXPECT_TRUE(BuildPackets(TEFTSaleReceiptFrameSpec, s, PlainContext())[0].endsWith("\r12.50/"))
            << locale;
    }
    // Amount is not in this list, since it is converted as a number and the loop above covers it.
    // The lambda takes the state by value, so building a packet cannot alter the state the helper
    // goes on using.
    ExpectEncoding(
        sale,
        {{"CashDesk", true},
         {"Cashier", true},
         {"Receipt", true},
         {"Customer", true},
         {"TID", true},
         {"CardName", true},
         {"CardNumber", true},
         {"Month", true},
         {"Year", true},
         {"AuthorizationCode", true}},
        [](TFrameState S, const TBuildContext &C) { return BuildPackets(TEFTSaleReceiptFrameSpec, S, C); });
}

TEST(EFTAuthorizationStatus, StateTextAndRest)
{
    // 40, 45 and 49 share one text while 50 has its own, which pins both ends of that span. An
    // unlisted number such as 3, an empty code and the non-numeric "x1" give an empty text, not an
    // error.
    const std::pair<const char *, const char *> texts[] = {
        {"45", "Próba połączenia z Centrum Rozliczeniowym"},
        {"40", "Próba połączenia z Centrum Rozliczeniowym"},
        {"49", "Próba połączenia z Centrum Rozliczeniowym"},
        {"0", "Transakcja niezainicjowana (stan spoczynku)"},
        {"100", "Transakcja zakończona"},
        {"99", "Błąd"},
        {"3", ""},
        {"50", "Dane przesłane do centrum rozliczeniowego"},
        {"", ""},
        {"x1", ""},
    };
    for (const auto &[code, text] : texts)
        EXPECT_EQ(EFTAuthorizationStateText(code), QString::fromUtf8(text)) << code;

    TFrameState s = InitialState(TEFTAuthorizationStatusFrameSpec);
    // A leftover value is planted because BuildRequest also changes the state: it clears the
    // earlier answer, so an old code cannot be taken for the new one while the request is under
    // way.
    s["StateCode"].Text = "old";
    EXPECT_EQ(TEFTAuthorizationStatusFrameSpec.BuildRequest(s, PlainContext()), TPackets{"&a"});
    EXPECT_TRUE(s.Text("StateCode").isEmpty());
    // The slashes cut this into state 45, error 7 and the rest. Description is not part of the
    // answer; it is looked up from the state code by the function tested above.
    const QByteArray answer = Frame("#A45/7/Terminal T1");
    TEFTAuthorizationStatusFrameSpec.Parse(s, answer);
    EXPECT_EQ(s.Text("StateCode"), "45");
    EXPECT_EQ(s.Text("ErrorCode"), "7");
    EXPECT_EQ(s.Text("Description"), ToBytes("Próba połączenia z Centrum Rozliczeniowym"));
    EXPECT_EQ(s["Info"].Lines,
              QList<QByteArray>{"Terminal T1" + PacketChecksumHex("#A45/7/Terminal T1") + "\x1b"})
        << "the rest up to the backslash keeps the check digits and the ESC";
}

TEST(EFTPayment, ActionsPacketsAndEnabling)
{
    // The default action is index 1, the one that sends "^q1/". It is checked here and so is
    // missing from the table below.
    TFrameState s = InitialState(TEFTPaymentFrameSpec);
    const QByteArray fields = "123\r123/100/23/0/1000/PLN\r\r";
    EXPECT_EQ(BuildPackets(TEFTPaymentFrameSpec, s, PlainContext()), TPackets{"^q1/" + fields});
    EXPECT_TRUE(s.Enabled("ButtonSend"));
    EXPECT_FALSE(s.Enabled("ButtonRead"));
    // send and read are the packets expected in each direction, where an empty list means that the
    // action has nothing to do there. data tells whether the entry fields are enabled, and readOn
    // also covers the DataRead memo.
    struct Case {
        int action;
        TPackets send, read;
        bool data, sendOn, readOn;
    };
    // Action 0 differs from the default in the digit after "^q" alone. Action 2 sends a command
    // without the entered data, so GrossAmount is disabled. Actions 3 and 4 are queries, so they
    // build a request and no packet.
    const Case cases[] = {
        {0, {"^q0/" + fields}, {}, true, true, false},
        {2, {"2^q"}, {}, false, true, false},
        {3, {}, {"1?q"}, false, false, true},
        {4, {}, {"2?q"}, false, false, true},
    };
    for (const Case &c : cases) {
        TFrameState t = s;
        t["ActionType"].Index = c.action;
        // Writing Index into a bare state runs no reaction, so the test calls React itself.
        // Without it the Enabled checks below would still see the state of the default action.
        TEFTPaymentFrameSpec.React(t, "ActionType");
        EXPECT_EQ(BuildPackets(TEFTPaymentFrameSpec, t, PlainContext()), c.send) << c.action;
        EXPECT_EQ(TEFTPaymentFrameSpec.BuildRequest(t, PlainContext()), c.read) << c.action;
        EXPECT_EQ(t.Enabled("GrossAmount"), c.data) << c.action;
        EXPECT_EQ(t.Enabled("ButtonSend"), c.sendOn) << c.action;
        EXPECT_EQ(t.Enabled("ButtonRead"), c.readOn) << c.action;
        EXPECT_EQ(t.Enabled("DataRead"), c.readOn) << c.action;
    }
    // Here nothing is converted: the comma stays in "12,30" under the Polish locale, and Meadow
    // stays unencoded under the Mazovia context. The sale receipt does the opposite with its
    // amount.
    LocaleScope pl("pl_PL");
    TFrameState t = s;
    t["GrossAmount"].Text = "12,30";
    t["CurrencyCode"].Text = Meadow;
    EXPECT_EQ(BuildPackets(TEFTPaymentFrameSpec, t, MazoviaContext()),
              TPackets{"^q1/123\r12,30/100/23/0/1000/" + Meadow + "\r\r"})
        << "every field as typed";
}

TEST(EFTPayment, AnswerLines)
{
    // The answer has ten fields: 1, 0, the token, the agent, two identifiers, two amounts, 20 and
    // the closing text. The amount 12.30 is the seventh, hence Lines[6] below.
    const QByteArray answer = Frame("$q1/0/TOKEN\rAGENT\rTID1\rTR1\r12.30/0.00/20/Zakończona\r");
    struct Case {
        int action;
        int lines;
    };
    // Action 3 shows all ten fields, while action 4 stops after eight, with the cashback amount as
    // its last line. The parser therefore depends on ActionType as well as on the answer.
    for (const Case &c : {Case{3, 10}, Case{4, 8}}) {
        TFrameState s = InitialState(TEFTPaymentFrameSpec);
        s["ActionType"].Index = c.action;
        TEFTPaymentFrameSpec.Parse(s, answer);
        EXPECT_EQ(s["DataRead"].Lines.size(), c.lines) << c.action;
        EXPECT_EQ(s["DataRead"].Lines.front(), ToBytes("Rezultat: Transakcja zakończona pomyślnie"));
        EXPECT_EQ(s["DataRead"].Lines[6], ToBytes("Kwota płatności: 12.30"));
    }
    TFrameState s = InitialState(TEFTPaymentFrameSpec);
    s["ActionType"].Index = 4;
    // The first field, 7, has no result text, so its line is left out and the error code moves to
    // the front. The answer breaks off after the second field, yet the later lines are still made,
    // with empty values.
    TEFTPaymentFrameSpec.Parse(s, Frame("$q7/3/"));
    EXPECT_EQ(s["DataRead"].Lines.front(), ToBytes("Kod błędu: 3")) << "no result line for other values";
    EXPECT_EQ(s["DataRead"].Lines.back(), ToBytes("Kwota cashback: ")) << "missing fields give empty values";
}

TEST(EFTFrames, OnTheDevice)
{
    // Declared outside the loop, so the check at the end covers both transports: none of the runs
    // may have put up a message box.
    TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        // The frame is created with a null parent, so no Qt parent will delete it and the
        // unique_ptr has to own it.
        std::unique_ptr<TBasicFrame> terminal(CreateSpecFrame(TEFTFrameSpec, nullptr));
        terminal->findChild<QComboBox *>("ForceType")->setCurrentIndex(1);
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, *terminal, [&] { terminal->Execute(); }, 1),
                  QList<QByteArray>{"2?EFTa"});
        EXPECT_EQ(SpecCoreOf(terminal.get())->State()["Info"].Lines,
                  QList<QByteArray>{ToBytes("Wykonanie zadania powiodło się")});

        std::unique_ptr<TBasicFrame> status(CreateSpecFrame(TEFTAuthorizationStatusFrameSpec, nullptr));
        RunOnEmulator(
            emu, tcp, *status, [&] { status->Execute(); }, 1);
        EXPECT_EQ(status->findChild<QLineEdit *>("Description")->text(),
                  "Próba połączenia z Centrum Rozliczeniowym");

        std::unique_ptr<TBasicFrame> payment(CreateSpecFrame(TEFTPaymentFrameSpec, nullptr));
        // The payment frame sends and reads through two separate methods, which the base class
        // pointer does not offer, so the test reaches them through TSendOrReadFrame.
        auto *run = dynamic_cast<TSendOrReadFrame *>(payment.get());
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, *payment, [&] { run->ExecuteSend(); }, 1),
                  QList<QByteArray>{"^q1/123\r123/100/23/0/1000/PLN\r\r"});
        // Unlike the bare state above, the real combo box triggers the reaction on its own, so
        // ButtonSend is already disabled on the next line.
        payment->findChild<QComboBox *>("ActionType")->setCurrentIndex(3);
        EXPECT_FALSE(payment->findChild<QPushButton *>("ButtonSend")->isEnabled());
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, *payment, [&] { run->ExecuteRead(); }, 1),
                  QList<QByteArray>{"1?q"});
        EXPECT_EQ(SpecCoreOf(payment.get())->State()["DataRead"].Lines.size(), 10)
            << "the current transaction";

        std::unique_ptr<TBasicFrame> sale(CreateSpecFrame(TEFTSaleReceiptFrameSpec, nullptr));
        EXPECT_EQ(RunOnEmulator(
                      emu, tcp, *sale, [&] { sale->Execute(); }, 1),
                  QList<QByteArray>{
                      "1;0#g09\r8\r123\r234\rTID00417\rVISA\r************1234\r12\r21\r418057\r55.30/"});
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace

namespace {

TEST(EFTFrames, Pictures)
{
    // Pointers to the specs, so the loop builds its frames from the same shared objects as the
    // other tests.
    const std::pair<const FrameSpec *, const char *> frames[] = {
        {&TEFTFrameSpec, "eft-terminal"},
        {&TEFTSaleReceiptFrameSpec, "eft-sale-receipt"},
        {&TEFTRefundReceiptFrameSpec, "eft-refund-receipt"},
        {&TEFTAuthorizationStatusFrameSpec, "eft-authorization-status"},
        {&TEFTPaymentFrameSpec, "eft-payment"},
    };
    for (const auto &[spec, name] : frames) {
        std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(*spec, nullptr));
        // Fails only when a picture cannot be saved. Nothing compares the image, so a change in
        // layout has to be seen by eye.
        EXPECT_TRUE(SavePicture(*frame, name, 720, 420)) << name;
    }
}

} // namespace
