/*
 * Describes the cash-in and cash-out frames through one factory, which changes only the class
 * name, the wording and the command. The protocol version field steers everything: ReactCash uses
 * it to enable the fields that apply, and BuildCash uses it to choose between two packet layouts.
 * Both read the same form state, so a field added to one layout needs its rule in both functions.
 */
#include "FrameContribution.h"

using namespace console;

namespace {

// The payment form paid in euro: its own parameter instead of the index.
constexpr int EuroPaymentForm = 11;
// The payment form whose currency goes as the last extra line.
constexpr int CurrencyPaymentForm = 7;

bool Polish(const TFrameState &S)
{
    return S.Index("ProtocolVersion") == 0;
}

// Works out every enabled flag from the whole state, so it does not matter which field changed and
// the name is ignored.
void ReactCash(TFrameState &S, const QString &)
{
    const bool polish = Polish(S);
    S.Enable({"PaymentForm", "SignaturePlace", "ConfirmationNumberEnabled", "PayerNameEnabled"}, polish);
    S.Enable({"Value2", "Currency2"}, !polish);
    // Two conditions meet here: the first currency exists only in the Polish layout, and there
    // only for form 7.
    S.Enable("Currency1", polish && S.Index("PaymentForm") == CurrencyPaymentForm);
    S.Enable("ConfirmationNumber", S.On("ConfirmationNumberEnabled"));
    S.Enable("PayerName", S.On("PayerNameEnabled"));
}

// Command is "#i" or "#d"; the rest of the packet is the same for both directions.
TPackets BuildCash(const TFrameState &S, const TBuildContext &C, const QByteArray &Command)
{
    TPacketWriter w(C);
    // The other layout carries two amounts and the second currency. The payment form, signature
    // place and extra lines have no part in it, which is why ReactCash disables their switches.
    if (!Polish(S)) {
        w.Param(C.IgnoredParameter)
            .Command(Command)
            .Num(S.Text("Value1"))
            .Text(C.CashDeskName)
            .Text(C.CashierName)
            .Num(S.Text("Value2"))
            .Text(S.Text("Currency2"));
        return {w.Packet()};
    }
    const int form = S.Index("PaymentForm");
    // The list position is the protocol value, except that position 11 goes out as 99. "Karta" is
    // sent as 1, so a new entry in the middle of the combo would shift the codes after it.
    w.Param(form == EuroPaymentForm ? QByteArray("99") : QByteArray::number(form));
    // The second parameter is either 1 or absent; no 0 is sent for an unticked box.
    if (S.On("SignaturePlace"))
        w.Param(1);
    w.Command(Command).Num(S.Text("Value1"));
    // The extra lines stand by place: an empty one inside the list is an empty line, the empty ones at its
    // end are left out.
    QByteArrayList extra{C.E(C.CashDeskName), C.E(C.CashierName),
                         S.On("ConfirmationNumberEnabled") ? C.E(S.Text("ConfirmationNumber")) : QByteArray(),
                         S.On("PayerNameEnabled") ? C.E(S.Text("PayerName")) : QByteArray(),
                         form == CurrencyPaymentForm ? S.Text("Currency1") : QByteArray()};
    // With only the payer name ticked, the list is desk, cashier, empty, payer, empty. The last
    // entry is dropped, but the empty third one stays, so that the payer remains in fourth place.
    while (!extra.isEmpty() && extra.back().isEmpty())
        extra.removeLast();
    for (const QByteArray &line : extra)
        w.RawText(line);
    return {w.Packet()};
}

} // namespace

FrameSpec MakeCashMovementSpec(bool In)
{
    const QString pay = In ? QStringLiteral("wpłaty") : QStringLiteral("wypłaty");
    const QString payer = In ? QStringLiteral("wpłacającego") : QStringLiteral("wypłacającego");
    const QByteArray command = In ? "#i" : "#d";
    FrameSpec s;
    s.FrameClass = In ? "TContributionFrame" : "TDisbursementFrame";
    s.Title = In ? QStringLiteral("Wpłata do kasy") : QStringLiteral("Wypłata z kasy");
    s.Form = {
        Combo("ProtocolVersion", "", {"Polska wersja protokołu", "Macedońska wersja protokołu"}),
        Combo("PaymentForm", "Rodzaj " + pay + " 1",
              {"Gotówka", "Karta", "Czek", "Bon", "Inna", "Kredyt", "Konto klienta",
               "Waluta (protokół QUELMAR), Voucher (protokół \"QUELMAR zgodny\")", "Przelew", "Mobilna",
               "Voucher", "Wpłata w walucie € (EUR)"}),
        Edit("Value1", "Kwota " + pay + " 1", "440"),
        Edit("Currency1", "Waluta " + pay + " 1"),
        Edit("Value2", "Kwota " + pay + " 2", "2.34"),
        Edit("Currency2", "Waluta " + pay + " 2"),
        CheckBox("SignaturePlace", "Wydrukuj miejsce na podpis na potwierdzeniu"),
        CheckBox("ConfirmationNumberEnabled", "Numer pokwitowania"),
        Edit("ConfirmationNumber", "Numer pokwitowania"),
        CheckBox("PayerNameEnabled", "Nazwa " + payer),
        Edit("PayerName", "Nazwa " + payer),
    };
    s.React = &ReactCash;
    // The command is captured by value because the lambda lives on in the returned spec after this
    // function has ended.
    s.Build = [command](TFrameState &S, const TBuildContext &C) { return BuildCash(S, C, command); };
    return s;
}

const FrameSpec TContributionFrameSpec = MakeCashMovementSpec(true);
