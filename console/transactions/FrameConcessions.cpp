/*
 * Programs and reads the concession grid, and supplies helpers that the concession group frames
 * also use. For sending, Build hands the grid state to ConcessionPackets, which splits it into
 * packets. For reading, ExecuteRead fetches the indexes, then asks for each entry and fills a copy
 * of the state, which it puts back at the end. The parsers rely on the place ExtractToken keeps in
 * the answer, so their calls must follow the field order. The check column holds one of two bytes,
 * which the delegate paints and a mouse press toggles.
 */
#include "FrameConcessions.h"

#include "Common.Conversions.h"
#include "Communication.Config.Utils.h"
#include "ConsoleControls.h"
#include "DQX210.h"
#include "FiscalPrinter.ErrorList.h"
#include "FrameConcessionGroups.h"
#include "MessageBoxes.h"
#include "PaymentGridDelegate.h"
#include "SeqUtils.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

using namespace console;

QString rstrConcessionsSaveFailed = QStringLiteral("Zapis danych ulg nie powiódł się...");
QString rstrConcessionsLoadFailed = QStringLiteral("Odczyt danych ulg nie powiódł się...");

namespace {

constexpr int CheckColumn = 3;
constexpr int EntriesPerPacket = 20;

} // namespace

const FrameSpec TConcessionsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionsFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Programowanie i odczyt ulg");
    s.Flags = 2;
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {
        Grid("Concessions", 5, 201, 0, 1, {"Indeks", "Grupa", "Wartość", "Kwotowa", "Nazwa"}),
        Button("Clear", "Wyczyść", "Wyczyść tabelę ulg"),
        Button("Load", "Odczytaj z pliku...", "Odczytaj dane ulg z pliku..."),
        Button("Save", "Zapisz do pliku...", "Zapisz dane ulg do pliku..."),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        TControlState &grid = S["Concessions"];
        // An empty name means that no single control changed; the data rows then get the "no"
        // byte, one of the two values the delegate recognises.
        if (Changed.isEmpty())
            for (int row = 1; row < grid.RowCount(); ++row)
                grid.SetCell(CheckColumn, row, ConcessionNo);
        if (Changed == QLatin1String("Clear"))
            ClearGridRows(grid);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) { return ConcessionPackets(S, C); };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"110#s"}; };
    return s;
}();

void ClearGridRows(TControlState &Grid)
{
    // Starts below the header and replaces each row with a full set of empty cells, so the check
    // cells lose their byte too.
    for (int row = 1; row < Grid.RowCount(); ++row)
        Grid.Cells[row] = QByteArrayList(Grid.ColCount());
}

TPackets ConcessionPackets(const TFrameState &S, const TBuildContext &C)
{
    const TControlState &grid = S["Concessions"];
    TPackets packets;
    QByteArray packet = "1@R";
    int count = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cell(0, row).isEmpty())
            continue;
        // The count is raised before the test, so the 21st entry closes the full packet and
        // becomes the first of the next: 45 entries give packets of 20, 20 and 5.
        if (++count > EntriesPerPacket) {
            packets.append(packet);
            packet = "1@R";
            count = 1;
        }
        // A fresh writer without a command builds just this entry, which is then appended to the
        // packet under way.
        TPacketWriter w(C);
        w.RawNum(grid.Cell(0, row)).RawNum(grid.Cell(1, row));
        w.Raw(TBuildContext::D(grid.Cell(2, row)));
        if (grid.Cell(CheckColumn, row) == ConcessionYes)
            w.Raw("$");
        w.Raw("/").Text(grid.Cell(4, row));
        packet += w.Packet();
    }
    // Runs even when no row is filled, so the result always has at least one packet, for an empty
    // grid a bare "1@R".
    packets.append(packet);
    return packets;
}

int DeviceRecordCount(const QByteArray &Token, bool &Limited, qlonglong *Announced)
{
    bool ok = false;
    const qlonglong n = Token.trimmed().toLongLong(&ok);
    // Stored before the range checks, so the caller sees the device's own number: "-3" announces
    // -3 but returns 0.
    if (Announced)
        *Announced = ok ? n : 0;
    if (!ok || n < 0)
        return 0;
    // Limited is only ever set to true here, so the caller must start it at false.
    if (n > kMaxDeviceRecords) {
        Limited = true;
        return kMaxDeviceRecords;
    }
    return int(n);
}

QByteArray ReadLimitLine()
{
    return ToBytes(FormatMessage(rstrReadLimitReached, {QString::number(kMaxDeviceRecords)}));
}

QList<int> ParseConcessionIndexes(const QByteArray &Answer, bool &Limited)
{
    ExtractToken(Answer, "110#X");
    const int n = DeviceRecordCount(ExtractToken(";"), Limited);
    QList<int> indexes;
    for (int i = 0; i < n; ++i) {
        const QByteArray token = ExtractToken("/");
        bool ok = false;
        const int index = token.trimmed().toInt(&ok);
        // One bad index, such as "12a", rejects the whole list. ExecuteRead relies on this
        // happening before it clears the grid.
        if (!ok)
            throw EConvertError(FormatMessage(rstrInvalidInteger, {FromBytes(token)}));
        indexes.append(index);
    }
    return indexes;
}

void ParseConcessionEntry(const QByteArray &Answer, TControlState &Grid, int Row)
{
    ExtractToken(Answer, "112#X");
    const QByteArray index = ExtractToken("/");
    const QByteArray group = ExtractToken("/");
    QByteArray value = ExtractToken("/");
    // These two fields have no grid column, but they must be consumed or the name would start with
    // them.
    ExtractToken("/");
    ExtractToken("/");
    const QByteArray name = ExtractToken("\r");
    // The "$" moves from the value into the check cell: "50$" is stored as "50" with the "yes"
    // byte, and ConcessionPackets puts it back when sending.
    const bool amount = value.endsWith('$');
    if (amount)
        value.chop(1);
    Grid.SetCell(0, Row, index);
    Grid.SetCell(1, Row, group);
    Grid.SetCell(2, Row, value);
    Grid.SetCell(CheckColumn, Row, amount ? ConcessionYes : ConcessionNo);
    Grid.SetCell(4, Row, name);
}

// ---- the check cells ----

void TConcessionCheckDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                     const QModelIndex &Index) const
{
    const QByteArray text = ToBytes(Index.data().toString());
    if (Index.column() != FColumn || (text != ConcessionNo && text != ConcessionYes)) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    // The background as any cell; the box only in a row that has an index.
    QStyleOptionViewItem plain = Option;
    initStyleOption(&plain, Index);
    // initStyleOption has filled in the cell's text; without clearing it, the marker byte would be
    // drawn as a character under the box.
    plain.text.clear();
    QStyle *style = Option.widget ? Option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, Painter, Option.widget);
    if (Index.siblingAtColumn(0).data().toString().isEmpty())
        return;
    PaintCheckBox(Painter, Option, text == ConcessionYes);
}

QWidget *TConcessionCheckDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                                const QModelIndex &Index) const
{
    // The check cell is toggled by a click, never typed into.
    if (Index.column() == FColumn)
        return nullptr;
    return QStyledItemDelegate::createEditor(Parent, Option, Index);
}

// ---- the frame ----

TConcessionsFrame::TConcessionsFrame(QWidget *Parent) : TSpecSendOrReadFrame(TConcessionsFrameSpec, Parent)
{
    auto *grid = qobject_cast<TStringGrid *>(Control(QStringLiteral("Concessions")));
    // The view does not take ownership of a delegate, so the grid is made its parent and deletes
    // it.
    grid->setItemDelegate(new TConcessionCheckDelegate(CheckColumn, grid));
    connect(grid, &QTableWidget::cellPressed, this, [this](int Row, int Col) {
        if (Col != CheckColumn || Row < 1)
            return;
        TFrameState s = State();
        TControlState &g = s["Concessions"];
        // Anything but "yes" turns into "yes", so an emptied cell is ticked by the first press.
        g.SetCell(Col, Row, g.Cell(Col, Row) == ConcessionYes ? ConcessionNo : ConcessionYes);
        SetState(s);
    });
}

void TConcessionsFrame::ExecuteRead()
{
    Run([this] {
        TQX210 &link = *CommunicationObject;
        // Without status checking, leftover input is dropped first so that it is not read as the
        // answer to the request. A recording skips this.
        if (!link.StatusCheck && !Capturing())
            link.ClearInput();
        // Phase 1: the indexes; a bad one leaves the grid as it was.
        TPackets request;
        BuildRequestPackets(request);
        QByteArray answer;
        SendPacket(request.front());
        if (Capturing())
            return; // a recording takes the request only: no answer comes
        ReadAnswer(answer);
        bool limited = false;
        const QList<int> indexes = ParseConcessionIndexes(answer, limited);
        // Phase 2: one entry per index, row after row from the first data row.
        TFrameState s = State();
        // The grid is cleared in a local copy, and only after the index list has been parsed; the
        // visible grid changes at SetState.
        TControlState &grid = s["Concessions"];
        ClearGridRows(grid);
        int row = 1;
        try {
            for (const int index : indexes) {
                SendPacket("112;" + QByteArray::number(index) + "#s");
                ReadAnswer(answer);
                ParseConcessionEntry(answer, grid, row);
                // Stops at the last row, 200 in a grid of 201 rows; further entries overwrite it.
                row = std::min(row + 1, grid.RowCount() - 1);
            }
        } catch (...) {
            // A failure part way still shows the entries read so far, then the exception goes on
            // to Run.
            SetState(s);
            throw;
        }
        SetState(s);
        if (limited)
            ShowPlainMessage(FromBytes(ReadLimitLine()));
    });
}

void TConcessionsFrame::ButtonClicked(const QString &Name)
{
    TGridFile file;
    file.DefaultExt = QStringLiteral("ulgi");
    file.Filter = QStringLiteral("Pliki danych ulg (*.ulgi);;Wszystkie pliki (*.*)");
    // Clear is not a file button, so it falls through to the base class.
    if (!ConcessionGridFileClick(Name, qobject_cast<TStringGrid *>(Control(QStringLiteral("Concessions"))),
                                 file, QStringLiteral("Do jakiego pliku zapisać dane ulg?"),
                                 QStringLiteral("Z jakiego pliku odczytać dane ulg?"),
                                 rstrConcessionsSaveFailed, rstrConcessionsLoadFailed))
        TSpecSendOrReadFrame::ButtonClicked(Name);
}
