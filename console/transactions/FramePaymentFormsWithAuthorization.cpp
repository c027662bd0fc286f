/*
 * Collects one payment form with its currency and card fields and turns it into a single $b
 * packet. React keeps the fields in step with the kind: PaymentTypeChange parks the values of
 * fields in S.Ints and S.Texts, empties them, and brings back those the new kind uses. Build
 * relies on this emptying, since it runs the same calls for every kind and unused fields pass on
 * empty values.
 */
#include "FramePaymentFormsWithAuthorization.h"

#include "PaymentGridDelegate.h"

namespace console {

namespace {

const QStringList CurrencyControls{"ValueType", "CurrencyName", "ExchangeRatePrecision", "ExchangeRate",
                                   "CurrencyAmount"};
const QStringList CardControls{"EFT", "CashbackAmount"};

// Controls with items are saved by index, the others by text.
bool IsList(const TControlState &Control)
{
    return !Control.Items.isEmpty();
}

// The value of each enabled dependent control is saved and cleared; the controls of the chosen kind are
// enabled and get their saved values back.
void PaymentTypeChange(TFrameState &S)
{
    for (const QString &name : CurrencyControls + CardControls) {
        TControlState &c = S[name];
        // A disabled control was emptied earlier; saving it again would overwrite its parked value
        // with a blank. So "EUR" typed under Waluta survives a switch to Karta and on to a third
        // kind.
        if (!c.Enabled)
            continue;
        if (IsList(c)) {
            S.Ints[name] = c.Index;
            c.Index = -1;
        } else {
            S.Texts[name] = c.Text;
        }
        c.Text.clear();
    }
    const QByteArray kind = S.Text("PaymentType");
    S.Enable(CurrencyControls, kind == ToBytes(QStringLiteral("Waluta")));
    S.Enable(CardControls, kind == "Karta");
    for (const QString &name : CurrencyControls + CardControls) {
        TControlState &c = S[name];
        if (!c.Enabled)
            continue;
        if (IsList(c)) {
            // A list never parked before gets -1, meaning no choice. The text is rebuilt from the
            // index, so both stay in agreement.
            c.Index = S.Ints.value(name, -1);
            c.Text = c.Index >= 0 && c.Index < c.Items.size() ? ToBytes(c.Items[c.Index]) : QByteArray();
        } else {
            c.Text = S.Texts.value(name);
        }
    }
}

// Keeps an unchosen list apart from its first entry: "Reszta" gives 1, "Płatność" gives 0, and an
// emptied list gives an empty parameter.
QByteArray IndexOrEmpty(const TFrameState &S, const QString &Name)
{
    const int index = S.Index(Name);
    return index < 0 ? QByteArray() : QByteArray::number(index);
}

} // namespace

const FrameSpec TPaymentFormsWithAuthorizationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPaymentFormsWithAuthorizationFrame";
    s.Title = QStringLiteral("Obsługa form płatności z autoryzacją ");
    s.Form = {
        Combo("Protocol", "Wersja protokołu", {"QUELMAR", "QUELMAR zgodny"}),
        Combo("PaymentType", "Forma płatności", PaymentFormNames(false)),
        Combo("Operation", "Rodzaj obsługi", {"Zgłoszenie formy płatności", "Anulowanie formy płatności"}),
        Edit("Amount", "Kwota", "57.23"),
        Combo("ValueType", "Typ wartości", {"Płatność", "Reszta"}),
        Edit("CurrencyName", "Nazwa waluty", "EUR"),
        Combo("ExchangeRatePrecision", "Precyzja kursu", {"0", "1", "2", "3", "4"}, 4),
        Edit("ExchangeRate", "Kurs", "44671"),
        Edit("CurrencyAmount", "Kwota waluty", "12,81"),
        Combo("EFT", "Do terminala EFT", {"Bez autoryzacji", "Z autoryzacją"}),
        Edit("CashbackAmount", "Kwota cashback", "100.00"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // The refill has to come first, because PaymentTypeChange decides by the text selected in
        // the refilled list.
        if (Changed.isEmpty() || Changed == "Protocol")
            S.Refill("PaymentType", PaymentFormNames(S.Index("Protocol") == 1));
        if (Changed.isEmpty() || Changed == "Protocol" || Changed == "PaymentType")
            PaymentTypeChange(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // Cancelling sends 2 and reporting sends 0. The payment type goes out as its plain index,
        // as this list has no empty item in front.
        w.Param(S.Index("Operation") == 1 ? "2" : "0")
            .Param(S.Index("PaymentType"))
            .Param("0")
            .Param("0")
            .Param(IndexOrEmpty(S, "ValueType"))
            .Param(IndexOrEmpty(S, "ExchangeRatePrecision"))
            .Param(IndexOrEmpty(S, "EFT"))
            .Command("$b")
            .Num(S.Text("Amount"))
            .Text(S.Text("CurrencyName"))
            .RawText(S.Text("ExchangeRate"))
            .Num(S.Text("CurrencyAmount"))
            .Num(S.Text("CashbackAmount"));
        return TPackets{w.Packet()};
    };
    return s;
}();

} // namespace console
