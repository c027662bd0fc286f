/*
 * Describes the closing reports as form specifications: the controls with their starting values, a
 * reaction to changes, and a function that builds the single packet from the form's state. Grids
 * are first reduced to lists by the helpers at the top, and those lists are then written as
 * counts, names and amounts in a fixed order. The packets name no fields, so the order of the
 * writer calls is the format itself. The third shift report has a frame class here too, which adds
 * the payment-kind editor and sizes the grids.
 */
#include "FrameClosingReports.h"

#include "ConsoleControls.h"
#include "DateTimeSelector.h"
#include "PaymentGridDelegate.h"

#include <QHeaderView>
#include <QResizeEvent>

namespace console {

namespace closingreports {

// Both names go out together, each ended by a CR, or neither does.
QByteArray FullOptionalData(const TBuildContext &C)
{
    return C.HasOptionalNames() ? C.E(C.CashDeskName) + '\r' + C.E(C.CashierName) + '\r' : QByteArray();
}

// Here only the cash desk's name is sent, and it alone decides whether anything is added.
QByteArray ShortOptionalData(const TBuildContext &C)
{
    return C.CashDeskName.isEmpty() ? QByteArray() : C.E(C.CashDeskName) + '\r';
}

// Row 0 holds the headers and is skipped. Only rows after the last amount are cut, along with any
// names in them; gaps stay, so that each amount keeps its slot. Amounts "10", "", "15", "" give
// three slots, the second one empty. Both lists always have the same length.
TSlotList SlotList(const TControlState &Grid)
{
    TSlotList list;
    for (int row = 1; row < Grid.RowCount(); ++row) {
        list.Names.append(Grid.Cell(0, row));
        list.Amounts.append(Grid.Cell(1, row));
    }
    while (!list.Amounts.isEmpty() && list.Amounts.back().isEmpty()) {
        list.Amounts.removeLast();
        list.Names.removeLast();
    }
    return list;
}

// The position in this list is the code sent to the device, from 0 for no kind through "Karta" as
// 1 to "Voucher" as 10. The same list fills the grid's editor, so reordering it changes the
// packets.
const QStringList &ShiftPaymentKinds()
{
    static const QStringList kinds{QString(),  "Karta",  "Czek",    "Bon",     "Inna",   "Kredyt",
                                   "Konto k.", "Waluta", "Przelew", "Mobilna", "Voucher"};
    return kinds;
}

// Turns the cell's text into its code without regard to case: "czek" gives 2, an empty cell 0, and
// a text not in the list -1.
int ShiftPaymentKindCode(const QByteArray &Cell)
{
    const QString text = FromBytes(Cell);
    if (text.isEmpty())
        return 0;
    const QStringList &kinds = ShiftPaymentKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row with a blank amount is left out wherever it stands, and the rows after it close up, unlike
// in SlotList. The grid's columns are kind, amount and name.
QList<TShiftEntry> ShiftPaymentForms(const TControlState &Grid)
{
    QList<TShiftEntry> forms;
    for (int row = 1; row < Grid.RowCount(); ++row)
        if (!Grid.Cell(1, row).trimmed().isEmpty())
            forms.append({ShiftPaymentKindCode(Grid.Cell(0, row)), Grid.Cell(1, row), Grid.Cell(2, row)});
    return forms;
}

// Deposits have no kind, so the entry's 0 is a mere filler that the packet never uses. The amount
// is in column 0 here, not in column 1 as in the payment grid.
QList<TShiftEntry> ShiftDeposits(const TControlState &Grid)
{
    QList<TShiftEntry> deposits;
    for (int row = 1; row < Grid.RowCount(); ++row)
        if (!Grid.Cell(0, row).isEmpty())
            deposits.append({0, Grid.Cell(0, row), Grid.Cell(1, row)});
    return deposits;
}

} // namespace closingreports

using namespace closingreports;

namespace {

// A selector's day as the reports send it ("yy;MM;dd").
QByteArray ClosingReportDate(const TFrameState &S, const QString &Name)
{
    return SelectedMomentText(S, Name, QStringLiteral("yy;MM;dd"));
}

double ClosingReportToday(int Hour = 0)
{
    return EncodeDateTime(QDate::currentDate(), QTime(Hour, 0));
}

// The minimum is taken in the wide type before the cast; 12 entries with a limit of 8 give 8.
int Capped(qsizetype Count, int Limit)
{
    return static_cast<int>(std::min<qsizetype>(Count, Limit));
}

// Exactly Count lines of a list, empty (or Missing) where it is shorter.
QList<QByteArray> Slots(const QList<QByteArray> &List, int Count, const QByteArray &Missing)
{
    // Three names with a Count of 8 give the three and five fillers; a longer list is cut.
    QList<QByteArray> out;
    for (int i = 0; i < Count; ++i)
        out.append(i < List.size() ? List[i] : Missing);
    return out;
}

// The data go in from row 1 on, below the header row.
void FillGrid(TControlState &Grid, const QList<QByteArrayList> &Rows)
{
    for (int r = 0; r < Rows.size(); ++r)
        for (int c = 0; c < Rows[r].size(); ++c)
            Grid.SetCell(c, r + 1, Rows[r][c]);
}

} // namespace

const FrameSpec TDailyReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDailyReportFrame";
    s.Title = QStringLiteral("Raport dobowy");
    s.Form = {
        Combo("CommandType", "Tryb potwierdzenia",
              {"Wymaga potwierdzenia z klawiatury", "Nie wymaga potwierdzenia - wysylana data"}),
        DateLine("Date", "", dtDate),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty Changed is the call that fills in the starting values. Setting today's date
        // only then keeps a later change of mode from overwriting the date the user picked.
        if (Changed.isEmpty())
            S["Date"].Date = ClosingReportToday();
        S.Enable("Date", S.Index("CommandType") == 1);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // With confirmation on the keyboard neither the date nor the names are sent, just the
        // ignored parameter and the command.
        if (S.Index("CommandType") != 1)
            return TPackets{C.IgnoredParameter + "#r"};
        return TPackets{"1;" + ClosingReportDate(S, QStringLiteral("Date")) + "#r" + FullOptionalData(C)};
    };
    return s;
}();

const FrameSpec TNonResettingDailyReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TNonResettingDailyReportFrame";
    s.Title = QStringLiteral("Raport dobowy niezerujący");
    s.Flags = 1;
    s.Build = [](TFrameState &, const TBuildContext &) { return TPackets{"$kX"}; };
    return s;
}();

const FrameSpec TCashFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TCashFrame";
    s.Title = QStringLiteral("Stan kasy");
    s.Form = {
        Combo("ReportType", "", {"Drukowanie raportu niezerującego", "Drukowanie raportu zerującego"}),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The combo index is the parameter itself, "0#t" for the non-resetting report and "1#t"
        // for the resetting one, so the order of the entries must stay.
        return TPackets{QByteArray::number(S.Index("ReportType")) + "#t" + FullOptionalData(C)};
    };
    return s;
}();

const FrameSpec TShiftReportFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TShiftReportFrame";
    s.Title = QStringLiteral("Raport zmiany");
    s.Columns = 3;
    s.Form = {
        InColumn(Combo("ReportType", "Rodzaj raportu", {"Zerujacy", "Niezerujacy"}, 1), 0),
        InColumn(Edit("Shift", "Zmiana", "01"), 1),
        InColumn(Edit("Cashier", "Kasjer", "003"), 2),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // The index is turned into the parameter by the factor: entry 0 sends 0 and entry 1 sends
        // 23.
        w.Param(S.Index("ReportType") * 23).Command("#k").Text(S.Text("Shift")).Text(S.Text("Cashier"));
        return TPackets{w.Packet() + ShortOptionalData(C)};
    };
    return s;
}();

const FrameSpec TShiftReport2FrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TShiftReport2Frame";
    s.Title = QStringLiteral("Raport zmiany z formami płatności (1)");
    s.Columns = 4;
    const QStringList headers{"Nazwa", "Kwota"};
    // Each grid has one row more than the packet has slots, for the header: 9 rows for 8 cards, 5
    // rows each for 4 cheques and 4 vouchers. These sizes have to agree with the limits in the
    // build function.
    s.Form = {
        InColumn(Combo("Protocol", "Wersja protokołu", {"3 - bez nazw czeków", "4 - z nazwami czeków"}, 1),
                 0),
        InColumn(Edit("ShiftInfo", "Zmiana", "01"), 0),
        InColumn(Edit("CashierInfo", "Kasjer", "003"), 1),
        InColumn(Edit("BegStr", "Początek zmiany"), 2),
        InColumn(Edit("EndStr", "Koniec zmiany"), 3),
        InColumn(Label("CardsLabel", "Karty"), 0),
        InColumn(Grid("Cards", 2, 9, 0, 1, headers), 0),
        InColumn(Label("ChequesLabel", "Czeki"), 1),
        InColumn(Grid("Cheques", 2, 5, 0, 1, headers), 1),
        InColumn(Label("VouchersLabel", "Bony"), 2),
        InColumn(Grid("Vouchers", 2, 5, 0, 1, headers), 2),
        InColumn(Edit("Income", "Przychód", "12345"), 3),
        InColumn(Edit("Cash", "Gotówka", "2345"), 3),
        InColumn(Edit("CashIn", "Wpłaty", "345"), 0),
        InColumn(Edit("CashOut", "Wypłaty", "45"), 0),
        InColumn(Edit("CashLevel", "Stan kasy", "98765"), 1),
        InColumn(Edit("DepositsIn", "Kaucja pobr.", "65"), 1),
        InColumn(Edit("DepositsOut", "Kaucja zwr.", "56"), 2),
        InColumn(Edit("ReceiptsCount", "Ilość par.", "123"), 2),
        InColumn(Edit("CancelledCount", "Ilość anulow.", "23"), 3),
        InColumn(Edit("StornoCount", "Ilość storno", "32"), 3),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The sample values are put in once; a later change of the protocol must not replace what
        // the user has typed.
        if (Changed.isEmpty()) {
            const QString format = QStringLiteral("yy-MM-dd HH:mm");
            const QDate today = QDate::currentDate();
            S["BegStr"].Text = QDateTime(today, QTime(6, 0)).toString(format).toLatin1();
            S["EndStr"].Text = QDateTime(today, QTime(14, 0)).toString(format).toLatin1();
            FillGrid(S["Cards"], {{"VISA", "1000"}, {"EUROCARD", "2000"}, {"PBK", "2500"}});
            FillGrid(S["Vouchers"], {{"Gwiazdkowy", "100"}, {ToBytes(QStringLiteral("Świąteczny")), "150"}});
            FillGrid(S["Cheques"], {{"123-456", "10"}, {"789-012", "15"}});
        }
        if (Changed.isEmpty() || Changed == "Protocol") {
            // Protocol 3 has no cheque names: the name column is hidden, the amounts take the grid.
            if (S.Index("Protocol") == 0) {
                S["Cheques"].Items = {"-1", "*"};
            } else {
                // Going back to the protocol with names undoes the hidden column by taking over
                // the column settings of the voucher grid, which also has two columns; when that
                // has none, both columns get "0".
                const QStringList vouchers = S["Vouchers"].Items;
                S["Cheques"].Items = vouchers.isEmpty() ? QStringList{"0", "0"} : vouchers;
            }
        }
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const TSlotList cards = SlotList(S["Cards"]), cheques = SlotList(S["Cheques"]),
                        vouchers = SlotList(S["Vouchers"]);
        TPacketWriter w(C);
        // The counts tell how many slots are in use, while the packet always carries all the
        // slots. With the sample data they are 3, 2 and 2.
        w.Param(Capped(cards.Amounts.size(), 8))
            .Param(Capped(cheques.Amounts.size(), 4))
            .Param(Capped(vouchers.Amounts.size(), 4))
            .Command("#f")
            .Text(S.Text("ShiftInfo"))
            .Text(S.Text("CashierInfo"));
        for (const QByteArray &name : Slots(cards.Names, 8, {}))
            w.Text(name);
        // The cheque names are the only difference between the protocols: 16 names with them, 12
        // without.
        if (S.Index("Protocol") == 1)
            for (const QByteArray &name : Slots(cheques.Names, 4, {}))
                w.Text(name);
        for (const QByteArray &name : Slots(vouchers.Names, 4, {}))
            w.Text(name);
        w.Text(S.Text("BegStr")).Text(S.Text("EndStr")).Num(S.Text("Income")).Num(S.Text("Cash"));
        // All 16 amounts are sent in either protocol, cards first, then cheques and vouchers, as
        // in the names above. Slots past the end of a list are sent as "0", whereas missing names
        // are sent empty.
        for (const auto &[list, count] : {std::pair{&cards, 8}, {&cheques, 4}, {&vouchers, 4}})
            for (const QByteArray &amount : Slots(list->Amounts, count, "0"))
                w.Num(amount);
        // The order is the packet's and not the form's: each deposit total follows the cash
        // movement of the same direction.
        for (const char *name : {"CashIn", "DepositsIn", "CashOut", "DepositsOut", "CashLevel"})
            w.Num(S.Text(QLatin1String(name)));
        for (const char *name : {"ReceiptsCount", "CancelledCount", "StornoCount"})
            w.RawText(S.Text(QLatin1String(name)));
        // The cash desk's name is added behind what the writer has put together, not written as
        // one of its texts.
        return TPackets{w.Packet() + ShortOptionalData(C)};
    };
    return s;
}();

const FrameSpec TShiftReport3FrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TShiftReport3Frame";
    s.Title = QStringLiteral("Raport zmiany z formami płatności (2)");
    s.Columns = 5;
    s.Form = {
        InColumn(Edit("Shift", "Zmiana", "01"), 0),
        InColumn(Edit("CashDesk", "Kasa", "09"), 1),
        InColumn(Edit("Cashier", "Kasjer", "Jan Kowalski"), 2),
        InColumn(Edit("ShiftBeg", "Poczatek", "8:00"), 3),
        InColumn(Edit("ShiftEnd", "Koniec", "16:00"), 4),
        InColumn(Edit("Income", "Przychód", "12346.80"), 0),
        InColumn(Edit("Outcome", "Rozchód", "939.20"), 1),
        InColumn(CheckBox("UseCash", "Gotówka", true), 2),
        InColumn(Edit("Cash", "", "1500.19"), 2),
        InColumn(Edit("CashInDrawer", "Stan kasy", "1234.56"), 3),
        InColumn(Edit("PayIn", "Wpłaty", "45.00"), 4),
        InColumn(Edit("PayOut", "Wypłaty", "345.50"), 4),
        InColumn(Label("PaymentFormsLabel", "Formy płatności"), 0),
        InColumn(Grid("PaymentForms", 3, ShiftPaymentRows + 1, 0, 1, {"Rodzaj", "Kwota", "Nazwa"}), 0),
        InColumn(Edit("DepositIn", "Kaucje pobrane", "45.30"), 2),
        InColumn(Grid("DepositsIn", 2, 33, 0, 1, {"Kwota", "Nazwa"}), 2),
        InColumn(Edit("DepositOut", "Kaucje zwrócone", "345.20"), 3),
        InColumn(Grid("DepositsOut", 2, 33, 0, 1, {"Kwota", "Nazwa"}), 3),
        InColumn(Edit("ReceiptCount", "Ilość paragonów", "123"), 4),
        InColumn(Edit("CancelledCount", "Ilość anulowanych", "5"), 4),
        InColumn(Edit("StornoCount", "Ilość pozycji STORNO", "15"), 4),
    };
    // The in-place editor's remembered kind per row; the packet takes the kind cell's text instead.
    s.Lists = {{"Kinds", QList<QByteArray>(ShiftPaymentRows, "0")}};
    // Samples are filled in only at the start, but the Cash field is enabled or disabled on every
    // call, so it also fits the tick box from the beginning.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            FillGrid(S["PaymentForms"], {{"Karta", "1000", "VISA"},
                                         {"Karta", "2000", "DINERS CLUB"},
                                         {"Karta", "3000", "MASTERCARD"},
                                         {"Czek", "2000", "123-456"},
                                         {"Czek", "1000", "234-567"},
                                         {"Bon", "3000", ToBytes(QStringLiteral("Świąteczny"))},
                                         {"Bon", "1500", "Gwiazdkowy"},
                                         {"Bon", "750", ToBytes(QStringLiteral("Okolicznościowy"))},
                                         {"Inna", "4000", "Kompensata"},
                                         {"Kredyt", "5000", "Kredyt"}});
            // Ten sample deposits each way: row 1 gets 0.10 taken and 0.20 returned, row 10 gets
            // 1.00 and 2.00.
            for (int r = 1; r <= 10; ++r) {
                S["DepositsIn"].SetCell(0, r, QByteArray::number(r / 10.0, 'f', 2));
                S["DepositsIn"].SetCell(1, r, QByteArray::number(r));
                S["DepositsOut"].SetCell(0, r, QByteArray::number(2 * r / 10.0, 'f', 2));
                S["DepositsOut"].SetCell(1, r, QByteArray::number(2 * r));
            }
        }
        S.Enable("Cash", S.Checked("UseCash"));
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QList<TShiftEntry> forms = ShiftPaymentForms(S["PaymentForms"]),
                                 depositsIn = ShiftDeposits(S["DepositsIn"]),
                                 depositsOut = ShiftDeposits(S["DepositsOut"]);
        TPacketWriter w(C);
        w.Param(Capped(depositsIn.size(), ShiftListLimit))
            .Param(Capped(depositsOut.size(), ShiftListLimit))
            .Param(Capped(forms.size(), ShiftListLimit))
            .Param(S.Checked("UseCash") ? 1 : 0);
        // One kind code per payment form follows the four fixed parameters. The sample rows give
        // 1, 1, 1, 2, 2, 3, 3, 3, 4, 5.
        for (const TShiftEntry &form : forms)
            w.Param(form.Kind);
        w.Command("#m");
        for (const char *name : {"Shift", "CashDesk", "Cashier", "ShiftBeg", "ShiftEnd"})
            w.Text(S.Text(QLatin1String(name)));
        // The names of the three lists come one after another with no mark between them, so only
        // the counts in the parameters tell where one list ends and the next begins.
        for (const QList<TShiftEntry> *list : {&forms, &depositsIn, &depositsOut})
            for (const TShiftEntry &entry : *list)
                w.Text(entry.Name);
        // Cash is sent even when its box is not ticked, since its place in the row of numbers must
        // be filled; the fourth parameter alone carries the tick.
        for (const char *name : {"Income", "Cash", "PayIn", "Outcome", "PayOut"})
            w.Num(S.Text(QLatin1String(name)));
        // Amounts keep the order of the names above, so the n-th amount belongs to the n-th name
        // of its list. Each deposit total stands directly before the amounts of its own list.
        for (const TShiftEntry &form : forms)
            w.Num(form.Amount);
        w.Num(S.Text("DepositIn"));
        for (const TShiftEntry &deposit : depositsIn)
            w.Num(deposit.Amount);
        w.Num(S.Text("DepositOut"));
        for (const TShiftEntry &deposit : depositsOut)
            w.Num(deposit.Amount);
        w.Num(S.Text("CashInDrawer"));
        for (const char *name : {"ReceiptCount", "CancelledCount", "StornoCount"})
            w.Text(S.Text(QLatin1String(name)));
        // No optional names are added here, as the cash desk and the cashier are already among the
        // texts.
        return TPackets{w.Packet()};
    };
    return s;
}();

namespace {

// Every row offers the same kinds, so the row number passed in is not used.
const TPaymentGridRows ShiftReportPaymentRows{QStringLiteral("PaymentForms"), ShiftPaymentRows,
                                              [](int) { return ShiftPaymentKinds(); }};

} // namespace

// The base class is constructed from the specification first, and the controls are then looked up
// by name. The cast results are used without a test, so the three names must remain those of grids
// in the form above.
TShiftReport3Frame::TShiftReport3Frame(QWidget *Parent) : TSpecSendFrame(TShiftReport3FrameSpec, Parent)
{
    FDelegate = AttachPaymentDelegate(*this, ShiftReportPaymentRows);
    // The grids divide their width equally among their columns.
    for (const char *name : {"PaymentForms", "DepositsIn", "DepositsOut"})
        qobject_cast<TStringGrid *>(Control(QLatin1String(name)))
            ->horizontalHeader()
            ->setSectionResizeMode(QHeaderView::Stretch);
}

// The flag is set before the current row is moved, so this happens once only and later resizes
// leave the user's current cell where it is.
void TShiftReport3Frame::resizeEvent(QResizeEvent *Event)
{
    TSpecSendFrame::resizeEvent(Event);
    if (!FResized) {
        // The first resize makes the payment grid's last row the current one, its header left in view.
        FResized = true;
        MakeLastRowCurrent(qobject_cast<TStringGrid *>(Control(QStringLiteral("PaymentForms"))));
    }
}

} // namespace console
