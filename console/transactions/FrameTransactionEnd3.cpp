/*
 * Builds the "$y" packet from three grids and the footer lines, besides single fields. Each
 * payment row has a chosen kind, kept apart from its text in column 0, and a change of protocol
 * shows the kinds again under that protocol's names. The build step shortens each grid to its
 * filled rows as parallel lists, where one index must mean the same row, and passes pointers to
 * them. The frame class adds only what needs real widgets: the payment delegate, stretched columns
 * and the first current row.
 */
#include "FrameTransactionEnd3.h"

#include "ConsoleControls.h"
#include "FrameTransactionEndShared.h"
#include "PaymentGridDelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QResizeEvent>

namespace console {

namespace transactionend3 {

namespace {

const QStringList DiscountTypes{"Brak", "Rabat %", "Dopłata %", "Rabat zł", "Dopłata zł"};
const QStringList ChargeSigns{"Dodatni", "Ujemny"};
// The constructor casts each of these controls to a grid and uses the result at once, so every
// name here must belong to a Grid in the form.
const QStringList Grids{"PaymentForms", "DepositsIn", "DepositsOut"};

// PharmacyVersionClick: the discount type becomes the sign of a charge, and back.
void PharmacyVersionClick(TFrameState &S)
{
    const bool pharmacy = S.Checked("PharmacyVersion");
    TControlState &type = S["DiscountType"];
    type.Caption = pharmacy ? QStringLiteral("Znak opłaty") : QStringLiteral("Rodzaj rabatu");
    // The two lists differ in length, two signs against five types, so the choice goes back to
    // item 0; an old index of 4 would point past the signs.
    type.Items = pharmacy ? ChargeSigns : DiscountTypes;
    transactionend::Select(type, 0);
}

void DiscountTypeChange(TFrameState &S)
{
    if (S.Checked("PharmacyVersion")) {
        S["Discount"].Caption = QStringLiteral("Kwota opłat");
        // Item 0 is a real sign here, not "no discount", so the amount stays open; the shared
        // function would close it for 0.
        S.Enable("Discount", true);
    } else {
        transactionend::DiscountTypeChange(S);
    }
}

} // namespace

const TPaymentGridRows Rows{QStringLiteral("PaymentForms"), PaymentRows, &Kinds};

QStringList Kinds(int Protocol)
{
    // Without cash: the first item is "no payment form".
    QStringList kinds = PaymentFormNames(Protocol == 1);
    // The item is blanked, not removed, so the other positions, which serve as kind numbers, do
    // not shift.
    kinds[0] = QString();
    return kinds;
}

void ChooseKind(TFrameState &State, int Row, int Kind)
{
    ChoosePaymentKind(State, Rows, Row, Kind);
}

} // namespace transactionend3

using namespace transactionend3;

const FrameSpec TTransactionEnd3FrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTransactionEnd3Frame";
    s.Title = QStringLiteral("Akceptacja transakcji z formami płatności (2)");
    s.Columns = 3;
    s.Form = {
        InColumn(Edit("CashDesk", "Kasa", "01"), 0),
        InColumn(Edit("Cashier", "Kasjer", "Jan Kowalski"), 0),
        InColumn(Edit("Total", "Razem [zł]", "1"), 0),
        InColumn(Edit("Displayed", "Wyświetl [zł]", "1"), 0),
        InColumn(CheckBox("UseCash", "Wpłata [zl]"), 0),
        InColumn(Edit("Cash", "Kwota", "2"), 0),
        InColumn(CheckBox("UseChange", "Reszta zl:"), 0),
        InColumn(Edit("Change", "Kwota", "0"), 0),
        InColumn(Combo("DiscountType", "Rodzaj rabatu", DiscountTypes), 0),
        InColumn(Edit("Discount", "Rabat %", "10"), 0),
        InColumn(CheckBox("UseDiscountDescription", "Opis rabatu"), 0),
        InColumn(Edit("DiscountDescription", "Opis"), 0),
        InColumn(Edit("SystemNumber", "Nr systemowy", "123456"), 1),
        InColumn(Combo("EndType", "Zakończenie",
                       {"Normalne", "Bez odcięcia", "Tryb blokowy", "Zakończnie części fiskalnej"}),
                 1),
        InColumn(Combo("Protocol", "Wersja protokołu", {"QUELMAR", "QUELMAR zgodny"}), 1),
        InColumn(CheckBox("UseFooterLines", "Dodatkowe linie"), 1),
        InColumn(Memo("FooterLines", "", {"linia1", "linia2", "linia3"}), 1),
        InColumn(CheckBox("ShortEnd", "Skrócone podsumowanie", true), 1),
        InColumn(CheckBox("PharmacyVersion", "Wersja apteczna"), 1),
        InColumn(Label("PaymentFormsLabel", "Formy płatności"), 2),
        InColumn(Grid("PaymentForms", 3, PaymentRows + 1, 0, 1, {"Rodzaj", "Kwota", "Nazwa"}), 2),
        InColumn(Label("DepositsInLabel", "Kaucje pobrane"), 2),
        InColumn(Grid("DepositsIn", 3, 33, 0, 1, {"Kwota", "Nr", "Ilość"}), 2),
        InColumn(Label("DepositsOutLabel", "Kaucje zwrócone"), 2),
        InColumn(Grid("DepositsOut", 3, 33, 0, 1, {"Kwota", "Nr", "Ilość"}), 2),
    };
    // One entry for each data row; "0" means that no payment form is chosen yet.
    s.Lists = {{"Kinds", QList<QByteArray>(PaymentRows, "0")}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // Runs just for the first call and for the box itself, since it resets the type to item 0
        // and would otherwise undo the user's choice at every change. It comes before
        // DiscountTypeChange, which reads the type.
        if (Changed.isEmpty() || Changed == "PharmacyVersion")
            PharmacyVersionClick(S);
        if (Changed == "Protocol")
            ShowChosenPaymentKinds(S, Rows);
        S.Enable("Cash", S.Checked("UseCash"));
        S.Enable("Change", S.Checked("UseChange"));
        S.Enable("DiscountDescription", S.Checked("UseDiscountDescription"));
        S.Enable("FooterLines", S.Checked("UseFooterLines"));
        DiscountTypeChange(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        using namespace transactionend;
        const TControlState &payments = S["PaymentForms"];
        const QStringList kinds = Kinds(S.Index("Protocol"));
        QStringList amounts, ids, names;
        // Row 0 is the header. A row without an amount is skipped in all three lists: with amounts
        // in rows 1 and 3, the second entry of each list comes from row 3.
        for (int row = 1; row < payments.RowCount() && amounts.size() < PaymentRows; ++row) {
            if (payments.Cell(1, row).trimmed().isEmpty())
                continue;
            // The stored kind is looked up by grid row, not by position in the lists, as skipped
            // rows make the two differ.
            ids.append(QString::number(
                PaymentRowKind(kinds, ChosenPaymentKind(S, row), FromBytes(payments.Cell(0, row)))));
            amounts.append(FromBytes(payments.Cell(1, row)));
            names.append(FromBytes(C.E(payments.Cell(2, row))));
        }
        auto column = [&](const QString &Grid, int Col, bool Encode) {
            QStringList out;
            // Column 0, the amount, decides for every column whether a row counts, so the three
            // lists of a deposit grid keep the same length; a number without an amount is dropped.
            // At most 30 filled rows go.
            for (const QByteArray &cell : FilledRows(S[Grid], 0, Col, 30))
                out.append(FromBytes(Encode ? C.E(cell) : cell));
            return out;
        };
        const QStringList inAmounts = column("DepositsIn", 0, false),
                          inNumbers = column("DepositsIn", 1, true),
                          inQuantities = column("DepositsIn", 2, true);
        const QStringList outAmounts = column("DepositsOut", 0, false),
                          outNumbers = column("DepositsOut", 1, true),
                          outQuantities = column("DepositsOut", 2, true);
        const QStringList lines =
            S.Checked("UseFooterLines") ? EncodedLines(C, S["FooterLines"].Lines, 10) : QStringList();

        // The structure only points to the lists above, so they must outlive the call that builds
        // the packet.
        qx210cmd::TTransactionEnd3 t;
        t.T1 = Encoded(C, S.Text("CashDesk"));
        t.T2 = Encoded(C, S.Text("Cashier"));
        t.T3 = Encoded(C, S.Text("SystemNumber"));
        t.A1 = S.Text("Total");
        t.A2 = S.Text("Displayed");
        t.A3 = S.Text("Discount");
        t.A4 = S.Text("Cash");
        t.A5 = S.Text("Change");
        t.N2 = S.Index("EndType");
        t.N3 = S.Checked("ShortEnd");
        t.N5 = S.Index("DiscountType");
        t.N10 = S.Checked("UseChange");
        t.N11 = S.Checked("UseCash");
        t.OptFlag = S.Checked("UseDiscountDescription");
        t.OptText = Encoded(C, S.Text("DiscountDescription"));
        t.PayAmounts = &amounts;
        t.PayIds = &ids;
        t.PayNames = &names;
        t.ListAAmounts = &inAmounts;
        t.ListANames1 = &inNumbers;
        t.ListANames2 = &inQuantities;
        t.ListBAmounts = &outAmounts;
        t.ListBNames1 = &outNumbers;
        t.ListBNames2 = &outQuantities;
        t.Lines = &lines;
        return TPackets{qx210cmd::TransactionEnd3(PreEncoded(C), t)};
    };
    return s;
}();

TTransactionEnd3Frame::TTransactionEnd3Frame(QWidget *Parent)
    : TSpecSendFrame(TTransactionEnd3FrameSpec, Parent)
{
    FDelegate = AttachPaymentDelegate(*this, Rows);
    // Every grid's three columns share its width, whenever the grid's width changes (the form lies in a
    // scroll area, which lays it out after the frame's own resize).
    for (const QString &name : Grids)
        qobject_cast<TStringGrid *>(Control(name))
            ->horizontalHeader()
            ->setSectionResizeMode(QHeaderView::Stretch);
}

void TTransactionEnd3Frame::resizeEvent(QResizeEvent *Event)
{
    TSpecSendFrame::resizeEvent(Event);
    // Later resizes leave the current row alone, so a cell the user has chosen is kept.
    if (!FResized) {
        // The first resize shows the payment grid's last row as the current one.
        FResized = true;
        MakeLastRowCurrent(qobject_cast<TStringGrid *>(Control("PaymentForms")));
    }
}

} // namespace console
