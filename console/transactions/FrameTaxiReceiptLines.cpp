/*
 * Edits the service lines of a taxi receipt and sends each as its own "xl" packet. The state holds
 * three parallel tables by row: the grid's cells, the open flags and the line kinds. The functions
 * in the console namespace change a TFrameState without touching widgets. The widget class copies
 * the state, lets them work on it, writes it back with SetState and then calls ShowOpenCells,
 * because the flags become visible only there.
 */
#include "FrameTaxiReceiptLines.h"

#include "ConsoleControls.h"
#include "FramePharmacy.Shared.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace console;

QString rstrTaxiLinesFilter = QStringLiteral("Pliki linii paragonów taxi (*.tpr);;Wszystkie pliki (*.*)");
QString rstrTaxiLinesSaveTitle = QStringLiteral("Do jakiego pliku zapisać linie paragonu taxi?");
QString rstrTaxiLinesOpenTitle = QStringLiteral("Z jakiego pliku odczytać linie paragonu taxi?");
QString rstrTaxiLinesSaveError = QStringLiteral("Zapis linii paragonu taxi nie powiódł się...");
QString rstrTaxiLinesOpenError = QStringLiteral("Odczyt linii paragonu taxi nie powiódł się...");

namespace {

const QString LinesGrid = QStringLiteral("Lines");
const QString OpenField = QStringLiteral("Open");
const QString KindsField = QStringLiteral("Kinds");
// The index of an item is the kind stored for a row, so the order of this list matters to
// TaxiLineKind, the packets and the drop-down.
const QStringList LineTypeItems{QString(), QStringLiteral("CENA UMOWNA")};
// ColCount is also the length of each open-flag string, such as "000".
enum { ColKind, ColPTU, ColPrice, ColCount };

// Cells outside the table are ignored, so callers may pass the row after the last one without
// checking.
void SetOpen(TFrameState &S, int Col, int Row, bool Open)
{
    QList<QByteArray> &open = S.Lists[OpenField];
    if (Row >= 0 && Row < open.size() && Col >= 0 && Col < open[Row].size())
        open[Row][Col] = Open ? '1' : '0';
}

void SetKind(TFrameState &S, int Row, int Kind)
{
    QList<QByteArray> &kinds = S.Lists[KindsField];
    if (Row >= 0 && Row < kinds.size())
        kinds[Row] = QByteArray::number(Kind);
}

// Looks at every row instead of stopping at a gap: with rows 1 and 3 filled it returns 3. It
// returns 0 when column 0 is empty in all lines, so the row after it is then row 1.
int LastFilledRow(const TControlState &Grid)
{
    int last = 0;
    for (int row = 1; row < Grid.RowCount(); ++row)
        if (!Grid.Cell(ColKind, row).isEmpty())
            last = row;
    return last;
}

// One packet per line, stopping at the first row whose column 0 is empty; lines below such a gap
// are not sent. An empty grid gives no packets.
TPackets BuildLines(TFrameState &S, const TBuildContext &C)
{
    TPackets packets;
    const TControlState &grid = S[LinesGrid];
    for (int row = 1; row < grid.RowCount() && !grid.Cell(ColKind, row).isEmpty(); ++row)
        packets.append(TPacketWriter(C)
                           .Param(TaxiLineKind(S, row) - 1)
                           .Command("xl")
                           .RawNum(grid.Cell(ColPTU, row))
                           .Num(grid.Cell(ColPrice, row))
                           .Packet());
    // Clearing has to wait until the loop is done, since the packets are built from these same
    // cells.
    if (S.Checked("ClearLinesAfterSend"))
        ClearTaxiLines(S);
    return packets;
}

const frames::TLineGridFile LinesFile{QStringLiteral("tpr"),  rstrTaxiLinesFilter,    rstrTaxiLinesSaveTitle,
                                      rstrTaxiLinesOpenTitle, rstrTaxiLinesSaveError, rstrTaxiLinesOpenError};

} // namespace

namespace console {

// A missing table or a position outside it counts as closed.
bool TaxiCellOpen(const TFrameState &State, int Col, int Row)
{
    const QList<QByteArray> open = State.Lists.value(OpenField);
    return Row >= 0 && Row < open.size() && Col >= 0 && Col < open[Row].size() && open[Row][Col] == '1';
}

// A row without an entry counts as kind 0.
int TaxiLineKind(const TFrameState &State, int Row)
{
    return State.Lists.value(KindsField).value(Row, "0").toInt();
}

// Adds or removes a line. With rows 1 and 2 filled and column 0 of row 3 open, choosing the empty
// item for row 1 moves row 2 into row 1 and leaves column 0 of row 2 open for the next line. The
// header row and unknown kinds are refused.
void ChooseTaxiLineKind(TFrameState &State, int Row, int Kind)
{
    TControlState &grid = State[LinesGrid];
    const int rows = grid.RowCount();
    if (Row < 1 || Row >= rows || Kind < 0 || Kind >= LineTypeItems.size())
        return;
    SetKind(State, Row, Kind);
    grid.SetCell(ColKind, Row, ToBytes(LineTypeItems[Kind]));
    if (Kind == 1) {
        for (int col = 0; col < ColCount; ++col)
            SetOpen(State, col, Row, true);
        // Offers the next line. For row 300 there is no next row, and SetOpen does nothing.
        SetOpen(State, ColKind, Row + 1, true);
        return;
    }
    // The row goes: the later rows move up with their open flags and their kinds, so every remaining
    // line keeps the kind it was given.
    QList<QByteArray> &open = State.Lists[OpenField];
    QList<QByteArray> &kinds = State.Lists[KindsField];
    // The three tables are indexed without checks, so each needs one entry per grid row; the spec
    // creates them all with TaxiLineRows.
    for (int row = Row; row + 1 < rows; ++row) {
        grid.Cells[row] = grid.Cells[row + 1];
        open[row] = open[row + 1];
        kinds[row] = kinds[row + 1];
    }
    grid.Cells[rows - 1] = QByteArrayList(grid.ColCount());
    open[rows - 1] = "000";
    kinds[rows - 1] = "0";
    // The row after the last line stays open for the next one, also when the removed row was that row.
    const int last = LastFilledRow(grid);
    SetOpen(State, ColKind, last + 1, true);
}

// The kinds left behind are not sent, since BuildLines stops at the first empty cell in column 0.
void ClearTaxiLines(TFrameState &State)
{
    frames::ClearGridCells(State[LinesGrid]);
    for (QByteArray &row : State.Lists[OpenField])
        row = "000";
    SetOpen(State, ColKind, 1, true);
}

// Rebuilds the flags and kinds from the cells alone. With lines in rows 1 and 2, both become
// "111", row 3 becomes "100" and the rest "000".
void LoadedTaxiLines(TFrameState &State)
{
    const TControlState &grid = State[LinesGrid];
    // An empty cell finds item 0, because QString treats null and empty strings as equal; a text
    // that is not in the list gives -1.
    for (int row = 1; row < grid.RowCount(); ++row)
        SetKind(State, row, static_cast<int>(LineTypeItems.indexOf(FromBytes(grid.Cell(ColKind, row)))));
    const int last = LastFilledRow(grid);
    QList<QByteArray> &open = State.Lists[OpenField];
    for (int row = 0; row < open.size(); ++row)
        open[row] = row >= 1 && row <= last ? "111" : "000";
    SetOpen(State, ColKind, last + 1, true); // nothing where the last line is the grid's last row
}

} // namespace console

const FrameSpec TTaxiReceiptLinesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTaxiReceiptLinesFrame";
    s.Title = QStringLiteral("Pozycje paragonu taxi");
    s.Flags = 8;
    s.Form = {
        Label("LinesLabel", "Linie paragonu"),
        Grid(LinesGrid, ColCount, TaxiLineRows, 0, 1, {" Rodzaj usługi", " PTU", " Cena"}),
        CheckBox("ClearLinesAfterSend", "Skasuj linie po wyslaniu"),
        Button("Clear", "Wyczyść"),
        Button("Load", "Odczytaj...", "Odczytaj linie paragonu z pliku..."),
        Button("Save", "Zapisz...", "Zapisz linie paragonu do pliku..."),
    };
    // At the start just column 0 of row 1 is open; the header is row 0 and stays closed.
    QList<QByteArray> open(TaxiLineRows, "000");
    open[1] = "100";
    s.Lists = {{OpenField, open}, {KindsField, QList<QByteArray>(TaxiLineRows, "0")}};
    // Load and Save are handled in the frame's ButtonClicked instead.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == QLatin1String("Clear"))
            ClearTaxiLines(S);
    };
    s.Build = BuildLines;
    return s;
}();

// Adds the floating drop-down to the grid that the base class made from the spec, then sets the
// column widths.
TTaxiReceiptLinesFrame::TTaxiReceiptLinesFrame(QWidget *Parent)
    : TSpecSendFrame(TTaxiReceiptLinesFrameSpec, Parent)
{
    auto *grid = qobject_cast<TStringGrid *>(Control(LinesGrid));
    // As a child of the viewport it shares the coordinates of visualRect, so LinesPressed can
    // place it directly over a cell.
    FLineType = new QComboBox(grid->viewport());
    FLineType->setObjectName(QStringLiteral("LineType"));
    FLineType->addItems(LineTypeItems);
    FLineType->setMaxVisibleItems(16);
    FLineType->hide();
    connect(grid, &QTableWidget::cellPressed, this, [this](int Row, int Col) { LinesPressed(Row, Col); });
    connect(FLineType, &QComboBox::activated, this, [this](int Index) { LineTypeChosen(Index); });
    // The drop-down does not move with the cells, so scrolling would leave it over the wrong row.
    for (QScrollBar *bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, FLineType, &QWidget::hide);

    // Column 0 as wide as the drop-down, the others as their header text and 8 pixels.
    TFrameState s = State();
    // For this grid the Items hold the column widths in pixels, as text.
    TControlState &lines = s[LinesGrid];
    lines.Items = {QString::number(FLineType->sizeHint().width())};
    for (int col = 1; col < ColCount; ++col)
        lines.Items.append(
            QString::number(grid->fontMetrics().horizontalAdvance(FromBytes(lines.Cell(col, 0))) + 8));
    SetState(s);
    ShowOpenCells();
}

void TTaxiReceiptLinesFrame::ShowOpenCells()
{
    auto *grid = qobject_cast<TStringGrid *>(Control(LinesGrid));
    const TFrameState s = State();
    // Changing an item's flags or background makes the table emit change signals; blocking them
    // keeps this repainting from looking like user edits.
    const QSignalBlocker blocker(grid);
    const QBrush openBrush = grid->palette().brush(QPalette::Base);
    const QBrush closedBrush = grid->palette().brush(QPalette::Button); // the fixed rows' colour
    for (int row = 1; row < grid->RowCount(); ++row)
        for (int col = 0; col < grid->ColCount(); ++col) {
            QTableWidgetItem *item = grid->item(row, col);
            // QTableWidget has no item for a cell that was never set, yet flags and colour need
            // one.
            if (!item) {
                item = new QTableWidgetItem;
                grid->setItem(row, col, item);
            }
            const bool open = TaxiCellOpen(s, col, row);
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (open)
                flags |= Qt::ItemIsSelectable;
            // Column 0 stays non-editable even when open, so its text comes from the kind
            // drop-down.
            if (open && col != ColKind)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            item->setBackground(open ? openBrush : closedBrush);
        }
    grid->viewport()->update();
}

// The base call may empty the grid through ClearLinesAfterSend, so the cells' flags and colours
// are refreshed after it.
void TTaxiReceiptLinesFrame::BuildPackets(TPackets &Packets)
{
    TSpecSendFrame::BuildPackets(Packets);
    ShowOpenCells();
}

void TTaxiReceiptLinesFrame::ButtonClicked(const QString &Name)
{
    FLineType->hide();
    if (Name == QLatin1String("Save")) {
        frames::SaveLineGridFile(State()[LinesGrid], LinesFile);
        return;
    }
    if (Name == QLatin1String("Load")) {
        // Works on a copy: if loading fails or is given up, the frame's own state is left as it
        // was.
        TFrameState s = State();
        if (!frames::LoadLineGridFile(s[LinesGrid], LinesFile))
            return;
        LoadedTaxiLines(s);
        SetState(s);
    } else {
        TSpecSendFrame::ButtonClicked(Name);
    }
    ShowOpenCells();
}

// Opens the kind drop-down over a pressed cell of column 0, if that cell is open. The remembered
// row is reset first, so a press elsewhere leaves no row for LineTypeChosen to act on.
void TTaxiReceiptLinesFrame::LinesPressed(int Row, int Col)
{
    FLineType->hide();
    FLineTypeRow = -1;
    if (Col != ColKind || Row < 1 || !TaxiCellOpen(State(), Col, Row))
        return;
    auto *grid = qobject_cast<TStringGrid *>(Control(LinesGrid));
    QRect rect = grid->visualRect(grid->model()->index(Row, Col));
    rect.setHeight(rect.height() + 2);
    FLineType->setGeometry(rect);
    {
        const QSignalBlocker blocker(FLineType);
        // A loaded text of unknown kind has -1, which is raised to 0 and shows the empty item.
        FLineType->setCurrentIndex(qBound(0, TaxiLineKind(State(), Row), int(LineTypeItems.size()) - 1));
    }
    FLineTypeRow = Row;
    FLineType->show();
    FLineType->setFocus();
}

// Applies the chosen kind to the remembered row. SetState must come before ShowOpenCells, which
// reads the state afresh.
void TTaxiReceiptLinesFrame::LineTypeChosen(int Index)
{
    if (FLineTypeRow < 1)
        return;
    TFrameState s = State();
    ChooseTaxiLineKind(s, FLineTypeRow, Index);
    SetState(s);
    FLineType->hide();
    FLineTypeRow = -1;
    ShowOpenCells();
}
