/*
 * Builds one sale-line packet per grid row and keeps a running line number between sends. React in
 * the spec lays out the columns for the chosen protocol variant; BuildLines turns the rows into
 * packets and changes the state as it goes, raising the line number and, if asked, emptying the
 * grid. The widget class adds what needs real controls: fitted column widths and line-grid files.
 * It works on a local state taken with State(), which must be handed back with SetState() for a
 * change to reach the controls.
 */
#include "FramePharmacyReceiptLines.h"

#include "ConsoleControls.h"
#include "FramePharmacy.Shared.h"
#include "SeqUtils.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>

using namespace console;

QString rstrPharmacyLinesFilter =
    QStringLiteral("Pliki linii paragonów aptecznych (*.lpa);;Wszystkie pliki (*.*)");
QString rstrPharmacyLinesSaveTitle = QStringLiteral("Do jakiego pliku zapisać linie paragonu?");
QString rstrPharmacyLinesOpenTitle = QStringLiteral("Z jakiego pliku odczytać linie paragonu?");
QString rstrPharmacyLinesSaveError = QStringLiteral("Zapis linii paragonu nie powiódł się...");
QString rstrPharmacyLinesOpenError = QStringLiteral("Odczyt linii paragonu nie powiódł się...");

namespace {

const QString LinesGrid = QStringLiteral("Lines");
const QString FieldLineNumber = QStringLiteral("FLineNumber");

// The values are grid column indices and also positions in VariantHeaders, so a new column needs
// the same place in both. The two columns that only the second variant shows stand last, which
// lets ProtocolChange hide them by the header count alone.
enum TColumn {
    ColName,
    ColQuantity,
    ColPTU,
    ColPrice,
    ColGross,
    ColPrescription,
    ColFee,
    ColCode,
    ColDescription
};

const QStringList VariantHeaders[2] = {
    {"Nazwa towaru", "Ilość", "PTU", "Cena", "Brutto", "Recepta", "Opłata"},
    {"Nazwa towaru", "Ilość", "PTU", "Cena", "Brutto", "Recepta", "Opłata", "Kod", "Opis tow."},
};

// Headers of the chosen variant, its columns shown and the others hidden; from the box also the
// prescription and fee columns emptied, since their meaning differs between the variants.
void ProtocolChange(TFrameState &S, bool FromBox)
{
    const int variant = S.Index("Protocol");
    // The index selects a row of VariantHeaders, so a box with no choice leaves the grid as it is.
    if (variant < 0 || variant > 1)
        return;
    TControlState &grid = S[LinesGrid];
    const QStringList &headers = VariantHeaders[variant];
    grid.Items.clear();
    // Items carries one width per column as text, which FitColumns parses back. With the first
    // variant's 7 headers, columns 0 to 6 start at 10 and columns 7 to 9 get -1; with 9 headers
    // only column 9 is hidden.
    for (int col = 0; col < grid.ColCount(); ++col) {
        grid.SetCell(col, 0, col < headers.size() ? ToBytes(headers[col]) : QByteArray());
        grid.Items.append(col < headers.size() ? QStringLiteral("10") : QStringLiteral("-1"));
    }
    if (FromBox)
        for (int row = 1; row < grid.RowCount(); ++row) {
            grid.SetCell(ColPrescription, row, {});
            grid.SetCell(ColFee, row, {});
        }
}

// Each row takes its number from the edit, which the row before has just raised, so the numbers
// run on through the grid and into the next send. Starting at 1 with quantities 2, -1 and 3, the
// packets carry 1, 0 and 3 and the edit ends at 4. A second call therefore does not repeat the
// first.
TPackets BuildLines(TFrameState &S, const TBuildContext &C)
{
    TPackets packets;
    TControlState &grid = S[LinesGrid];
    const bool plover = S.Index("Protocol") == 1;
    // The first row with an empty name ends the list, so rows below a gap are not sent.
    for (int row = 1; row < grid.RowCount() && !grid.Cell(ColName, row).isEmpty(); ++row) {
        const int number = frames::IntegerOf(S.Text("LineNumber"));
        QByteArray quantity = grid.Cell(ColQuantity, row);
        QByteArray line = QByteArray::number(number);
        // "," counts as the decimal separator whatever the locale, as in the sent quantity.
        if (TextToAmount(TBuildContext::D(quantity)) < 0) {
            // A storno line goes out with number 0 and its quantity without the sign. Trimming
            // comes first so that mid(1) drops the minus and not a leading space: " -2,5" becomes
            // "2,5".
            line = "0";
            quantity = quantity.trimmed().mid(1);
        }
        // The first variant has neither field, so whatever these hidden cells still hold from the
        // other variant is left out.
        const QByteArray code = plover ? grid.Cell(ColCode, row) : QByteArray();
        const QByteArray description = plover ? grid.Cell(ColDescription, row) : QByteArray();
        TPacketWriter w(C);
        w.Param(line).Command(code.isEmpty() && description.isEmpty() ? "$a" : "^a");
        w.Text(grid.Cell(ColName, row));
        // A description without a code still needs the code's place after the name, so an empty
        // field fills it.
        if (!code.isEmpty())
            w.Text(code);
        else if (!description.isEmpty())
            w.RawText({});
        w.Text(TBuildContext::D(quantity))
            .Text(grid.Cell(ColPrescription, row))
            .RawNum(grid.Cell(ColPTU, row))
            .Num(grid.Cell(ColPrice, row))
            .Num(grid.Cell(ColGross, row))
            .Num(grid.Cell(ColFee, row));
        if (!description.isEmpty())
            w.Text(description);
        packets.append(w.Packet());
        SetPharmacyLineNumber(S, number + 1);
    }
    if (S.Checked("ClearLinesAfterSend"))
        frames::ClearGridCells(grid);
    return packets;
}

// Initialised from the strings above and so has to stay below them: objects of one source file are
// initialised from top to bottom.
const frames::TLineGridFile LinesFile{QStringLiteral("lpa"),      rstrPharmacyLinesFilter,
                                      rstrPharmacyLinesSaveTitle, rstrPharmacyLinesOpenTitle,
                                      rstrPharmacyLinesSaveError, rstrPharmacyLinesOpenError};

} // namespace

namespace console {

void SetPharmacyLineNumber(TFrameState &State, int Number)
{
    // An absent field reads as -1, the value the spec also starts with, so the constructor's 1
    // passes this test and reaches the edit.
    if (State.Ints.value(FieldLineNumber, -1) == Number)
        return;
    State.Ints[FieldLineNumber] = Number;
    State["LineNumber"].Text = QByteArray::number(Number);
}

} // namespace console

const FrameSpec TPharmacyReceiptLinesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPharmacyReceiptLinesFrame";
    s.Title = QStringLiteral("Pozycje paragonu aptecznego");
    s.Flags = 0;
    s.Form = {
        Combo("Protocol", "Wersja protokołu", {"Apteczna", "2005 A (Plover)"}, 0),
        Edit("LineNumber", "Nr linii", "1"),
        Label("LinesLabel", "Linie paragonu"),
        Grid(LinesGrid, 10, 300, 0, 1),
        CheckBox("ClearLinesAfterSend", "Skasuj linie po wyslaniu"),
        Button("Clear", "Wyczyść"),
        Button("Load", "Odczytaj...", "Odczytaj linie paragonu z pliku..."),
        Button("Save", "Zapisz...", "Zapisz linie paragonu do pliku..."),
    };
    s.Ints = {{FieldLineNumber, -1}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty() || Changed == QLatin1String("Protocol"))
            ProtocolChange(S, !Changed.isEmpty());
        else if (Changed == QLatin1String("Clear"))
            frames::ClearGridCells(S[LinesGrid]);
    };
    s.Build = BuildLines;
    return s;
}();

TPharmacyReceiptLinesFrame::TPharmacyReceiptLinesFrame(QWidget *Parent)
    : TSpecSendFrame(TPharmacyReceiptLinesFrameSpec, Parent)
{
    // After the frame's own reaction to the box (connected first): the new columns get their widths.
    if (auto *protocol = qobject_cast<QComboBox *>(Control(QStringLiteral("Protocol"))))
        connect(protocol, &QComboBox::currentIndexChanged, this, [this] { FitColumns(); });
    if (auto *grid = qobject_cast<TStringGrid *>(Control(LinesGrid)))
        grid->viewport()->installEventFilter(this);
    SetLineNumber(1);
    FitColumns();
}

void TPharmacyReceiptLinesFrame::SetLineNumber(int Number)
{
    TFrameState s = State();
    SetPharmacyLineNumber(s, Number);
    SetState(s);
}

void TPharmacyReceiptLinesFrame::FitColumns()
{
    auto *grid = qobject_cast<TStringGrid *>(Control(LinesGrid));
    if (!grid)
        return;
    TFrameState s = State();
    TControlState &lines = s[LinesGrid];
    QList<int> widths;
    for (const QString &w : lines.Items)
        widths.append(w.toInt());
    QList<int> fitted = FitGridColumns(lines, widths, grid->fontMetrics(), grid->viewport()->width());
    // A grid narrower than its columns keeps the name column as wide as its header rather than hiding it.
    if (!fitted.isEmpty())
        fitted[0] =
            qMax(fitted[0], grid->fontMetrics().horizontalAdvance(
                                QLatin1Char(' ') + FromBytes(lines.Cell(ColName, 0)) + QLatin1Char(' ')));
    lines.Items.clear();
    for (int w : fitted)
        lines.Items.append(QString::number(w));
    SetState(s);
}

void TPharmacyReceiptLinesFrame::ButtonClicked(const QString &Name)
{
    if (Name == QLatin1String("Save")) {
        frames::SaveLineGridFile(State()[LinesGrid], LinesFile);
    } else if (Name == QLatin1String("Load")) {
        // The file is read into a local state, so a failed load leaves the controls untouched. A
        // successful one brings texts of other lengths, hence the new fit.
        TFrameState s = State();
        if (frames::LoadLineGridFile(s[LinesGrid], LinesFile)) {
            SetState(s);
            FitColumns();
        }
    } else {
        TSpecSendFrame::ButtonClicked(Name);
    }
}

bool TPharmacyReceiptLinesFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Resize) {
        // The reaction comes first because it puts the widths back to 10 and -1, and FitColumns
        // then starts from those instead of its own last result. The empty name keeps the
        // prescription and fee cells, which a change of the box would empty.
        React(QString());
        FitColumns();
    }
    return TSpecSendFrame::eventFilter(Watched, Event);
}
