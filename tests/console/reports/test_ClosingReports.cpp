// The closing reports' packets under a Polish and an English locale, and the daily report on the emulator:
// the one packet is all that goes to the device.
#include "../link/ConsoleLinkOnEmulator.h"
#include "../programming/ProgrammingTestSupport.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "DateTimeSelector.h"
#include "DeviceEmulator.h"
#include "FrameClosingReports.h"
#include "MessageBoxes.h"
#include "PaymentGridDelegate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace console;
using progtest::Choose;

namespace {

// Builds the context the packet builders read the names from. An empty name means it is not given,
// and with both empty the optional lines are left out of the packets.
TBuildContext ClosingContext(const QByteArray &Desk = {}, const QByteArray &Cashier = {},
                             const QByteArray &Ignored = {})
{
    TBuildContext c;
    c.CashDeskName = Desk;
    c.CashierName = Cashier;
    c.IgnoredParameter = Ignored;
    return c;
}

// A fixed day whose month has one digit, so the packets also show the padding: 24;05;31.
const double ClosingMay31 = EncodeDateTime(QDate(2024, 5, 31), QTime());

// Shows which inputs each mode uses. Mode 0 takes the ignored parameter and drops the date and
// both names; mode 1 takes the date and the names and drops the ignored parameter.
TEST(ClosingReportsDaily, ModeDateAndOptionalData)
{
    struct Case {
        const char *what;
        int mode;
        QByteArray desk, cashier, ignored;
        QByteArray packet;
    };
    // In mode 1 a single name is enough to send both lines. The missing one goes out empty, which
    // keeps the cashier on the second line.
    const std::vector<Case> cases{
        {"mode 0 ignores the date", 0, {}, {}, {}, "#r"},
        {"mode 0 with the ignored parameter", 0, "Kasa", "Jan", "x", "x#r"},
        {"mode 1 sends the date", 1, {}, {}, {}, "1;24;05;31#r"},
        {"mode 1, only the cashier: an empty desk line first", 1, {}, "Jan", {}, "1;24;05;31#r\rJan\r"},
        {"mode 1, both names", 1, "K1", "Jan", "x", "1;24;05;31#rK1\rJan\r"},
    };
    // The same packets are expected under each locale, so the user's date and number format must
    // not reach the device.
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(TDailyReportFrameSpec);
            // Choose comes before the check of the date field, because it is the choice of mode
            // that enables or disables that field.
            Choose(TDailyReportFrameSpec, s, "CommandType", c.mode);
            EXPECT_EQ(s.Enabled("Date"), c.mode == 1) << c.what;
            // Set in mode 0 as well, to prove that the date is left out there even when the state
            // holds one.
            s["Date"].Date = ClosingMay31;
            EXPECT_EQ(BuildPackets(TDailyReportFrameSpec, s, ClosingContext(c.desk, c.cashier, c.ignored)),
                      TPackets{c.packet})
                << locale << ": " << c.what;
        }
    }
}

TEST(ClosingReportsDaily, TodayAtCreationAndTheHiddenReport)
{
    const TFrameState s = InitialState(TDailyReportFrameSpec);
    EXPECT_EQ(s["Date"].Date, EncodeDateTime(QDate::currentDate(), QTime()));
    // The frame starts in mode 0, where the date is not used.
    EXPECT_FALSE(s.Enabled("Date"));
    EXPECT_EQ(TNonResettingDailyReportFrameSpec.Flags, 1);
    // Both names are given on purpose: this report must leave them out.
    EXPECT_EQ(BuildPackets(TNonResettingDailyReportFrameSpec, InitialState(TNonResettingDailyReportFrameSpec),
                           ClosingContext("K", "J")),
              TPackets{"$kX"})
        << "no optional data";
}

// One table for two reports that treat the names differently. The cash report sends both lines as
// soon as one name is given; the shift report adds the desk alone and ignores a cashier without a
// desk.
TEST(ClosingReportsCashAndShift, CodesAndOptionalForms)
{
    struct Case {
        const FrameSpec *spec;
        int type;
        QByteArray desk, cashier;
        QByteArray packet;
    };
    // The report type is sent as a code of its own for the shift report: index 1 becomes 23 and
    // index 0 stays 0, while the cash report sends the index itself.
    const std::vector<Case> cases{
        {&TCashFrameSpec, 0, {}, {}, "0#t"},
        {&TCashFrameSpec, 1, {}, "Jan", "1#t\rJan\r"},
        {&TCashFrameSpec, 0, "K", {}, "0#tK\r\r"},
        {&TShiftReportFrameSpec, 1, {}, {}, "23#k01\r003\r"},
        {&TShiftReportFrameSpec, 0, {}, "Jan", "0#k01\r003\r"},
        {&TShiftReportFrameSpec, 1, "K", "Jan", "23#k01\r003\rK\r"},
    };
    for (const Case &c : cases) {
        TFrameState s = InitialState(*c.spec);
        Choose(*c.spec, s, "ReportType", c.type);
        EXPECT_EQ(BuildPackets(*c.spec, s, ClosingContext(c.desk, c.cashier)), TPackets{c.packet})
            << c.spec->FrameClass << " " << c.type;
    }
    EXPECT_EQ(InitialState(TShiftReportFrameSpec).Index("ReportType"), 1) << "\"Niezerujacy\" by default";
}

// The "#f" packet of the default frame, with the times fixed and the card amounts as given.
QByteArray ClosingShift2Packet(const QByteArray &Counts, const QByteArray &CardNames,
                               const QByteArray &ChequeNames, const QByteArray &CardAmounts)
{
    // The texts come first, each ended by a CR, then the amounts, each ended by a slash. The card
    // amounts sit between the fixed "12345/2345/" and the cheque amounts "10/15/0/0/", so a wrong
    // number of slots would move everything behind them.
    return Counts + "#f01\r003\r" + CardNames + ChequeNames + "Gwiazdkowy\r" +
           ToBytes(QStringLiteral("Świąteczny")) + "\r\r\r24-05-31 06:00\r24-05-31 14:00\r12345/2345/" +
           CardAmounts + "10/15/0/0/100/150/0/0/345/65/45/56/98765/123\r23\r32\r";
}

// The packet has room for 8 cards and 4 cheques whatever is filled in. Unused name slots are sent
// empty and unused amount slots as 0, and the counts at the front tell how many are real.
TEST(ClosingReportsShift2, FixedSlots)
{
    // Two names and two empty slots, four CRs in all.
    const QByteArray cheques = "123-456\r789-012\r\r\r";
    // The protocol is the index in the list, not its number: 0 is protocol 3 and 1 is protocol 4.
    struct Case {
        const char *what;
        int protocol;
        QList<QByteArray> amounts; // the card amounts of rows 1 to 3
        QByteArray desk;
        QByteArray packet;
    };
    // The card count runs up to the last row with an amount. With 1000, nothing and 2500 it is 3
    // and the gap goes out as "1000//2500/"; with 1000, 2000 and nothing it is 2, and the name PBK
    // is dropped with its row. A decimal comma is sent as a point, so "1,5" becomes "1.5".
    const std::vector<Case> cases{
        {"defaults",
         1,
         {"1000", "2000", "2500"},
         {},
         ClosingShift2Packet("3;2;2", "VISA\rEUROCARD\rPBK\r\r\r\r\r\r", cheques,
                             "1000/2000/2500/0/0/0/0/0/")},
        {"no card amount: 0 cards, 8 empty names, 8 zeros",
         1,
         {"", "", ""},
         {},
         ClosingShift2Packet("0;2;2", "\r\r\r\r\r\r\r\r", cheques, "0/0/0/0/0/0/0/0/")},
        {"protocol 3 drops the cheque names, keeps four amounts",
         0,
         {"", "", ""},
         {},
         ClosingShift2Packet("0;2;2", "\r\r\r\r\r\r\r\r", {}, "0/0/0/0/0/0/0/0/")},
        {"an empty amount inside keeps its slot",
         1,
         {"1000", "", "2500"},
         {},
         ClosingShift2Packet("3;2;2", "VISA\rEUROCARD\rPBK\r\r\r\r\r\r", cheques, "1000//2500/0/0/0/0/0/")},
        {"an empty amount at the end is dropped",
         1,
         {"1000", "2000", ""},
         {},
         ClosingShift2Packet("2;2;2", "VISA\rEUROCARD\r\r\r\r\r\r\r", cheques, "1000/2000/0/0/0/0/0/0/")},
        {"the short optional form",
         1,
         {"1,5", "", ""},
         "K",
         ClosingShift2Packet("1;2;2", "VISA\r\r\r\r\r\r\r\r", cheques, "1.5/0/0/0/0/0/0/0/") + "K\r"},
    };
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = InitialState(TShiftReport2FrameSpec);
            Choose(TShiftReport2FrameSpec, s, "Protocol", c.protocol);
            // The default times hold today's date, so they are replaced to keep the expected
            // packet the same on every day.
            s["BegStr"].Text = "24-05-31 06:00";
            s["EndStr"].Text = "24-05-31 14:00";
            // Row 0 is the header, so the cards start at row 1 and take amounts[row - 1]; column 1
            // holds the amount.
            for (int row = 1; row <= 3; ++row)
                s["Cards"].SetCell(1, row, c.amounts[row - 1]);
            // The cashier is given in every case and appears in none of the packets; only a desk
            // name adds the optional line at the end.
            EXPECT_EQ(BuildPackets(TShiftReport2FrameSpec, s, ClosingContext(c.desk, "Jan")),
                      TPackets{c.packet})
                << locale << ": " << c.what;
        }
    }
}

// Under protocol 3 the cheque grid hides its name column and its amount column takes the whole grid, also
// after a resize; protocol 4 gives the names their column back.
TEST(ClosingReportsShift2, ChequeAmountsFillTheGridWithoutNames)
{
    // Created without a parent, so the pointer owns the frame and destroys it at the end of the
    // test.
    std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(TShiftReport2FrameSpec, nullptr));
    TSpecFrameCore *core = SpecCoreOf(frame.get());
    auto *grid = qobject_cast<TStringGrid *>(core->Control("Cheques"));
    ASSERT_NE(grid, nullptr);
    // The widths mean something only once the frame is laid out, hence the size, show() and the
    // processEvents() calls after each change.
    frame->resize(900, 600);
    frame->show();
    qobject_cast<QComboBox *>(core->Control("Protocol"))->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->isColumnHidden(0));
    // One pixel of tolerance for rounding when the column is stretched to the viewport.
    EXPECT_GE(grid->columnWidth(1), grid->viewport()->width() - 1);
    frame->resize(1200, 600);
    QCoreApplication::processEvents();
    EXPECT_GE(grid->columnWidth(1), grid->viewport()->width() - 1) << "the amounts follow a resize";

    qobject_cast<QComboBox *>(core->Control("Protocol"))->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->isColumnHidden(0));
    // Leaving protocol 3 must also undo the stretching, or the amount column would still fill the
    // grid beside the names.
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
    EXPECT_LT(grid->columnWidth(1), grid->viewport()->width() - 1);
}

// Follows the cheque grid's marker through both protocols and checks the upper limit of the card
// count.
TEST(ClosingReportsShift2, CountsCappedAndChequeNamesHidden)
{
    TFrameState s = InitialState(TShiftReport2FrameSpec);
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("yy-MM-dd")).toLatin1();
    EXPECT_EQ(s.Text("BegStr"), today + " 06:00");
    EXPECT_EQ(s.Text("EndStr"), today + " 14:00");
    // The entry "-1" in the first place of Items is what marks the name column as hidden.
    EXPECT_FALSE(s["Cheques"].Items.contains("-1")) << "protocol 4 shows the cheque names";
    Choose(TShiftReport2FrameSpec, s, "Protocol", 0);
    EXPECT_EQ(s["Cheques"].Items.value(0), "-1");
    Choose(TShiftReport2FrameSpec, s, "Protocol", 1);
    EXPECT_NE(s["Cheques"].Items.value(0), "-1");
    // A grid grown beyond its slots (a file loaded by hand) announces at most 8 cards.
    s["Cards"].Cells.resize(12, QByteArrayList{"N", "1"});
    // The new rows all have a name and an amount, so without the limit the count would exceed the
    // 8 slots of the packet.
    const QByteArray packet = BuildPackets(TShiftReport2FrameSpec, s, ClosingContext()).front();
    EXPECT_TRUE(packet.startsWith("8;2;2#f")) << packet.toStdString();
}

// Fills the grids with edge cases and compares one whole packet. Its head "1;1;3;0;1;-1;0" holds
// two deposit counts of 1, three payment rows, 0 for the cash box left unchecked, and the kinds of
// those three rows.
TEST(ClosingReportsShift3, KindsDepositsAndCounts)
{
    for (const char *locale : progtest::Locales) {
        progtest::LocaleScope scope(locale);
        TFrameState s = InitialState(TShiftReport3FrameSpec);
        TControlState &grid = s["PaymentForms"];
        // Clears the rows from 3 on, while rows 1 and 2 keep their default amounts and names:
        // these are the 1000 and 2000, VISA and DINERS CLUB of the packet.
        for (int row = 3; row < grid.RowCount(); ++row)
            for (int col = 0; col < 3; ++col)
                grid.SetCell(col, row, {});
        // The kind is read from the cell text: "karta" gives 1, "Gotowka" gives -1 and an empty
        // cell gives 0.
        grid.SetCell(0, 1, "karta"); // any case
        grid.SetCell(0, 2, "Gotowka");
        grid.SetCell(0, 3, "");
        grid.SetCell(1, 3, "5,5");
        grid.SetCell(2, 3, "N3");
        grid.SetCell(1, 4, "  "); // blank amount: skipped
        grid.SetCell(2, 4, "N4");
        // The remembered kinds of the in-place editor play no part.
        s.Lists["Kinds"][0] = "5";
        TControlState &in = s["DepositsIn"];
        for (int row = 1; row < in.RowCount(); ++row)
            in.SetCell(0, row, {});
        // Row 1 stays empty and row 3 has just a name, so the one deposit sent is row 2. A row
        // counts by its amount, not by its name or place.
        in.SetCell(0, 2, "1.5");
        in.SetCell(1, 2, "B2");
        in.SetCell(1, 3, "no amount");
        TControlState &out = s["DepositsOut"];
        for (int row = 1; row < out.RowCount(); ++row)
            out.SetCell(0, row, {});
        // A single space counts as an amount here: it gives the count 1 and the field " /" near
        // the end of the packet. The payment grid above skips a blank amount, so the two grids
        // follow different rules.
        out.SetCell(0, 1, " ");
        // With no list entry chosen, the typed text "Jan" is what goes into the packet.
        progtest::Choose(TShiftReport3FrameSpec, s, "Cashier", -1);
        s["Cashier"].Text = "Jan";
        s["UseCash"].Checked = false;
        const QByteArray expected = "1;1;3;0;1;-1;0#m01\r09\rJan\r8:00\r16:00\rVISA\rDINERS CLUB\rN3\rB2\r2\r"
                                    "12346.80/1500.19/45.00/939.20/345.50/1000/2000/5.5/45.30/1.5/345.20/ /"
                                    "1234.56/123\r5\r15\r";
        // The context's names K and J are given and must not appear; the cashier in this packet
        // comes from the frame's own field.
        EXPECT_EQ(BuildPackets(TShiftReport3FrameSpec, s, ClosingContext("K", "J")), TPackets{expected})
            << locale;
    }
}

// Checks the last filled rows of the default grids and the packet head they lead to.
TEST(ClosingReportsShift3, Defaults)
{
    const TFrameState s = InitialState(TShiftReport3FrameSpec);
    EXPECT_EQ(s["PaymentForms"].Cell(2, 10), "Kredyt");
    EXPECT_EQ(s["DepositsIn"].Cell(0, 10), "1.00");
    EXPECT_EQ(s["DepositsOut"].Cell(0, 3), "0.60");
    EXPECT_EQ(s["DepositsOut"].Cell(1, 3), "6");
    EXPECT_TRUE(s.Enabled("Cash"));
    const QByteArray packet = BuildPackets(TShiftReport3FrameSpec, s, ClosingContext()).front();
    // Three counts of 10, then 1 for the cash box, then the ten kinds 1;1;1;2;2;3;3;3;4;5.
    EXPECT_TRUE(packet.startsWith("10;10;10;1;1;1;1;2;2;3;3;3;4;5#m")) << packet.toStdString();
    EXPECT_EQ(closingreports::ShiftPaymentKindCode("Voucher"), 10);
    EXPECT_EQ(closingreports::ShiftPaymentKindCode("KONTO K."), 6);
}

// Picks a kind through the list over the grid, as a user would, and follows it into the cell, the
// remembered index and the packet.
TEST(ClosingReportsShift3, KindDropDownWritesTheCell)
{
    TShiftReport3Frame frame;
    frame.resize(900, 600);
    frame.show();
    // The row comes first here and the column second, the reverse of Cell(col, row) below. Row 11
    // is the first row past the ten filled by default.
    ASSERT_TRUE(frame.Delegate()->OpenKindList(11, 0));
    auto *editor = frame.findChild<QComboBox *>("PaymentType");
    ASSERT_NE(editor, nullptr) << "the list opens over the kind cell";
    EXPECT_EQ(editor->count(), 11);
    editor->setCurrentIndex(9);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the signal
    // is sent by hand.
    emit editor->activated(9);
    // Carries out any pending deleteLater, which a plain wait for events would not do outside a
    // running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const TFrameState s = frame.State();
    EXPECT_EQ(s["PaymentForms"].Cell(0, 11), "Mobilna");
    // The list has no entry for the header, so grid row 11 is entry 10; it holds the chosen index
    // as text.
    EXPECT_EQ(s.Lists.value("Kinds").value(10), "9");
    const QByteArray packet = BuildPackets(TShiftReport3FrameSpec, s, ClosingContext()).front();
    EXPECT_TRUE(packet.startsWith("10;10;10;1;1;1;1;2;2;3;3;3;4;5#m")) << "no amount: the row is not sent";
}

// Runs four reports over both transports and proves that each one sends its packet and nothing
// more.
TEST(ClosingReportsOnEmulator, OnePacketEach)
{
    console::TScriptedMessageBoxes boxes;
    for (const bool tcp : {true, false}) {
        DeviceEmulator emu{DeviceEmulator::Options{.tcp = tcp, .tcpPort = 0, .pty = !tcp}};
        TLinkOnEmulator on(emu, tcp);
        struct Step {
            const FrameSpec *spec;
            QByteArray sent;
        };
        for (const Step &step : {Step{&TDailyReportFrameSpec, "1;24;05;31#r"}, Step{&TCashFrameSpec, "0#t"},
                                 Step{&TShiftReportFrameSpec, "23#k01\r003\r"},
                                 Step{&TNonResettingDailyReportFrameSpec, "$kX"}}) {
            std::unique_ptr<TBasicFrame> frame(CreateSpecFrame(*step.spec, nullptr));
            frame->SetCommunicationObject(on.Link.get());
            // The daily report starts in mode 0 with today's date, so it needs mode 1 and a fixed
            // date for a known packet. The others run with their defaults.
            if (step.spec == &TDailyReportFrameSpec) {
                TFrameState s = SpecCoreOf(frame.get())->State();
                s["CommandType"].Index = 1;
                s["Date"].Date = ClosingMay31;
                SpecCoreOf(frame.get())->SetState(s);
            }
            // Clears what earlier steps sent, so the size checked below counts this report alone.
            emu.clearTranscript();
            frame->Execute();
            ASSERT_TRUE(emu.waitForRequests(1));
            // Waiting for the first request is not enough: a second packet could still be on its
            // way, and it would be missed without the wait for idle.
            ASSERT_TRUE(emu.waitForIdle());
            const auto transcript = emu.transcript();
            ASSERT_EQ(transcript.size(), 1) << step.sent.toStdString() << (tcp ? " tcp" : " pty");
            EXPECT_EQ(transcript.front().request.data, step.sent);
            EXPECT_FALSE(transcript.front().failure.has_value());
        }
    }
    EXPECT_TRUE(boxes.Requests().isEmpty());
}

} // namespace
