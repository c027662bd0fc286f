/*
 * Turns the filled rows of a grid into packets for an open receipt, one packet per row, in the
 * layout of the chosen protocol variant. A table of variants supplies the headers, the command
 * identifiers, the deposit handling and the function that writes a sale line. React keeps the
 * headers and the line number in step with the controls; Build walks the rows, and LinePacket
 * decides between deposit and sale. The running number lives in an own field and in an edit, and
 * SetStateLineNumber writes both together. The frame class adds column fitting and file access.
 */
#include "FrameReceiptLines.h"

#include "Common.Conversions.h"
#include "CommonDialogs.h"
#include "ConsoleControls.h"
#include "SeqUtils.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>

using namespace console;

QString rstrReceiptLinesHeaderName = QStringLiteral("Nazwa towaru");
QString rstrReceiptLinesHeaderQuantity = QStringLiteral("Ilość");
QString rstrReceiptLinesHeaderRate = QStringLiteral("PTU");
QString rstrReceiptLinesHeaderPrice = QStringLiteral("Cena");
QString rstrReceiptLinesHeaderGross = QStringLiteral("Brutto");
QString rstrReceiptLinesHeaderDiscount = QStringLiteral("Rabat");
QString rstrReceiptLinesHeaderDiscountNumber = QStringLiteral("Nr opisu rab.");
QString rstrReceiptLinesHeaderDiscountText = QStringLiteral("Opis rab.");
QString rstrReceiptLinesHeaderDescription = QStringLiteral("Opis tow.");
QString rstrReceiptLinesHeaderCode = QStringLiteral("Kod");
QString rstrReceiptLinesHeaderIndex = QStringLiteral("Indeks");
QString rstrReceiptLinesHeaderName2 = QStringLiteral("Nazwa 2");
QString rstrReceiptLinesHeaderName3 = QStringLiteral("Nazwa 3");
QString rstrReceiptLinesHeaderOil = QStringLiteral("Oil");
QString rstrReceiptLinesHeaderHSCode = QStringLiteral("HS Code Index");
QString rstrReceiptLinesDepositsHint = QStringLiteral("W liniach paragonu można wprowadzać kaucje:\r\n"
                                                      "  • gdy PTU = \"P6\" - kaucja pobrana\r\n"
                                                      "  • gdy PTU = \"P7\" - storno kaucji pobranej\r\n"
                                                      "  • gdy PTU = \"P10\" - kaucja wydana\r\n"
                                                      "  • gdy PTU = \"P11\" - storno kaucji wydanej");
QString rstrReceiptLinesFileFilter = QStringLiteral("Pliki linii paragonów (*.lpr);;Wszystkie pliki (*.*)");
QString rstrReceiptLinesSaveTitle = QStringLiteral("Do jakiego pliku zapisać linie paragonu?");
QString rstrReceiptLinesLoadTitle = QStringLiteral("Z jakiego pliku odczytać linie paragonu?");
QString rstrReceiptLinesSaveFailed = QStringLiteral("Zapis linii paragonu nie powiódł się...");
QString rstrReceiptLinesLoadFailed = QStringLiteral("Odczyt linii paragonu nie powiódł się...");

namespace {

const QString ProtocolControl = QStringLiteral("Protocol");
const QString LinesControl = QStringLiteral("Lines");
const QString LineNumberControl = QStringLiteral("LineNumber");

// Columns 0 to 4 mean the same in every variant. Column 5 is the discount only where the variant's
// header list says so (in "Kenijska" it is the HS code), and the columns from 6 on differ by
// variant, which is why the templates address them by plain number.
enum TColumn { ColName = 0, ColQuantity = 1, ColRate = 2, ColPrice = 3, ColGross = 4, ColDiscount = 5 };

// The fields of one grid row as the templates read them.
struct TRow {
    QByteArrayList Cells;
    QByteArray Command;  // "$l", "^l" or the ticket-printer identifier
    QByteArray L;        // the line field: the line number, "0" for a storno
    QByteArray Quantity; // the quantity as sent (sign dropped for a storno)
    QByteArray K;        // discount kind, "0" for none
    QByteArray D;        // discount value without sign and "%"
    // A row shorter than the asked column reads as empty, so the templates need no length checks.
    // A negative column is not caught here; LinePacket tests DepositExtra before using it.
    QByteArray Cell(int Col) const { return Col < Cells.size() ? Cells[Col] : QByteArray(); }
};

using TTemplate = void (*)(TPacketWriter &W, const TRow &R, const TBuildContext &C);

void QuantityField(TPacketWriter &W, const TRow &R, const TBuildContext &C)
{
    // Unlike price and gross, which go through Num, the quantity is converted here and gets its
    // closing '\r' here too.
    W.Raw(C.E(TBuildContext::D(R.Quantity)) + '\r');
}

void Values(TPacketWriter &W, const TRow &R)
{
    W.RawNum(R.Cell(ColRate)).Num(R.Cell(ColPrice)).Num(R.Cell(ColGross));
}

// "2005 (Plover)" and "Macedońska": L;K;discount-description number, the identifier, name and code, then the
// values, the discount and its description.
void CodedSale(TPacketWriter &W, const TRow &R, const TBuildContext &C)
{
    W.Param(R.L).Param(R.K).Param(R.Cell(6)).Command(R.Command).Text(R.Cell(ColName)).Text(R.Cell(8));
    QuantityField(W, R, C);
    Values(W, R);
    W.Num(R.D).Text(R.Cell(7));
}

// One protocol variant: its columns, its command identifier, the ticket-printer identifier that the box
// "Wyślij do bileterki" switches to (empty: the box does not apply), whether rows "P..." are deposits and
// which column a deposit line carries as its extra text (-1: none), and the sale line template.
struct TVariant {
    const char *Caption;
    // Pointers to the header strings, not copies: the text is read when the headers are shown.
    QList<QString *> Columns;
    QByteArray Command;
    QByteArray TicketCommand;
    bool Deposits;
    int DepositExtra;
    TTemplate Sale;
};

// Has to stay above TReceiptLinesFrameSpec. That spec's initializer asks for the captions, which
// builds the variant table from this list, and globals of one source file are initialized in the
// order of their definition.
const QList<QString *> BaseColumns{&rstrReceiptLinesHeaderName, &rstrReceiptLinesHeaderQuantity,
                                   &rstrReceiptLinesHeaderRate, &rstrReceiptLinesHeaderPrice,
                                   &rstrReceiptLinesHeaderGross};

QList<QString *> Columns(const QList<QString *> &Extra)
{
    return BaseColumns + Extra;
}

// The position in this table is the item index of the "Protocol" combo, whose captions come from
// the same table, so a new or moved entry shifts both together. ReceiptLinesColumns takes the same
// index, so its callers depend on the order as well.
const std::vector<TVariant> &Variants()
{
    static const std::vector<TVariant> variants{
        {"1", Columns({}), "$l", "@L1", true, -1,
         [](TPacketWriter &W, const TRow &R, const TBuildContext &C) {
             W.Param(R.L).Command(R.Command).Text(R.Cell(ColName));
             QuantityField(W, R, C);
             Values(W, R);
         }},
        {"2, 3, 4", Columns({&rstrReceiptLinesHeaderDiscount}), "$l", "@L1", true, -1,
         [](TPacketWriter &W, const TRow &R, const TBuildContext &C) {
             W.Param(R.L).Param(R.K).Command(R.Command).Text(R.Cell(ColName));
             QuantityField(W, R, C);
             Values(W, R);
             // Written without a discount too, as an empty value, so the number of fields stays
             // the same; K = "0" tells that there is none.
             W.Num(R.D);
         }},
        {"2004",
         Columns({&rstrReceiptLinesHeaderDiscount, &rstrReceiptLinesHeaderDiscountNumber,
                  &rstrReceiptLinesHeaderDiscountText, &rstrReceiptLinesHeaderDescription}),
         "$l", "@L1", true, -1,
         [](TPacketWriter &W, const TRow &R, const TBuildContext &C) {
             const bool discount = R.K != "0";
             const QByteArray number = R.Cell(6);
             const QByteArray description = R.Cell(8);
             W.Param(R.L)
                 .Param(R.K)
                 .Param(!discount          ? QByteArray("0")
                        : number.isEmpty() ? QByteArray("16")
                                           : number)
                 .Param(description.isEmpty() ? "0" : "1")
                 .Command(R.Command)
                 .Text(R.Cell(ColName));
             QuantityField(W, R, C);
             Values(W, R);
             // Both tails are optional and must agree with the parameters above: the discount
             // fields follow only when K is not "0", the description only when its flag is "1".
             if (discount)
                 W.Num(R.D).Text(R.Cell(7));
             if (!description.isEmpty())
                 W.Text(description);
         }},
        {"2005 (Plover)",
         Columns({&rstrReceiptLinesHeaderDiscount, &rstrReceiptLinesHeaderDiscountNumber,
                  &rstrReceiptLinesHeaderDiscountText, &rstrReceiptLinesHeaderCode}),
         "^l", "@L2", true, 8, CodedSale},
        {"Kosowska",
         Columns({&rstrReceiptLinesHeaderDiscount, &rstrReceiptLinesHeaderIndex, &rstrReceiptLinesHeaderName2,
                  &rstrReceiptLinesHeaderName3}),
         "$l", "", false, -1,
         [](TPacketWriter &W, const TRow &R, const TBuildContext &C) {
             // The index goes before the name here, and names 2 and 3 follow it, so the order of
             // the fields is not the order of the grid columns.
             W.Param(R.L)
                 .Param(R.K)
                 .Command(R.Command)
                 .Text(R.Cell(6))
                 .Text(R.Cell(ColName))
                 .Text(R.Cell(7))
                 .Text(R.Cell(8));
             QuantityField(W, R, C);
             Values(W, R);
             if (R.K != "0")
                 W.Num(R.D);
         }},
        // The tenth column "Oil" is shown but no field of the packet takes it.
        {"Macedońska",
         Columns({&rstrReceiptLinesHeaderDiscount, &rstrReceiptLinesHeaderDiscountNumber,
                  &rstrReceiptLinesHeaderDiscountText, &rstrReceiptLinesHeaderCode,
                  &rstrReceiptLinesHeaderOil}),
         "^l", "", true, 8, CodedSale},
        {"Kenijska", Columns({&rstrReceiptLinesHeaderHSCode}), "$l", "", true, -1,
         [](TPacketWriter &W, const TRow &R, const TBuildContext &C) {
             // Column 5 holds the HS code in this variant. LinePacket still runs Discount() on it,
             // but this template uses neither K nor D. Text that is not a whole number, or an
             // empty cell, is sent as 0.
             bool ok = false;
             const int hs = R.Cell(5).trimmed().toInt(&ok);
             W.Param(R.L).Command(R.Command).Text(R.Cell(ColName));
             QuantityField(W, R, C);
             Values(W, R);
             W.RawNum(QByteArray::number(ok ? hs : 0));
         }},
    };
    return variants;
}

// Null when the combo's index lies outside the table, for instance when it is negative. The
// callers then leave the grid as it is or send nothing.
const TVariant *VariantOf(const TFrameState &S)
{
    const int index = S.Index(ProtocolControl);
    if (index < 0 || index >= static_cast<int>(Variants().size()))
        return nullptr;
    return &Variants()[static_cast<size_t>(index)];
}

QStringList VariantCaptions()
{
    QStringList captions;
    for (const TVariant &v : Variants())
        captions << QString::fromUtf8(v.Caption);
    return captions;
}

// ProtocolChange: the variant's header row, width 10 for its columns and -1 (hidden) for the others; the
// frame then fits the widths to the texts.
void ShowVariantColumns(TFrameState &S)
{
    const TVariant *variant = VariantOf(S);
    if (!variant)
        return;
    TControlState &grid = S[LinesControl];
    grid.Items.clear();
    for (int col = 0; col < grid.ColCount(); ++col) {
        // The loop is bound by the grid's column count, so a variant with more columns than the
        // grid would lose its last headers. The widest one, "Macedońska", has ten. Only row 0 and
        // the widths change: cells typed under another variant keep their texts, even in columns
        // that are now hidden.
        const bool shown = col < variant->Columns.size();
        grid.SetCell(col, 0, shown ? ToBytes(*variant->Columns[col]) : QByteArray());
        grid.Items << (shown ? QStringLiteral("10") : QStringLiteral("-1"));
    }
}

void ClearLines(TFrameState &S)
{
    TControlState &grid = S[LinesControl];
    // Row 0 holds the headers and is left alone.
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCell(col, row, {});
}

// Accepts surrounding blanks but no other text: an empty or non-numeric edit throws EConvertError,
// which leaves Build before it returns any packet.
int StrictLineNumber(const QByteArray &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError("'" + FromBytes(Text) + "' is not a valid integer value");
    return value;
}

// The quantity's value at four decimals; "," counts as the decimal point in every locale, as
// ToPacketDecimal sends it.
bool IsNegativeQuantity(const QByteArray &Quantity)
{
    QByteArray text = Quantity;
    text.replace(',', '.');
    return TextToAmount(text) < 0;
}

// Splits the discount cell into a kind and a bare value. The kind is 1 for an amount and 2 for a
// percentage, plus 2 when the text starts with "-": "5" gives 1 and "5", "10%" gives 2 and "10",
// "-5" gives 3 and "5", "-10%" gives 4 and "10". An empty cell gives kind "0" and leaves D empty.
void Discount(TRow &R)
{
    const QByteArray text = R.Cell(ColDiscount).trimmed();
    if (text.isEmpty()) {
        R.K = "0";
        return;
    }
    const bool percent = text.endsWith('%');
    const bool negative = text.startsWith('-');
    R.K = QByteArray::number((percent ? 2 : 1) + (negative ? 2 : 0));
    R.D = text;
    if (percent)
        R.D.chop(1);
    if (negative)
        R.D.remove(0, 1);
}

// Builds the packet of one row. The ticket-printer identifier replaces the normal one only if the
// variant has one and the box is checked; where it is empty, the box has no effect.
QByteArray LinePacket(const TVariant &V, const TFrameState &S, const QByteArrayList &Cells, int LineNumber,
                      const TBuildContext &C)
{
    TRow r;
    r.Cells = Cells;
    const QByteArray command = !V.TicketCommand.isEmpty() && S.Checked(QStringLiteral("TicketVersion"))
                                   ? V.TicketCommand
                                   : V.Command;
    r.Command = command;
    TPacketWriter w(C);
    const QByteArray rate = r.Cell(ColRate);
    // A deposit row has its own layout and returns before the storno and discount steps, so its
    // quantity keeps its sign and its discount cell is ignored. The digits after "P" become the
    // parameter in place of the line number, and the rate field itself is sent as a bare "P":
    // "P10" gives parameter 10. If no number can be read after "P", 6 is used.
    if (V.Deposits && rate.startsWith('P')) {
        bool ok = false;
        const int kind = rate.mid(1).toInt(&ok);
        w.Param(ok ? kind : 6).Command(command).Text(r.Cell(ColName));
        if (V.DepositExtra >= 0)
            w.Text(r.Cell(V.DepositExtra));
        r.Quantity = r.Cell(ColQuantity);
        QuantityField(w, r, C);
        w.RawNum("P").Num(r.Cell(ColPrice)).Num(r.Cell(ColGross));
        return w;
    }
    r.Quantity = r.Cell(ColQuantity);
    // A negative quantity marks a storno: "-2" is sent as quantity "2" with line field "0".
    // Trimming comes first so that mid(1) removes the sign and not a leading blank.
    if (IsNegativeQuantity(r.Quantity)) {
        r.L = "0";
        r.Quantity = r.Quantity.trimmed().mid(1);
    } else {
        r.L = QByteArray::number(LineNumber);
    }
    Discount(r);
    V.Sale(w, r, C);
    return w;
}

void React(TFrameState &S, const QString &Changed)
{
    // Without the name of a changed control the whole state is set up: headers for the current
    // variant and numbering from 1. A change of protocol renews the headers but keeps the running
    // number.
    if (Changed.isEmpty()) {
        ShowVariantColumns(S);
        SetStateLineNumber(S, 1);
    } else if (Changed == ProtocolControl) {
        ShowVariantColumns(S);
    } else if (Changed == QStringLiteral("Clear")) {
        ClearLines(S);
    } else if (Changed == LineNumberControl) {
        // A number typed into the edit becomes the field's value, so that a later reset to 1 is not taken
        // for "no change".
        bool ok = false;
        const int typed = S.Text(LineNumberControl).trimmed().toInt(&ok);
        if (ok)
            S.Ints[ReceiptLineNumberField] = typed;
    }
}

TPackets Build(TFrameState &S, const TBuildContext &C)
{
    TPackets packets;
    const TVariant *variant = VariantOf(S);
    if (!variant)
        return packets;
    const TControlState &grid = S[LinesControl];
    // The first row with an empty name ends the list, so rows below a gap are not sent.
    for (int row = 1; row < grid.RowCount() && !grid.Cell(0, row).isEmpty(); ++row) {
        const int line = StrictLineNumber(S.Text(LineNumberControl));
        packets.append(LinePacket(*variant, S, grid.Cells[static_cast<size_t>(row)], line, C));
        // Every row sent uses up a number, including storno and deposit rows that do not carry it.
        // Starting at 5, three rows take 5, 6 and 7 and leave 8 in the edit for the next send. The
        // number is read back from the edit on each pass, so this write has to come before the
        // next row.
        SetStateLineNumber(S, line + 1);
    }
    // Runs after the loop because the packets are made from the cells that it empties.
    if (S.Checked(QStringLiteral("ClearLinesAfterSend")))
        ClearLines(S);
    return packets;
}

} // namespace

namespace console {

void SetStateLineNumber(TFrameState &State, int Number)
{
    // The edit is written only for a change; it also counts as one when the edit shows another number than
    // the field (a step of recorded operations restores the edit alone).
    int &field = State.Ints[ReceiptLineNumberField];
    const QByteArray text = QByteArray::number(Number);
    if (field == Number && State[LineNumberControl].Text == text)
        return;
    field = Number;
    State[LineNumberControl].Text = text;
}

QStringList ReceiptLinesColumns(int Variant)
{
    QStringList columns;
    // The range is checked before the cast, since a negative index would turn into a huge size_t.
    if (Variant >= 0 && Variant < static_cast<int>(Variants().size()))
        for (const QString *column : Variants()[static_cast<size_t>(Variant)].Columns)
            columns << *column;
    return columns;
}

const FrameSpec TReceiptLinesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TReceiptLinesFrame";
    s.Title = QStringLiteral("Pozycje paragonu");
    TFormLine grid = Grid(LinesControl, 10, 300, 0, 1);
    s.Form = {
        Combo(ProtocolControl, QStringLiteral("Wersja protokołu"), VariantCaptions(), 0),
        Edit(LineNumberControl, QStringLiteral("Nr linii"), QStringLiteral("1")),
        Label(QStringLiteral("LinesLabel"), QStringLiteral("Linie paragonu")),
        grid,
        CheckBox(QStringLiteral("ClearLinesAfterSend"), QStringLiteral("Skasuj linie po wyslaniu")),
        Beside(CheckBox(QStringLiteral("TicketVersion"), QStringLiteral("Wyślij do bileterki"))),
        Button(QStringLiteral("Deposits"), QStringLiteral("Kaucje...")),
        Beside(Button(QStringLiteral("Clear"), QStringLiteral("Wyczyść"))),
        Beside(
            Button(QStringLiteral("Load"), QString(), QStringLiteral("Odczytaj linie paragonu z pliku..."))),
        Beside(
            Button(QStringLiteral("Save"), QString(), QStringLiteral("Zapisz linie paragonu do pliku..."))),
    };
    s.Stretch = LinesControl;
    // -1 differs from the starting number, so the first SetStateLineNumber(S, 1) counts as a
    // change although the edit already shows "1".
    s.Ints = {{ReceiptLineNumberField, -1}};
    s.React = React;
    s.Build = Build;
    return s;
}();

} // namespace console

// ---- the frame ----

TReceiptLinesFrame::TReceiptLinesFrame(QWidget *Parent) : TSpecSendFrame(TReceiptLinesFrameSpec, Parent)
{
    // Load and Save have no caption in the form, only a hint, so the icon is what identifies them.
    if (auto *load = qobject_cast<QPushButton *>(Control(QStringLiteral("Load"))))
        load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    if (auto *save = qobject_cast<QPushButton *>(Control(QStringLiteral("Save"))))
        save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // After the frame description's ProtocolChange has written the variant's columns.
    if (auto *protocol = qobject_cast<QComboBox *>(Control(ProtocolControl)))
        connect(protocol, &QComboBox::currentIndexChanged, this, [this] { FitColumns(); });
    // Watches the viewport, not the grid, because the columns are fitted to the viewport's width.
    if (auto *grid = qobject_cast<TStringGrid *>(Control(LinesControl)))
        grid->viewport()->installEventFilter(this);
    // The first fit is made by hand; the connection above reacts only to later changes of the
    // protocol.
    FitColumns();
}

void TReceiptLinesFrame::SetLineNumber(int Number)
{
    // State() is taken as a copy, so the new number reaches the controls only through SetState.
    TFrameState s = State();
    SetStateLineNumber(s, Number);
    SetState(s);
}

// Reads the widths from the state's Items, where ShowVariantColumns or an earlier fit left them as
// text, has them fitted to the font and the viewport, and writes them back the same way. Without a
// valid variant nothing is touched.
void TReceiptLinesFrame::FitColumns()
{
    auto *grid = qobject_cast<TStringGrid *>(Control(LinesControl));
    if (!grid)
        return;
    TFrameState s = State();
    TControlState &lines = s[LinesControl];
    if (!VariantOf(s))
        return;
    // Keeps eventFilter from starting another fit if applying the state resizes the viewport. The
    // old value comes back on every way out, an exception included.
    const QScopedValueRollback<bool> fitting(FFitting, true);
    QList<int> widths;
    for (const QString &width : lines.Items)
        widths << width.toInt();
    const QList<int> fitted =
        FitGridColumns(lines, widths, QFontMetrics(grid->font()), grid->viewport()->width());
    lines.Items.clear();
    for (const int width : fitted)
        lines.Items << QString::number(width);
    SetState(s);
    grid->viewport()->update();
}

bool TReceiptLinesFrame::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::Resize && !FFitting)
        FitColumns();
    // The resize is only observed: the event goes on to the base class in every case, so the grid
    // still handles it.
    return TSpecSendFrame::eventFilter(Watched, Event);
}

// Handles the buttons that need a dialog or a file. "Clear" goes to the base class like any other
// name; its work on the state is in React.
void TReceiptLinesFrame::ButtonClicked(const QString &Name)
{
    if (Name == QStringLiteral("Deposits"))
        DepositsClick();
    else if (Name == QStringLiteral("Save"))
        SaveClick();
    else if (Name == QStringLiteral("Load"))
        LoadClick();
    else
        TSpecSendFrame::ButtonClicked(Name);
}

void TReceiptLinesFrame::DepositsClick()
{
    console::TDialog::ShowInfo(rstrReceiptLinesDepositsHint);
}

namespace {

// Saving and loading share the filter and the "lpr" extension, so a file saved with the default
// extension matches the filter when loading.
TLineGridFile LinesFile(const QString &Title, const QString &Failure)
{
    return {Title, rstrReceiptLinesFileFilter, QStringLiteral("lpr"), Failure};
}

} // namespace

void TReceiptLinesFrame::SaveClick()
{
    SaveLineGridFile(*this, LinesControl, LinesFile(rstrReceiptLinesSaveTitle, rstrReceiptLinesSaveFailed));
}

void TReceiptLinesFrame::LoadClick()
{
    // Loaded texts can need other widths, so the columns are fitted again, but only when loading
    // reports success.
    if (LoadLineGridFile(*this, LinesControl,
                         LinesFile(rstrReceiptLinesLoadTitle, rstrReceiptLinesLoadFailed)))
        FitColumns();
}
