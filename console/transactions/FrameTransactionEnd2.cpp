/*
 * Sends one "$x" packet that carries cash, card, cheque, voucher, deposits and change as fixed
 * fields, each with a flag from its check box. On every change the reaction works out the edits'
 * states anew from the boxes, the protocol and the discount type, whichever control was changed.
 * The build step does not look at those states: it copies flags, texts and amounts into one
 * structure and hands it to the link's builder.
 */
#include "FrameTransactionEnd2.h"

#include "FrameTransactionEndShared.h"

namespace console {

namespace {

// The values are the positions in the "Protocol" combo, so both orders must match.
enum TProtocol { FiveLines, ThreeLines, Macedonian };

// Each box and the edits it enables.
const QList<QPair<QString, QStringList>> Boxes{
    {"UseCash", {"Cash"}},
    {"UseCard", {"Card", "CardName"}},
    {"UseCheque", {"Cheque", "ChequeName"}},
    {"UseVoucher", {"Voucher", "VoucherName"}},
    {"UseChange", {"Change"}},
    {"UseLines", {"Lines"}},
    {"UseDepositsIn", {"DepositsIn"}},
    {"UseDepositsOut", {"DepositsOut"}},
};
// Currencies are kept apart from the boxes' own edits because they need two conditions, the box
// and the Macedonian version.
const QList<QPair<QString, QString>> Currencies{
    {"UseCard", "CardCurrency"}, {"UseCheque", "ChequeCurrency"}, {"UseVoucher", "VoucherCurrency"}};

} // namespace

const FrameSpec TTransactionEnd2FrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTransactionEnd2Frame";
    s.Title = QStringLiteral("Akceptacja transakcji z formami płatności (1)");
    s.Columns = 3;
    s.Form = {
        InColumn(Combo("Protocol", "Wersja protokołu",
                       {"3 - 5 linii dodatkowych", "3, 4 - 3 linie dodatkowe", "Macedońska"}),
                 0),
        InColumn(Edit("Total", "Razem", "1"), 0),
        InColumn(CheckBox("UseCash", "Wpłata"), 0),
        InColumn(Edit("Cash", "Kwota", "2"), 0),
        InColumn(Edit("Cash2", "Wpłata 2", "2"), 0),
        InColumn(Combo("DiscountType", "Rodzaj rabatu",
                       {"Brak", "Rabat %", "Dopłata %", "Rabat zł", "Dopłata zł"}),
                 0),
        InColumn(Edit("Discount", "Rabat %", "0"), 0),
        InColumn(CheckBox("UseChange", "Reszta"), 0),
        InColumn(Edit("Change", "Kwota", "0"), 0),
        InColumn(Edit("Cashier", "Kod kasjera", "00A"), 0),
        InColumn(CheckBox("UseCard", "Karta"), 1),
        InColumn(Edit("Card", "Kwota", "0"), 1),
        InColumn(Edit("CardName", "Nazwa", "VISA"), 1),
        InColumn(Edit("CardCurrency", "Waluta", "PLN"), 1),
        InColumn(CheckBox("UseCheque", "Czek"), 1),
        InColumn(Edit("Cheque", "Kwota", "0"), 1),
        InColumn(Edit("ChequeName", "Nazwa"), 1),
        InColumn(Edit("ChequeCurrency", "Waluta", "PLN"), 1),
        InColumn(CheckBox("UseVoucher", "Bon"), 1),
        InColumn(Edit("Voucher", "Kwota", "0"), 1),
        InColumn(Edit("VoucherName", "Nazwa"), 1),
        InColumn(Edit("VoucherCurrency", "Waluta", "PLN"), 1),
        InColumn(CheckBox("UseLines", "Linie dodatkowe"), 2),
        InColumn(Memo("Lines", "",
                      {"Linia dodatkowa nr 1", "Linia dodatkowa nr 2", "Linia dodatkowa nr 3",
                       "Linia dodatkowa nr 4", "Linia dodatkowa nr 5"}),
                 2),
        InColumn(Label("DepositsLabel", "Kaucja"), 2),
        InColumn(CheckBox("UseDepositsIn", "Pobrana"), 2),
        InColumn(Edit("DepositsIn", "Kwota", "0"), 2),
        InColumn(CheckBox("UseDepositsOut", "Zwrócona"), 2),
        InColumn(Edit("DepositsOut", "Kwota", "0"), 2),
        InColumn(CheckBox("ShortEnd", "Skrócone podsumowanie", true), 2),
        InColumn(Combo("EndType", "Zakończenie", {"Normalne", "Bez odcięcia", "Tryb blokowy"}), 2),
    };
    s.React = [](TFrameState &S, const QString &) {
        const bool macedonian = S.Index("Protocol") == Macedonian;
        for (const auto &[box, edits] : Boxes)
            S.Enable(edits, S.Checked(box));
        // The second payment and the currencies need both conditions: with the card box checked
        // under the first protocol, "Card" and "CardName" open while "CardCurrency" stays closed.
        S.Enable("Cash2", macedonian && S.Checked("UseCash"));
        for (const auto &[box, edit] : Currencies)
            S.Enable(edit, macedonian && S.Checked(box));
        // The discount edit opens only for a type above 0, and only while the type combo is itself
        // enabled.
        transactionend::DiscountTypeChange(S, S.Enabled("DiscountType"));
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        using transactionend::Encoded;
        const int protocol = S.Index("Protocol");
        // With the box off the list is empty but still exists, since the structure holds a pointer
        // to it until the packet is built. A limit of -1 takes every memo line, while the first
        // version keeps five of, say, seven.
        const QStringList lines =
            S.Checked("UseLines")
                ? transactionend::EncodedLines(C, S["Lines"].Lines, protocol == FiveLines ? 5 : -1)
                : QStringList();
        qx210cmd::TTransactionEnd2 t;
        // Five lines always in the first version (missing ones empty), else as many as the memo holds.
        t.LineLimit = protocol == FiveLines ? 5 : -1;
        t.Lines = &lines;
        t.N2 = S.Index("EndType");
        t.N3 = S.Checked("ShortEnd");
        t.N4 = S.Index("DiscountType");
        t.N5 = S.Checked("UseCash");
        t.N6 = S.Checked("UseCard");
        t.N7 = S.Checked("UseCheque");
        t.N8 = S.Checked("UseVoucher");
        t.N9 = S.Checked("UseDepositsIn");
        t.N10 = S.Checked("UseDepositsOut");
        t.N11 = S.Checked("UseChange");
        // Free texts are encoded here, one by one, which is why the builder is given the
        // PreEncoded context at the end and not the form's own.
        t.T1 = Encoded(C, S.Text("Cashier"));
        t.T2 = Encoded(C, S.Text("CardName"));
        t.T3 = Encoded(C, S.Text("ChequeName"));
        t.T4 = Encoded(C, S.Text("VoucherName"));
        // The amounts go whatever the boxes say.
        t.A1 = S.Text("Total");
        t.A2 = S.Text("Discount");
        t.A3 = S.Text("Cash");
        t.A4 = S.Text("Card");
        t.A5 = S.Text("Cheque");
        t.A6 = S.Text("Voucher");
        t.A7 = S.Text("DepositsIn");
        t.A8 = S.Text("DepositsOut");
        t.A9 = S.Text("Change");
        // Set only for the Macedonian version, the one in which the second payment and the
        // currencies can be edited; their fields are filled in every version all the same.
        t.OptionsOn = protocol == Macedonian;
        t.A10 = S.Text("Cash2");
        t.X1 = Encoded(C, S.Text("CardCurrency"));
        t.X2 = Encoded(C, S.Text("ChequeCurrency"));
        t.X3 = Encoded(C, S.Text("VoucherCurrency"));
        return TPackets{qx210cmd::TransactionEnd2(transactionend::PreEncoded(C), t)};
    };
    return s;
}();

} // namespace console
