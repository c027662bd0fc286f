/*
 * Starts a taxi receipt with one "xh" packet. React enables the line count and the customer
 * identifier according to two drop-downs, and Build turns the drop-down positions, the check box
 * and up to three memo lines into parameters and text fields.
 */
#include "FrameTaxiReceiptOpen.h"

using namespace console;

const FrameSpec TTaxiReceiptOpenFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTaxiReceiptOpenFrame";
    s.Title = QStringLiteral("Rozpoczęcie paragonu taxi");
    s.Flags = 8;
    s.Form = {
        Combo("ReceiptType", "Rodzaj paragonu", {"ON-LINE", "OFF-LINE"}, 0),
        Edit("LinesCount", "Ilość linii", "1"),
        Edit("RegistrationNumber", "Nr rejestracyjny", "KR 4711A"),
        Edit("TaxiNumber", "Nr boczny", "1624"),
        Memo("AdditionalLines", "Linie dodatkowe"),
        Combo("CustomerIdType", "Identyfikator klienta", {"Brak", "1 - NIP", "2 - REGON", "3 - PESEL"}, 0),
        Edit("CustomerId", "", "", 13),
        CheckBox("PLInNIP", "NIP sprzedawcy ma być poprzedzony literami PL"),
    };
    s.React = [](TFrameState &S, const QString &) {
        // A line count is needed for "OFF-LINE" receipts alone; Build writes 0 for "ON-LINE"
        // whatever the field holds.
        S.Enable("LinesCount", S.Index("ReceiptType") == 1);
        S.Enable("CustomerId", S.Index("CustomerIdType") > 0);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QList<QByteArray> &memo = S["AdditionalLines"].Lines;
        // The announced number and the lines written below come from this one value, so they
        // agree: four memo lines give 3, and an empty memo gives 0.
        const int lines = static_cast<int>(qMin<qsizetype>(memo.size(), 3));
        TPacketWriter w(C);
        w.Param(S.Index("ReceiptType") == 1 ? S.Text("LinesCount") : QByteArray("0"))
            .Param(lines)
            .Param(1)
            .Param(S.Index("CustomerIdType"))
            .Param(S.Checked("PLInNIP") ? 1 : 0)
            .Command("xh");
        for (int i = 0; i < lines; ++i)
            w.Text(memo[i]);
        // The identifier's kind travels in the parameters above, its text here, ahead of the
        // registration and side numbers.
        w.RawText(S.Text("CustomerId")).RawText(S.Text("RegistrationNumber")).RawText(S.Text("TaxiNumber"));
        return TPackets{w.Packet()};
    };
    return s;
}();
