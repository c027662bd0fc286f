/*
 * Drives a card payment through one action combo whose index decides everything else. Indexes 0 to
 * 2 are orders, sent by Build; 3 and 4 are questions, sent by BuildRequest and answered through
 * Parse. React enables just the buttons and fields that suit the chosen action, using the same
 * index ranges. Reordering the combo's entries therefore means changing all four functions.
 */
#include "FrameEFTPayment.h"

#include "SeqUtils.h"

using namespace console;

namespace {

const QStringList DataEdits{"TransactionId",  "GrossAmount",   "NetAmount",    "VATAmount",
                            "CashbackAmount", "CashbackLimit", "CurrencyCode", "AdditionalData"};

} // namespace

const FrameSpec TEFTPaymentFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEFTPaymentFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Płatność elektroniczna na terminalu EFT");
    s.Form = {
        Combo("ActionType", "Akcja",
              {"Zlecenie sprawdzenia stanu ostatniej transakcji", "Zlecenie płatności elektronicznej",
               "Zlecenie przerwania procesowania realizowanej płatności",
               "Pytanie o stan bieżącej transakcji", "Pytanie o stan ostatniej transakcji"},
              1),
        Edit("TransactionId", "Numer paragonu", "123"),
        Edit("GrossAmount", "Kwota brutto", "123"),
        Edit("NetAmount", "Kwota netto", "100"),
        Edit("VATAmount", "Kwota VAT", "23"),
        Edit("CashbackAmount", "Kwota cashback", "0"),
        Edit("CashbackLimit", "Limit cashback", "1000"),
        Edit("CurrencyCode", "Kod waluty", "PLN"),
        Edit("AdditionalData", "Dodatkowe dane"),
        Memo("DataRead", "Odczytane informacje"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (!Changed.isEmpty() && Changed != QLatin1String("ActionType"))
            return;
        const int action = S.Index("ActionType");
        // Aborting, index 2, needs no payment data, so the edits are off while sending stays on.
        // With nothing selected, index -1, the edits and both buttons are disabled.
        S.Enable(DataEdits, action == 0 || action == 1);
        S.Enable("ButtonSend", action >= 0 && action <= 2);
        S.Enable({"ButtonRead", "DataRead"}, action == 3 || action == 4);
        for (const QString &name : DataEdits + QStringList{"ButtonSend", "ButtonRead", "DataRead"})
            S[name].Visible = true;
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int action = S.Index("ActionType");
        // An abort carries no fields. The two questions fall through to the empty packet list
        // below, since they belong to BuildRequest.
        if (action == 2)
            return TPackets{"2^q"};
        if (action != 0 && action != 1)
            return TPackets{};
        TPacketWriter w(C);
        // The action number itself is the first field after the command. The preselected action
        // with the sample values sends 1, 123, 123, 100, 23, 0, 1000, PLN and an empty last field,
        // in that order.
        w.Command("^q").RawNum(QByteArray::number(action)).RawText(S.Text("TransactionId"));
        for (const char *name : {"GrossAmount", "NetAmount", "VATAmount", "CashbackAmount", "CashbackLimit"})
            w.RawNum(S.Text(QLatin1String(name)));
        w.RawText(S.Text("CurrencyCode")).RawText(S.Text("AdditionalData"));
        return TPackets{w.Packet()};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["DataRead"].Lines.clear();
        const int action = S.Index("ActionType");
        // The question's number is the index less two: 3 asks "1?q", 4 asks "2?q". For other
        // actions the old lines are cleared but nothing is asked.
        if (action == 3)
            return TPackets{"1?q"};
        if (action == 4)
            return TPackets{"2?q"};
        return TPackets{};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["DataRead"].Lines;
        const auto line = [&lines](const QString &Caption, const QByteArray &Value) {
            lines.append(ToBytes(Caption) + Value);
        };
        // Each later extraction continues where the previous one stopped, so the order of the
        // calls must follow the answer's fields. Codes and amounts end with a slash, the texts
        // with a carriage return; a wrong delimiter would shift the fields after it.
        ExtractToken(Answer, "$q");
        const QByteArray result = ExtractToken("/");
        if (result == "0")
            line(QStringLiteral("Rezultat: Transakcja zakończona niepowodzeniem"), {});
        else if (result == "1")
            line(QStringLiteral("Rezultat: Transakcja zakończona pomyślnie"), {});
        line(QStringLiteral("Kod błędu: "), ExtractToken("/"));
        line(QStringLiteral("Token karty płatniczej: "), ExtractToken("\r"));
        line(QStringLiteral("Nazwa agenta rozliczeniowego: "), ExtractToken("\r"));
        line(QStringLiteral("Identyfikator terminala: "), ExtractToken("\r"));
        line(QStringLiteral("Identyfikator transakcji: "), ExtractToken("\r"));
        line(QStringLiteral("Kwota płatności: "), ExtractToken("/"));
        line(QStringLiteral("Kwota cashback: "), ExtractToken("/"));
        // The state code and message are read only for the question about the current transaction.
        // The combo is consulted again here, so it must still show the action that was asked.
        if (S.Index("ActionType") == 3) {
            line(QStringLiteral("Kod stanu transakcji: "), ExtractToken("/"));
            line(QStringLiteral("Komunikat o stanie transakcji: "), ExtractToken("\r"));
        }
    };
    return s;
}();
