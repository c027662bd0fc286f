// The payment-forms grid: the packet of each row kind in both locales, the cells a kind can edit, the sum
// and the currency conversion with exact decimals, the drop-down over the first cell and the check cells.
#include "../link/ConsoleLinkOnEmulator.h"
#include "ConsoleControls.h"
#include "FramePaymentForms.h"
#include "PaymentGridDelegate.h"
#include "TransactionTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace console;
using namespace console::paymentforms;
using namespace saletest;

namespace {

const FrameSpec &Spec = TPaymentFormsFrameSpec;
// One-character cell texts: the check columns keep their state as ordinary text in the grid.
const QByteArray On(1, CheckedCell), Off(1, UncheckedCell);

// One grid row as a test writes it. The defaults let a case stop after the last field it needs,
// and Kind is the position in the drop-down list, with 0 for none.
struct TRow {
    int Kind = 0;
    QByteArray Amount = {}, Name = {}, Currency = {}, CurrencyAmount = {}, Rate = {};
    bool Change = false, Precise = false;
};

// Fills consecutive rows from FirstRow on. The protocol is set before any kind is chosen because
// the text a kind puts in the first cell depends on it.
TFrameState WithRows(int Protocol, const QList<TRow> &Rows, int FirstRow = 1)
{
    TFrameState s = InitialState(Spec);
    SetIndex(s, "Protocol", Protocol);
    int row = FirstRow;
    for (const TRow &r : Rows) {
        ChooseKind(s, row, r.Kind);
        TControlState &grid = s["PaymentForms"];
        grid.SetCell(ColAmount, row, r.Amount);
        grid.SetCell(ColName, row, r.Name);
        grid.SetCell(ColCurrency, row, r.Currency);
        grid.SetCell(ColCurrencyAmount, row, r.CurrencyAmount);
        grid.SetCell(ColRate, row, r.Rate);
        grid.SetCell(ColChange, row, r.Change ? On : Off);
        grid.SetCell(ColPrecision, row, r.Precise ? On : Off);
        ++row;
    }
    return s;
}

// A packet starts with the operation plus one and the kind less one, so a payment of kind 2 is
// "1;1" and a cancellation of kind 11 is "2;10". A decimal comma in an amount becomes a point.
TEST(PaymentForms, PacketsOfEachKindInBothLocales)
{
    struct Case {
        const char *what;
        int protocol, operation;
        QList<TRow> rows;
        TPackets packets;
    };
    // A currency row carries two more settings before "$b": 1 for change and 8 for the precise
    // rate, or 0. Its rate follows the currency name exactly as typed, so "2,0" keeps its comma
    // while "0,75" becomes "0.75".
    const Case cases[] = {
        {"empty grid", Quelmar, 0, {}, {}},
        {"card", Quelmar, 0, {{2, "10,5", "Visa"}}, {"1;1$b10.5/Visa\r"}},
        {"currency with change and precise rate",
         Quelmar,
         0,
         {{8, "100", "", "EUR", "23.49", "42563", true, true}},
         {"1;7;0;0;1;8$b100/EUR\r42563\r23.49/"}},
        {"currency rate goes as typed",
         Quelmar,
         0,
         {{8, "1,5", "", "EUR", "0,75", "2,0"}},
         {"1;7;0;0;0;0$b1.5/EUR\r2,0\r0.75/"}},
        {"cash has no name", Quelmar, 0, {{1, "5"}}, {"1;0$b5/\r"}},
        {"cash in the Macedonian protocol with its currency",
         Macedonian,
         0,
         {{1, "5", "", "MKD"}},
         {"1;0$b5/\rMKD\r"}},
        {"card in the Macedonian protocol without a currency",
         Macedonian,
         0,
         {{2, "5", "Visa"}},
         {"1;1$b5/Visa\r"}},
        {"cancellation", Quelmar, 1, {{2, "3", "Visa"}, {11, "1", "V"}}, {"2;1$b3/Visa\r", "2;10$b1/V\r"}},
        {"compatible protocol: currency is item 9, voucher item 8",
         QuelmarCompatible,
         0,
         {{9, "7", "", "USD", "2", "35000"}, {8, "4", "Bon 1"}},
         {"1;8;0;0;0;0$b7/USD\r35000\r2/", "1;7$b4/Bon 1\r"}},
    };
    // The expected packets are the same in each locale: the decimal separator of the computer must
    // not reach the device.
    for (const char *locale : Locales) {
        LocaleScope scope(locale);
        for (const Case &c : cases) {
            TFrameState s = WithRows(c.protocol, c.rows);
            SetIndex(s, "Operation", c.operation);
            EXPECT_EQ(Build(Spec, s), c.packets) << c.what << " " << locale;
        }
    }
}

TEST(PaymentForms, RowsWithoutAKindAreSkippedWhereverTheyStand)
{
    // The rows start at 30 with a gap between the two that have a kind, so building has to go on
    // past empty rows and not stop at the first.
    TFrameState s = WithRows(Quelmar, {{2, "1", "A"}, {0, "99", "x"}, {3, "2", "B"}}, 30);
    s["PaymentForms"].SetCell(ColAmount, 1, "50"); // an amount on a row nobody gave a kind
    EXPECT_EQ(Build(Spec, s), (TPackets{"1;1$b1/A\r", "1;2$b2/B\r"}));
}

// When only the text is there, it is looked up in the list and the first match wins: "Bon" stands
// for kind 4, sent as "1;3". Row 2 has the later "Bon" chosen in the list, and that choice beats
// the text. "Nic" sends nothing.
TEST(PaymentForms, AGridFilledWithoutTheListSendsTheKindItsTextNames)
{
    // A recorded or saved form brings the cells back, not the items chosen.
    TFrameState s = InitialState(Spec);
    SetIndex(s, "Protocol", QuelmarCompatible);
    TControlState &grid = s["PaymentForms"];
    for (int row : {1, 2, 3}) {
        grid.SetCell(ColKind, row, row == 3 ? "Nic" : "Bon");
        grid.SetCell(ColAmount, row, "1");
    }
    ChooseKind(s, 2, 8); // the second "Bon" of the list, chosen in it
    EXPECT_EQ(Build(Spec, s), (TPackets{"1;3$b1/\r", "1;7$b1/\r"}));
}

// The name and the currency name of a currency row are encoded for the device, while the rate and
// the Macedonian currency keep the bytes they were typed with.
TEST(PaymentForms, EncodedFieldsAndFieldsAsTyped)
{
    struct Case {
        const char *field;
        int protocol;
        TRow row;
        QByteArray packet;
    };
    const Case cases[] = {
        {"name", Quelmar, {2, "1", Meadow}, "1;1$b1/" + MeadowMazovia + "\r"},
        {"currency name",
         Quelmar,
         {8, "1", "", Meadow, "1", "1"},
         "1;7;0;0;0;0$b1/" + MeadowMazovia + "\r1\r1/"},
        {"rate", Quelmar, {8, "1", "", "EUR", "1", Meadow}, "1;7;0;0;0;0$b1/EUR\r" + Meadow + "\r1/"},
        {"Macedonian currency", Macedonian, {1, "1", "", Meadow}, "1;0$b1/\r" + Meadow + "\r"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Build(Spec, WithRows(c.protocol, {c.row}), 2), TPackets{c.packet}) << c.field;
}

// Each string has one digit for each column, 1 where the cell can be edited. The currency row
// opens the whole grid except the name, and it is kind 8 or kind 9 depending on the protocol. A
// cash row gets the currency cell only in the Macedonian protocol.
TEST(PaymentForms, EditableCellsByKindAndProtocol)
{
    struct Case {
        int kind, protocol;
        const char *cells; // columns 0 to 7
    };
    const Case cases[] = {
        {0, Quelmar, "11000000"},           {1, Quelmar, "11000000"},           {1, Macedonian, "11010000"},
        {2, Quelmar, "11100000"},           {2, Macedonian, "11100000"},        {8, Quelmar, "11011111"},
        {8, QuelmarCompatible, "11100000"}, {9, QuelmarCompatible, "11011111"}, {9, Quelmar, "11100000"},
        {11, Macedonian, "11100000"},
    };
    for (const Case &c : cases) {
        QByteArray cells;
        for (int col = 0; col < ColumnCount; ++col)
            cells += CellEditable(c.kind, c.protocol, col) ? '1' : '0';
        EXPECT_EQ(cells, c.cells) << "kind " << c.kind << " protocol " << c.protocol;
    }
}

// The amount is divided by the rate and rounded to cents, then calculated back from the rounded
// result: 100 / 4.2563 gives 23.49, and 23.49 * 4.2563 gives 99.98. The amount may therefore
// change from what was typed.
TEST(PaymentForms, RecalculateConvertsCurrencyRowsExactly)
{
    struct Case {
        const char *what;
        TRow row;
        QByteArray rate, currencyAmount, amount; // columns 5, 4 and 1 after
    };
    // A rate with a separator is turned into units of 1/10000, or of 1/100000000 for the precise
    // rate; one without a separator is already in units. When both amounts are given, the rate
    // decides which one counts. 0.05 * 0.5 is 0.025, which rounds to 0.03. Without a usable rate
    // the rate cell is emptied and nothing is converted.
    const Case cases[] = {
        {"amount and rate with a separator", {8, "100", "", "EUR", "", "4.2563"}, "42563", "23.49", "99.98"},
        {"half a cent rounds away from zero", {8, "", "", "EUR", "0.05", "0.5"}, "5000", "0.05", "0.03"},
        {"rate in units", {8, "100", "", "EUR", "", "42563"}, "42563", "23.49", "99.98"},
        {"each number keeps its separator",
         {8, "100,00", "", "EUR", "", "4,2563"},
         "42563",
         "23.49",
         "99,98"},
        {"both given, rate above 1: from the amount",
         {8, "100", "", "EUR", "1", "4.2563"},
         "42563",
         "23.49",
         "99.98"},
        {"both given, rate at most 1: from the currency amount",
         {8, "100", "", "EUR", "10,0", "0.5"},
         "5000",
         "10,00",
         "5.00"},
        {"precise rate", {8, "100", "", "EUR", "", "4.25631234", false, true}, "425631234", "23.49", "99.98"},
        {"no rate keeps the amount", {8, "10", "", "EUR", "5", "0"}, "", "", "10"},
        {"no rate keeps a lone currency amount", {8, "", "", "EUR", "5", ""}, "", "5", ""},
        {"no rate and no numbers", {8, "abc", "", "EUR", "", "x"}, "", "", ""},
        {"a rate but no amounts", {8, "", "", "EUR", "", "4.2563"}, "42563", "", ""},
    };
    for (const Case &c : cases) {
        TFrameState s = WithRows(Quelmar, {c.row});
        Spec.React(s, "ButtonRecalculate");
        const TControlState &grid = s["PaymentForms"];
        EXPECT_EQ(grid.Cell(ColRate, 1), c.rate) << c.what;
        EXPECT_EQ(grid.Cell(ColCurrencyAmount, 1), c.currencyAmount) << c.what;
        EXPECT_EQ(grid.Cell(ColAmount, 1), c.amount) << c.what;
    }
}

// Only currency rows are converted, so the card row keeps both its numbers. The button also
// refreshes the sum: 4.2563 + 99.98 is 104.2363, shown as 104,24.
TEST(PaymentForms, RecalculateLeavesOtherKindsAndSums)
{
    LocaleScope scope("pl_PL");
    TFrameState s =
        WithRows(Quelmar, {{2, "4.2563", "Visa", "", "", "4.2563"}, {8, "100", "", "EUR", "", "4.2563"}});
    Spec.React(s, "ButtonRecalculate");
    EXPECT_EQ(s["PaymentForms"].Cell(ColAmount, 1), "4.2563");
    EXPECT_EQ(s["PaymentForms"].Cell(ColRate, 1), "4.2563");
    EXPECT_EQ(s["TotalLabel"].Caption, "Razem: 104,24");
}

TEST(PaymentForms, SumSplitsChangeFromTotalInTheLocale)
{
    // The currency row is marked as change, so its 2.25 goes to the second label and not into the
    // total. Text that is not a number and a row without a kind add nothing. Amounts are read with
    // a comma or a point in either locale.
    const QList<TRow> rows{
        {1, "10,5"},
        {8, "2.25", "", "EUR", "", "", true},
        {2, "x", "Visa"},
        {0, "1000"},
        // "Reszta" can only count on a row whose kind uses it.
        {2, "0.004", "V", "", "", "", true},
    };
    struct Case {
        const char *locale, *total, *change;
    };
    for (const Case &c :
         {Case{"pl_PL", "Razem: 10,50", "Reszta: 2,25"}, Case{"en_US", "Razem: 10.50", "Reszta: 2.25"}}) {
        LocaleScope scope(c.locale);
        TFrameState s = WithRows(Quelmar, rows);
        Spec.React(s, "ButtonSum");
        EXPECT_EQ(s["TotalLabel"].Caption, c.total);
        EXPECT_EQ(s["RestLabel"].Caption, c.change);
    }
}

// The row remembers the position in the list, not the text. Position 8 is a currency in one
// protocol and a voucher in the other, so the same row then sends a voucher packet, without the
// currency and the rate.
TEST(PaymentForms, ProtocolChangeKeepsTheKindAndShowsItsText)
{
    TFrameState s = WithRows(Quelmar, {{8, "1", "", "EUR", "1", "1"}});
    EXPECT_EQ(s["PaymentForms"].Cell(ColKind, 1), "Waluta");
    Change(Spec, s, "Protocol", QuelmarCompatible);
    EXPECT_EQ(s["PaymentForms"].Cell(ColKind, 1), "Bon") << "column 0 tells what index 8 sends now";
    EXPECT_EQ(Build(Spec, s), TPackets{"1;7$b1/\r"});
    Change(Spec, s, "Protocol", Quelmar);
    EXPECT_EQ(s["PaymentForms"].Cell(ColKind, 1), "Waluta");
}

// A click changes a check cell only if the row's kind can edit it. The click on the name cell is
// there to show that it leaves the check cells alone.
TEST(PaymentForms, CheckCellsStartUncheckedAndToggleWhereEditable)
{
    TFrameState s = InitialState(Spec);
    for (int row = 1; row <= DataRows; ++row)
        ASSERT_EQ(s["PaymentForms"].Cell(ColChange, row), Off) << row;
    ChooseKind(s, 1, 8);
    ChooseKind(s, 2, 2);
    ClickCell(s, ColChange, 1);
    ClickCell(s, ColPrecision, 1);
    ClickCell(s, ColChange, 2);
    ClickCell(s, ColName, 1);
    EXPECT_EQ(s["PaymentForms"].Cell(ColChange, 1), On);
    EXPECT_EQ(s["PaymentForms"].Cell(ColPrecision, 1), On);
    EXPECT_EQ(s["PaymentForms"].Cell(ColChange, 2), Off) << "a card row has no change cell";
    ClickCell(s, ColChange, 1);
    EXPECT_EQ(s["PaymentForms"].Cell(ColChange, 1), Off);
}

class PaymentFormsFrame : public ::testing::Test {
protected:
    // The cell has to be scrolled into view first, and the point returned is relative to the
    // viewport, so clicks must go there and not to the grid widget.
    QPoint CellCentre(int Col, int Row)
    {
        grid->scrollToItem(grid->item(Row, Col) ? grid->item(Row, Col) : nullptr);
        return grid->visualRect(grid->model()->index(Row, Col)).center();
    }
    // Works like a user: a click opens the list, then an entry is picked. Setting the index from
    // code does not emit activated in Qt, so the signal is sent by hand. A failed assertion here
    // leaves only this helper, not the test that called it.
    void ChooseInList(int Row, int Kind)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(ColKind, Row));
        auto *combo = grid->findChild<QComboBox *>("PaymentType");
        ASSERT_TRUE(combo) << "the list opens over the cell";
        combo->setCurrentIndex(Kind);
        emit combo->activated(Kind);
        // The closed editor goes away, so the next click finds its own list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void SetUp() override
    {
        // The frame is shown at a fixed size because the cells need a real layout before they can
        // be clicked.
        frame.resize(900, 500);
        frame.show();
        grid = frame.Grid();
    }
    TPaymentFormsFrame frame;
    TStringGrid *grid = nullptr;
};

TEST_F(PaymentFormsFrame, KindFromTheListOverTheCellAndChecksByClick)
{
    ChooseInList(1, 8);
    EXPECT_EQ(grid->Cell(ColKind, 1), "Waluta");
    EXPECT_EQ(RowKind(frame.State(), 1), 8);
    // The delegate must follow the kind just chosen: a currency row has a rate but no name.
    EXPECT_TRUE(frame.Delegate()->IsEditable(ColRate, 1));
    EXPECT_FALSE(frame.Delegate()->IsEditable(ColName, 1));

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(ColChange, 1));
    EXPECT_EQ(ToBytes(grid->Cell(ColChange, 1)), On);
    ChooseInList(2, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(ColChange, 2));
    EXPECT_EQ(ToBytes(grid->Cell(ColChange, 2)), Off) << "the card row's check cell is not editable";

    grid->SetCell(ColAmount, 2, "10,5");
    grid->SetCell(ColName, 2, "Visa");
    // Works on a copy of the frame's state, which has to be set back before the packets are built
    // from the frame.
    TFrameState s = frame.State();
    s["PaymentForms"].SetCell(ColKind, 1, {}); // only the second row is sent once the first has no kind
    ChooseKind(s, 1, 0);
    frame.SetState(s);
    EXPECT_EQ(frame.RunBuild(Spec.Build), TPackets{"1;1$b10.5/Visa\r"});
}

TEST_F(PaymentFormsFrame, Picture)
{
    LocaleScope scope("pl_PL");
    ChooseInList(1, 2);
    grid->SetCell(ColAmount, 1, "10,5");
    grid->SetCell(ColName, 1, "Visa");
    ChooseInList(2, 8);
    grid->SetCell(ColAmount, 2, "100");
    grid->SetCell(ColCurrency, 2, "EUR");
    grid->SetCell(ColRate, 2, "4.2563");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(ColChange, 2));
    frame.findChild<QPushButton *>("ButtonRecalculate")->click();
    // The currency row is marked as change, so its recalculated amount, 99.98, is shown by this
    // label; the locale set above gives the comma.
    EXPECT_EQ(frame.findChild<QLabel *>("RestLabel")->text(), "Reszta: 99,98");
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "PaymentForms"));
    // The currency row with its check cells in view.
    grid->scrollToItem(grid->item(2, ColChange), QAbstractItemView::PositionAtTop);
    EXPECT_TRUE(SaveFramePicture(frame, "console-transactions", "PaymentForms-check-cells"));
}

} // namespace
