/*
 * Describes the goods database frames as data: each FrameSpec holds a form and lambdas that turn
 * the form's state into packets and, for the reading frames, answers back into state. The
 * record-by-record reads keep their place in the state's Ints: the request phase tells the opening
 * request from the following ones, and Parse sets ReadStateField to end the loop. Within one Parse
 * the first ExtractToken takes the answer and the later ones go on where it stopped, so their
 * order is the order of the answer's fields. The frame classes at the end add what a spec cannot
 * express: the read loop, the grid's file buttons and the column sizing.
 */
#include "FrameGoodsDatabase.h"

#include "ConsoleControls.h"
#include "FiscalPrinter.ErrorList.h"
#include "SeqUtils.h"
#include "Translation.h"

#include <QEvent>

using namespace console;
using namespace Qt::StringLiterals;

QString rstrGoodsFileFilter = u"Pliki bazy danych towarów (*.plu);;Wszystkie pliki (*.*)"_s;
QString rstrLoadGoodsTitle = u"Z jakiego pliku odczytać bazę danych towarów?"_s;
QString rstrSaveGoodsTitle = u"Do jakiego pliku zapisać bazę danych towarów?"_s;
QString rstrLoadGoodsFailed = u"Odczyt bazy danych towarów nie powiódł się..."_s;
QString rstrSaveGoodsFailed = u"Zapis bazy danych towarów nie powiódł się..."_s;
QString rstrPLUCapacity = u"Pojemnosc bazy PLU: %s"_s;
QString rstrPLUCount = u"Ilosc zaprogramowanych PLU: %s"_s;
QString rstrPLUPrecision = u"Precyzja: %s"_s;
QString rstrDatabaseLine = u"Nazwa: \"%s\", Stawka: %s"_s;

namespace {

// One name for the spec's form, its lambdas and the frame's Control lookups, which must all reach
// the same grid.
const QString GoodsGrid = u"PLUGrid"_s;

// The last item row holding any text; the first item row when none does.
int LastGoodsRow(const TControlState &Grid)
{
    // The count starts at 1 because row 0 holds the titles. With text in rows 1 and 5 only, the
    // result is 5, so a caller that runs up to it also meets the blank rows 2 to 4.
    int last = 1;
    for (int row = 1; row < Grid.RowCount(); ++row)
        for (const QByteArray &cell : Grid.Cells[row])
            if (!cell.isEmpty())
                last = row;
    return last;
}

// Empties the cells but keeps the rows, so the grid's size stays as the spec set it.
void ClearItemRows(TControlState &Grid, int FirstRow)
{
    for (int row = FirstRow; row < Grid.RowCount(); ++row)
        for (QByteArray &cell : Grid.Cells[row])
            cell.clear();
}

FrameSpec RangeSendFrame(const char *Class, const QString &Title, const QByteArray &Command,
                         const QString &From, const QString &To)
{
    FrameSpec s;
    s.FrameClass = Class;
    s.Base = TFrameBase::Send;
    s.Title = Title;
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {Edit(u"PLUFrom"_s, u"Od kodu"_s, From), InColumn(Edit(u"PLUTo"_s, u"Do kodu"_s, To), 1)};
    // Command is captured by value: the lambda is stored in the spec and runs long after the
    // reference parameter has ended.
    s.Build = [Command](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Command(Command).RawNum(S.Text("PLUFrom")).RawNum(S.Text("PLUTo")).Packet()};
    };
    return s;
}

// The texts are translated at the call, when a file button is pressed, not when the strings above
// are initialized.
TBasicFrame::TGridFile GoodsFile(bool Save)
{
    TBasicFrame::TGridFile file;
    file.DefaultExt = u"plu"_s;
    file.Filter = TranslateText(rstrGoodsFileFilter);
    file.Title = TranslateText(Save ? rstrSaveGoodsTitle : rstrLoadGoodsTitle);
    file.ErrorText = TranslateText(Save ? rstrSaveGoodsFailed : rstrLoadGoodsFailed);
    // The grid's 511 item rows are what the send programs: a longer file does not grow it.
    file.FixedRows = true;
    return file;
}

} // namespace

const FrameSpec TPLUDBFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPLUDBFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = u"Baza danych towarów"_s;
    s.Flags = 1;
    s.Stretch = GoodsGrid;
    // One column: the grid takes the page's whole width (beside an almost empty second column it showed
    // its price column only by scrolling on a small screen).
    s.Form = {
        Edit(u"PLUFrom"_s, u"Odczyt od"_s, u"0"_s),
        Edit(u"PLUTo"_s, u"Odczyt do"_s, u"100"_s),
        Grid(GoodsGrid, 6, PLUGridItemRows + 1, 0, 1,
             {u"Kod"_s, u"Nazwa"_s, u"Nazwa2"_s, u"Nazwa3"_s, u"PTU"_s, u"Cena"_s}),
        Button(u"Clear"_s, u"Wyczyść"_s),
        Beside(Button(u"Load"_s, u"Odczytaj..."_s, u"Odczytaj linie paragonu z pliku..."_s)),
        Beside(Button(u"Save"_s, u"Zapisz..."_s, u"Zapisz linie paragonu do pliku..."_s)),
    };
    // TargetRow is the grid row the next received item goes to; it starts at 1, below the titles.
    s.Ints = {{RequestPhaseField, 1}, {ReadStateField, rsContinue}, {u"TargetRow"_s, 1}};
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed == "Clear")
            ClearItemRows(S[GoodsGrid], 1);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const TControlState &grid = S[GoodsGrid];
        TPackets packets;
        // An empty grid still sends its first item row.
        const int last = LastGoodsRow(grid);
        // The fields follow the grid's columns: code, three names, rate, price. Parse fills the
        // same columns in the same order, so the two must be changed together.
        for (int row = 1; row <= last; ++row)
            packets.push_back(TPacketWriter(C)
                                  .Command("$kP")
                                  .RawNum(grid.Cell(0, row))
                                  .RawText(grid.Cell(1, row))
                                  .RawText(grid.Cell(2, row))
                                  .RawText(grid.Cell(3, row))
                                  .RawNum(grid.Cell(4, row))
                                  .Num(grid.Cell(5, row)));
        return packets;
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &C) {
        if (S.Ints.value(RequestPhaseField) != 1)
            return TPackets{"1$kG"};
        // The old items go with the opening request, not with the first answer, so none of them is
        // left over when fewer items, or none, come back.
        ClearItemRows(S[GoodsGrid], 1);
        S.Ints[u"TargetRow"_s] = 1;
        return TPackets{
            TPacketWriter(C).Command("0$kG").RawNum(S.Text("PLUFrom")).RawNum(S.Text("PLUTo")).Packet()};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(Answer, "$kP");
        QByteArrayList fields;
        // The terminators differ by field: the code ends at "/", the three names at CR, the rate
        // and the price at "/" again. "7/Chleb\r\r\rA/2.50/" gives 7, Chleb, two empty names, A
        // and 2.50.
        for (const char *end : {"/", "\r", "\r", "\r", "/", "/"})
            fields.append(ExtractToken(end));
        // The two trailing fields carry nothing the console shows.
        ExtractToken("/");
        ExtractToken("/");
        // A reference, so the increment below is kept in the state for the next answer.
        int &row = S.Ints[u"TargetRow"_s];
        TControlState &grid = S[GoodsGrid];
        // An item past the last row is dropped, but the row still counts on and the read continues
        // until the device ends it.
        if (row < grid.RowCount())
            for (int col = 0; col < 6; ++col)
                grid.SetCell(col, row, fields[col]);
        ++row;
        // A record with a blank first name ends the loop.
        S.Ints[ReadStateField] = fields[1].trimmed().isEmpty() ? rsEnd : rsContinue;
    };
    return s;
}();

const FrameSpec TPLUDBParametersFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPLUDBParametersFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Odczyt parametrów bazy towarowej"_s;
    s.Flags = 1;
    s.Form = {Memo(u"Info"_s, {})};
    s.Stretch = u"Info"_s;
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Emptied before the request, since Parse appends and a second read would otherwise stand
        // below the first.
        S["Info"].Lines.clear();
        return TPackets{"$kI"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(Answer, "$kI");
        QList<QByteArray> &lines = S["Info"].Lines;
        // The order of the formats is the order of the values in the answer, since each pass takes
        // the next one: "1000/25/2/" gives a capacity of 1000, a count of 25 and a precision of 2.
        for (const QString *format : {&rstrPLUCapacity, &rstrPLUCount, &rstrPLUPrecision})
            lines.append(ToBytes(FormatMessage(TranslateText(*format), {FromBytes(ExtractToken("/"))})));
    };
    return s;
}();

// Unlike the report below, which offers 0 to 100, the deletion starts with both range fields
// empty.
const FrameSpec TPLUDeleteFrameSpec =
    RangeSendFrame("TPLUDeleteFrame", u"Usuwanie towarów"_s, "$kD", QString(), QString());
const FrameSpec TPLUDBReportFrameSpec =
    RangeSendFrame("TPLUDBReportFrame", u"Drukowanie raportu bazy towarowej"_s, "$kR", u"0"_s, u"100"_s);

const FrameSpec TDatabaseReadFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDatabaseReadFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Odczyt bazy towarowej z kasy wirtualnej"_s;
    s.Form = {Memo(u"Data"_s, {})};
    s.Stretch = u"Data"_s;
    s.Ints = {{RequestPhaseField, 1}, {ReadStateField, rsContinue}};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // "1?db" opens the read and empties the memo; the later phases ask for the next record
        // with "2?db".
        if (S.Ints.value(RequestPhaseField) != 1)
            return TPackets{"2?db"};
        S["Data"].Lines.clear();
        return TPackets{"1?db"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(Answer, "\x1bP");
        bool ok = false;
        int number = ExtractToken("$db").trimmed().toInt(&ok);
        if (!ok)
            number = -1;
        // Only the number 1 announces a record. Another number, or text that is none (taken as
        // -1), ends the loop before a line is appended.
        if (number != 1) {
            S.Ints[ReadStateField] = rsEnd;
            return;
        }
        const QByteArray name = ExtractToken("\r");
        const QByteArray rate = ExtractToken("/");
        S["Data"].Lines.append(
            ToBytes(FormatMessage(TranslateText(rstrDatabaseLine), {FromBytes(name), FromBytes(rate)})));
        S.Ints[ReadStateField] = rsContinue;
    };
    return s;
}();

const FrameSpec TDatabaseClearFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDatabaseClearFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Kasowanie bazy towarowej w kasie wirtualnej"_s;
    s.Flags = 1;
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"1@db"}; };
    return s;
}();

const FrameSpec TDatabaseCheckFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDatabaseCheckFrame";
    s.Base = TFrameBase::Send;
    s.Title = u"Kontrola bazy towarowej"_s;
    s.SendCaption = u"Sprawdź"_s;
    s.Stretch = u"Grid"_s;
    s.Form = {
        Combo(u"Mode"_s, {},
              {u"Standardowa kontrola bazy towarowej"_s, u"Drukowanie wyłącznie towarów zablokowanych"_s}),
        Grid(u"Grid"_s, 2, 48, 0, 1, {u"Nazwa towaru"_s, u"PTU"_s}),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // An opening packet chosen by the mode, one "1#b" for each named row, then the closing
        // "2#b". With no mode selected the standard check is opened.
        TPackets packets{S.Index("Mode") == 1 ? QByteArray("4#b") : QByteArray("0#b")};
        const TControlState &grid = S["Grid"];
        // Rows without a name are skipped, so gaps in the list do no harm; the 48 grid rows
        // include the titles, which leaves 47 goods.
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.Cell(0, row).isEmpty())
                packets.push_back(
                    TPacketWriter(C).Command("1#b").Text(grid.Cell(0, row)).RawNum(grid.Cell(1, row)));
        TPacketWriter last(C);
        last.Command("2#b");
        // The closing packet is sent in either case; only its two names depend on the context.
        if (C.HasOptionalNames())
            last.Text(C.CashDeskName).Text(C.CashierName);
        packets.push_back(last);
        return packets;
    };
    return s;
}();

TPLUDBFrame::TPLUDBFrame(QWidget *Parent) : TSpecSendOrReadFrame(TPLUDBFrameSpec, Parent)
{
    // The filter watches the viewport, not the grid: the viewport also changes its width when a
    // scroll bar appears or goes.
    if (auto *grid = qobject_cast<TStringGrid *>(Control(GoodsGrid)))
        grid->viewport()->installEventFilter(this);
}

// Repeats the spec's BuildRequest and Parse item by item, where a plain read would stop after one
// answer.
void TPLUDBFrame::Execute()
{
    Run([this] { RunRecordLoopOnFrame(*this, *this, kMaxDeviceRecords, Capturing()); });
}

void TPLUDBFrame::ButtonClicked(const QString &Name)
{
    // False means that the button is not one of the file buttons; it then goes to the base class,
    // as "Clear" does.
    if (!RunGridFileButton(qobject_cast<TStringGrid *>(Control(GoodsGrid)), Name,
                           [](bool Save) { return GoodsFile(Save); }))
        TSpecSendOrReadFrame::ButtonClicked(Name);
}

bool TPLUDBFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    FitGridColumnsOnResize(qobject_cast<TStringGrid *>(Control(GoodsGrid)), Watched, Event);
    // The sizing only looks at the event; the base class decides whether it is consumed.
    return TSpecSendOrReadFrame::eventFilter(Watched, Event);
}

TDatabaseReadFrame::TDatabaseReadFrame(QWidget *Parent)
    : TRecordLoopFrame(TDatabaseReadFrameSpec, kMaxDeviceRecords, Parent)
{
}
