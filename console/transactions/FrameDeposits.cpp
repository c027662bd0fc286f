/*
 * Describes a grid of deposits and turns each row of a known kind into its own packet. React
 * either moves rows for the two buttons or expands the kind letters to whole words, and Build
 * recognises only those words. The frame class stores the grid's current row in the state before
 * it runs React, since React sees the state and not the widget.
 */
#include "FrameDeposits.h"

#include "ConsoleControls.h"
#include "SeqUtils.h"

#include <algorithm>

using namespace console;

namespace {

// Both names must stay above the spec: objects in one file are initialised in the order of their
// definition, and the spec's initialiser reads them.
const QString GridName = QStringLiteral("Deposits");
// The own field that holds the grid's current row for the insert and delete buttons.
const QString RowField = QStringLiteral("Row");

QByteArray Collected()
{
    return ToBytes(QStringLiteral("Pobrana"));
}

QByteArray PaidBack()
{
    return ToBytes(QStringLiteral("Zwrócona"));
}

// "P"/"p" and "Z"/"z" typed into the kind column become the whole words.
void ExpandKinds(TControlState &Grid)
{
    // Data rows start at 1; row 0 holds the column titles.
    for (int row = 1; row < Grid.RowCount(); ++row) {
        const QByteArray kind = Grid.Cell(0, row);
        if (kind == "P" || kind == "p")
            Grid.SetCell(0, row, Collected());
        else if (kind == "Z" || kind == "z")
            Grid.SetCell(0, row, PaidBack());
    }
}

int CurrentDataRow(const TFrameState &State, const TControlState &Grid)
{
    // The inner max keeps the upper bound at 1 or more, because std::clamp is undefined when the
    // bounds are reversed. A grid with only its title row gives 1, which InsertRow and DeleteRow
    // then refuse.
    return std::clamp(State.Ints.value(RowField, 1), 1, std::max(1, Grid.RowCount() - 1));
}

void InsertRow(TControlState &Grid, int Row)
{
    if (Row >= Grid.RowCount())
        return;
    // The grid keeps its number of rows: the last one is removed to make room, and whatever it
    // held is lost.
    Grid.Cells.pop_back();
    Grid.Cells.insert(Grid.Cells.begin() + Row, QByteArrayList(Grid.ColCount()));
}

void DeleteRow(TControlState &Grid, int Row)
{
    if (Row >= Grid.RowCount())
        return;
    const int cols = Grid.ColCount();
    Grid.Cells.erase(Grid.Cells.begin() + Row);
    // An empty row at the bottom makes up for the deleted one, so the grid does not shrink.
    Grid.Cells.push_back(QByteArrayList(cols));
}

} // namespace

const FrameSpec TDepositsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDepositsFrame";
    s.Title = QStringLiteral("Kaucja pobrana / zwrócona");
    s.Form = {
        Grid(GridName, 4, 50, 0, 1,
             {"Rodzaj kaucji(p/z)", "Kwota(storno gdy < 0)", "Nr(opcja)", "Ilość(opcja)"}),
        Button("InsertLine", "Wstaw linię"),
        Button("DeleteLine", "Usun linię"),
    };
    s.Ints = {{RowField, 1}};
    // Any name other than the two buttons, an empty one included, leads to the expansion of the
    // kinds.
    s.React = [](TFrameState &S, const QString &Changed) {
        TControlState &grid = S[GridName];
        if (Changed == QLatin1String("InsertLine"))
            InsertRow(grid, CurrentDataRow(S, grid));
        else if (Changed == QLatin1String("DeleteLine"))
            DeleteRow(grid, CurrentDataRow(S, grid));
        else
            ExpandKinds(grid);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPackets packets;
        const TControlState &grid = S[GridName];
        for (int row = 1; row < grid.RowCount(); ++row) {
            const QByteArray kind = grid.Cell(0, row);
            const bool collected = kind == Collected();
            // Empty rows and rows with any other text in the kind column are passed over without a
            // message.
            if (!collected && kind != PaidBack())
                continue;
            // The sign decides between the command and its cancellation, read at four decimals whatever
            // separator was typed ("-0,4" is a cancellation of 0.4 in every locale).
            QByteArray amount = TBuildContext::D(grid.Cell(1, row));
            const bool cancel = TextToAmount(amount) < 0;
            // The parameter now carries the sign, so it leaves the amount: a collected deposit of
            // "-5" goes out with parameter 7 and amount 5, a paid-back one with 11 and 5.
            if (cancel)
                amount.remove(amount.indexOf('-'), 1);
            TPacketWriter w(C);
            w.Param(collected ? (cancel ? 7 : 6) : (cancel ? 11 : 10)).Command("$d").RawNum(amount);
            const QByteArray number = grid.Cell(2, row), quantity = grid.Cell(3, row);
            // A quantity needs the number line before it, even an empty one.
            if (!number.isEmpty() || !quantity.isEmpty())
                w.Text(number);
            if (!quantity.isEmpty())
                w.Text(quantity);
            packets.push_back(w.Packet());
        }
        // The list is empty when no row has a known kind.
        return packets;
    };
    return s;
}();

TDepositsFrame::TDepositsFrame(QWidget *Parent) : TSpecSendFrame(TDepositsFrameSpec, Parent)
{
    if (auto *grid = qobject_cast<TStringGrid *>(Control(GridName)))
        AutoSizeGridColumns(grid);
}

// Does the button's work itself when the grid exists: it puts the current row into the state, runs
// React on it and writes the state back. Without a grid the base class handles the click.
void TDepositsFrame::ButtonClicked(const QString &Name)
{
    auto *grid = qobject_cast<TStringGrid *>(Control(GridName));
    if (!grid) {
        TSpecSendFrame::ButtonClicked(Name);
        return;
    }
    TFrameState s = State();
    s.Ints[RowField] = grid->currentRow();
    Spec().React(s, Name);
    SetState(s);
    // The focus returns to the grid only when the frame sits inside another window, not when it is
    // the window itself.
    if (window() != this)
        grid->setFocus();
}
