/*
 * Runs the payment grid in two layers: free functions that read and change a TFrameState, and a
 * widget that feeds clicks and painting through them. A row's kind is an index into Kinds, but the
 * kind's text decides which cells apply, how the row is converted and which packet layout it gets.
 * Buttons reach Sum and Recalculate through React, while Build turns each row with a kind into one
 * packet. CellEditable is shared by clicks, summing and the delegate, so a change to it affects
 * all three.
 */
#include "FramePaymentForms.h"

#include "CashUtil.h"
#include "ConsoleControls.h"
#include "PaymentGridDelegate.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLocale>
#include <QResizeEvent>
#include <optional>

namespace console {

namespace paymentforms {

namespace {

const QString GridName = QStringLiteral("PaymentForms");
const TPaymentGridRows Rows{GridName, DataRows, &Kinds};
// Kinds are recognised by these texts, not by index, because the list is made anew for each
// protocol. The texts must match the entries of PaymentFormNames exactly.
const QByteArray Cash = ToBytes(QStringLiteral("Gotówka"));
const QByteArray Currency = ToBytes(QStringLiteral("Waluta"));

QByteArray KindText(int Kind, int Protocol)
{
    return ToBytes(Kinds(Protocol).value(Kind));
}

bool Checked(const TControlState &Grid, int Col, int Row)
{
    return Grid.Cell(Col, Row) == QByteArray(1, CheckedCell);
}

// Used for the two result labels, which follow the user's locale. Grid cells keep the separator
// they were typed with instead.
char LocalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? '.' : point.at(0).toLatin1();
}

// A number of a cell and the decimal separator its text uses ("." when none); nothing when the cell is
// empty or holds no number.
struct TCellNumber {
    std::optional<TDecimal> Value;
    char Separator = '.';
};

// The separator is noted even when the text is no number. A comma anywhere selects the comma, so
// "12,81" is later written back with one.
TCellNumber ReadNumber(const QByteArray &Text)
{
    TCellNumber n;
    n.Separator = Text.contains(',') ? ',' : '.';
    if (!Text.trimmed().isEmpty())
        n.Value = TDecimal::Parse(Text);
    return n;
}

TDecimal Money(const TDecimal &Value)
{
    return Value.Rounded(2);
}

// Brings amount, currency amount and rate of one currency row into agreement. The rate is held as
// whole units of 1/10000, or of 1/100000000 with the precision box ticked. Whichever value is
// rounded to cents first, the other is computed from the rounded one, so the pair shown fits the
// rate.
void RecalculateRow(TControlState &Grid, int Row)
{
    const TCellNumber a = ReadNumber(Grid.Cell(ColAmount, Row));
    const TCellNumber c = ReadNumber(Grid.Cell(ColCurrencyAmount, Row));
    const QByteArray rateText = Grid.Cell(ColRate, Row);
    const TDecimal scale = TDecimal::FromInt(Checked(Grid, ColPrecision, Row) ? 100000000 : 10000);
    TDecimal units = TDecimal::Parse(rateText).value_or(TDecimal());
    // A separator marks a plain rate, which is scaled up; text without one already counts units.
    // With the box cleared, "4.4671" and "44671" both give 44671 units.
    if (rateText.contains('.') || rateText.contains(','))
        units = units * scale;
    // Whole units are needed because the cell is written back without decimals. A rate below the
    // resolution vanishes here: 0.00004 makes 0.4 units, which round to 0.
    units = units.Rounded(0, TDecimal::TRounding::HalfEven);
    const TDecimal rate = units / scale;
    auto write = [&](int Col, const TDecimal &Value, char Separator) {
        Grid.SetCell(Col, Row, FormatMoney(Value, 2, Separator));
    };

    // Reached for an empty or unreadable rate as well as for zero, since value_or turns a failed
    // parse into zero.
    if (rate.IsZero()) {
        Grid.SetCell(ColRate, Row, {});
        // Without a rate the amount stays when given, else the currency amount; nothing else is kept.
        if (!c.Value || a.Value)
            Grid.SetCell(ColCurrencyAmount, Row, {});
        if (!a.Value && !c.Value)
            Grid.SetCell(ColAmount, Row, {});
        return;
    }
    // Written as units, so that pressing the button again reads the same rate and does not scale
    // it twice.
    Grid.SetCell(ColRate, Row, FormatMoney(units, 0));
    if (!a.Value && !c.Value) {
        Grid.SetCell(ColAmount, Row, {});
        Grid.SetCell(ColCurrencyAmount, Row, {});
        return;
    }
    // The amount from the currency amount as written, or the other way round when the rate is at most 1
    // and both are given, so the written pair agrees with the rate.
    if (a.Value && c.Value && rate <= TDecimal::FromInt(1)) {
        // At such a rate one cent of the amount is worth at least a cent of currency, so the
        // amount is rounded first. For 10.01 at 0.25 the product 2.5025 becomes 2.50, and the
        // currency cell is rewritten as 10.00.
        const TDecimal amount = Money(*c.Value * rate);
        write(ColAmount, amount, a.Separator);
        write(ColCurrencyAmount, amount / rate, c.Separator);
        return;
    }
    // A given amount takes precedence over the currency amount here, yet is itself rewritten. For
    // 57.23 at 4.4671 the currency is 12.81, and 12.81 times the rate puts 57.22 into the amount
    // cell.
    const TDecimal currency = Money(a.Value ? *a.Value / rate : *c.Value);
    write(ColCurrencyAmount, currency, c.Separator);
    write(ColAmount, currency * rate, a.Separator);
}

} // namespace

// The empty item in front shifts each payment form up by one, which Build undoes. Macedonian gets
// the same names as Quelmar, as only QuelmarCompatible passes true.
QStringList Kinds(int Protocol)
{
    return QStringList{QString()} + PaymentFormNames(Protocol == QuelmarCompatible);
}

// Kind and amount stay open even on a row without a kind, so that one can be chosen. A kind
// outside the list, including -1, yields an empty text and counts as none. The default branch
// covers currency amount, rate, change and precision, all of which belong to currency rows.
bool CellEditable(int Kind, int Protocol, int Col)
{
    const QByteArray text = KindText(Kind, Protocol);
    const bool none = Kind <= 0 || text.isEmpty();
    switch (Col) {
    case ColKind:
    case ColAmount:
        return true;
    case ColName:
        return !none && text != Cash && text != Currency;
    case ColCurrency:
        return text == Currency || (text == Cash && Protocol == Macedonian);
    default:
        return Col < ColumnCount && text == Currency;
    }
}

int RowKind(const TFrameState &State, int Row)
{
    return PaymentRowKind(Kinds(State.Index("Protocol")), ChosenPaymentKind(State, Row),
                          FromBytes(State[GridName].Cell(ColKind, Row)));
}

void ChooseKind(TFrameState &State, int Row, int Kind)
{
    ChoosePaymentKind(State, Rows, Row, Kind);
}

void ClickCell(TFrameState &State, int Col, int Row)
{
    // Row 0 holds the headings, so data rows run from 1 to DataRows; presses elsewhere or in other
    // columns change nothing.
    if ((Col != ColChange && Col != ColPrecision) || Row < 1 || Row > DataRows)
        return;
    if (!CellEditable(RowKind(State, Row), State.Index("Protocol"), Col))
        return;
    TControlState &grid = State[GridName];
    grid.SetCell(Col, Row, ToggledCheckCell(grid.Cell(Col, Row)));
}

// Adds up the rows that have a kind, into change when a currency row has its change box ticked and
// into the total otherwise. Cash of 50.00 and a ticked currency row of 57.22 show 50.00 and 57.22,
// not their difference. An unreadable amount counts as zero.
void Sum(TFrameState &State)
{
    const int protocol = State.Index("Protocol");
    const TControlState &grid = State[GridName];
    TDecimal total, change;
    for (int row = 1; row <= DataRows; ++row) {
        const int kind = RowKind(State, row);
        if (kind <= 0)
            continue;
        const TDecimal amount = TDecimal::Parse(grid.Cell(ColAmount, row)).value_or(TDecimal());
        // The editable test comes first so that a tick left in a row whose kind is no longer
        // currency has no effect.
        if (CellEditable(kind, protocol, ColChange) && Checked(grid, ColChange, row))
            change += amount;
        else
            total += amount;
    }
    State["TotalLabel"].Caption =
        QStringLiteral("Razem: ") + QString::fromLatin1(FormatMoney(total, 2, LocalSeparator()));
    State["RestLabel"].Caption =
        QStringLiteral("Reszta: ") + QString::fromLatin1(FormatMoney(change, 2, LocalSeparator()));
}

// Rows are converted before summing because the conversion may alter the amounts that Sum adds.
void Recalculate(TFrameState &State)
{
    const int protocol = State.Index("Protocol");
    for (int row = 1; row <= DataRows; ++row)
        if (KindText(RowKind(State, row), protocol) == Currency)
            RecalculateRow(State[GridName], row);
    Sum(State);
}

} // namespace paymentforms

using namespace paymentforms;

const FrameSpec TPaymentFormsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPaymentFormsFrame";
    s.Title = QStringLiteral("Obsługa form platności");
    s.Form = {
        Combo("Protocol", "Wersja protokołu", {"QUELMAR", "QUELMAR zgodny", "Macedońska"}),
        Combo("Operation", "Rodzaj obsługi", {"Zgłoszenie form płatności", "Anulowanie form płatności"}),
        Grid("PaymentForms", ColumnCount, DataRows + 1, 0, 1,
             {" Rodzaj", " Kwota", " Nazwa", " Waluta", " Kwota waluty", " Kurs waluty", " Reszta",
              " Zwiększona precyzja kursu"}),
        Button("ButtonSum", "Zsumuj"),
        Button("ButtonRecalculate", "Przelicz"),
        Label("TotalLabel", "Razem:"),
        Label("RestLabel", "Reszta:"),
    };
    s.Lists = {{"Kinds", QList<QByteArray>(DataRows, "0")}};
    s.React = [](TFrameState &S, const QString &Changed) {
        TControlState &grid = S["PaymentForms"];
        // Only empty cells receive the mark, so ticks already present survive.
        if (Changed.isEmpty()) {
            // Every data row starts unchecked.
            for (int row = 1; row <= DataRows; ++row)
                for (int col : {ColChange, ColPrecision})
                    if (grid.Cell(col, row).isEmpty())
                        grid.SetCell(col, row, QByteArray(1, UncheckedCell));
        } else if (Changed == "Protocol") {
            ShowChosenPaymentKinds(S, Rows);
        } else if (Changed == "ButtonSum") {
            Sum(S);
        } else if (Changed == "ButtonRecalculate") {
            Recalculate(S);
        }
    };
    // Gives one packet per row with a kind, in grid order, and an empty list when no row has one.
    // Cells are sent as they stand; no conversion runs here.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPackets packets;
        const int protocol = S.Index("Protocol");
        const QByteArray operation = S.Index("Operation") == 1 ? "2" : "1";
        const TControlState &grid = S["PaymentForms"];
        for (int row = 1; row <= DataRows; ++row) {
            const int kind = RowKind(S, row);
            if (kind <= 0)
                continue;
            const QByteArray text = ToBytes(Kinds(protocol).value(kind));
            auto cell = [&](int Col) { return grid.Cell(Col, row); };
            TPacketWriter w(C);
            // Takes off the empty first item of Kinds: the first real payment form, index 1, is
            // sent as 0.
            w.Param(operation).Param(kind - 1);
            if (text == Currency) {
                w.Param("0")
                    .Param("0")
                    .Param(Checked(grid, ColChange, row) ? "1" : "0")
                    .Param(Checked(grid, ColPrecision, row) ? "8" : "0")
                    .Command("$b")
                    .Num(cell(ColAmount))
                    .Text(cell(ColCurrency))
                    .RawText(cell(ColRate))
                    .Num(cell(ColCurrencyAmount));
            } else {
                w.Command("$b").Num(cell(ColAmount));
                // Cash has no name field, so a bare carriage return stands in its place.
                if (text == Cash)
                    w.Raw("\r");
                else
                    w.Text(cell(ColName));
                if (protocol == Macedonian && !cell(ColCurrency).isEmpty())
                    w.RawText(cell(ColCurrency));
            }
            packets.append(w.Packet());
        }
        return packets;
    };
    return s;
}();

TPaymentFormsFrame::TPaymentFormsFrame(QWidget *Parent) : TSpecSendFrame(TPaymentFormsFrameSpec, Parent)
{
    auto *protocol = qobject_cast<QComboBox *>(Control("Protocol"));
    TStringGrid *grid = Grid();
    TPaymentGridDelegate::THooks hooks;
    // The row's kind is read from column 0, which always shows the chosen kind's text.
    hooks.Editable = [protocol, grid](int Col, int Row) {
        // Text missing from the current list gives -1 and an empty cell gives 0; CellEditable
        // treats both as no kind.
        const int kind = static_cast<int>(Kinds(protocol->currentIndex()).indexOf(grid->Cell(ColKind, Row)));
        return CellEditable(kind, protocol->currentIndex(), Col);
    };
    hooks.CheckColumns = {ColChange, ColPrecision};
    FDelegate = AttachPaymentDelegate(*this, Rows, hooks);
    // The signal passes row before column, while ClickCell takes the column first. The toggle is
    // made on a copy of the state, which must be set back to show in the grid.
    connect(grid, &QTableWidget::cellPressed, this, [this](int Row, int Col) {
        if (!FDelegate->IsCheckColumn(Col))
            return;
        TFrameState s = State();
        ClickCell(s, Col, Row);
        SetState(s);
        Grid()->viewport()->update();
    });
    SizeColumns();
    // The grid takes the height the other lines leave.
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (int i = 0; i < Content->count(); ++i)
        Content->setStretch(i, Content->itemAt(i)->spacerItem() ? 0 : 1);
}

TStringGrid *TPaymentFormsFrame::Grid() const
{
    return qobject_cast<TStringGrid *>(Control("PaymentForms"));
}

// The kind column is as wide as an unshown combo box filled with the Quelmar names, whatever
// protocol is chosen. Other columns fit their heading in row 0 plus 8 pixels, so long cell
// contents do not widen them.
void TPaymentFormsFrame::SizeColumns()
{
    TStringGrid *grid = Grid();
    QComboBox measure;
    measure.addItems(Kinds(Quelmar));
    grid->setColumnWidth(ColKind, measure.sizeHint().width());
    for (int col = ColAmount; col < ColumnCount; ++col)
        grid->setColumnWidth(col, grid->fontMetrics().horizontalAdvance(grid->Cell(col, 0)) + 8);
}

// The widths do not depend on the new size; a resize puts back the measured ones.
void TPaymentFormsFrame::resizeEvent(QResizeEvent *Event)
{
    TSpecSendFrame::resizeEvent(Event);
    SizeColumns();
}

} // namespace console
