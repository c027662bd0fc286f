/*
 * Ends a taxi receipt with one "xe" packet. React fills in the trip times and keeps the discount
 * field in step with the discount kind; Build then reads the same fields and writes them in the
 * order of the command, which is not the order of the form.
 */
#include "FrameTaxiReceiptClose.h"

#include "DateTimeSelector.h"
#include "FramePharmacy.Shared.h"

#include <QDateTime>

using namespace console;

const FrameSpec TTaxiReceiptCloseFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTaxiReceiptCloseFrame";
    s.Title = QStringLiteral("Zakończenie paragonu taxi");
    s.Flags = 8;
    s.Form = {
        Edit("Cashier", "Kasjer", "Anna Nowak"),
        Edit("CashDesk", "Kasa", "001"),
        Combo("DiscountType", "Rodzaj rabatu", {"Brak", "Rabat %", "Doplata %", "Rabat zl", "Doplata zl"}, 0),
        Label("DiscountLabel", ""),
        Edit("Discount", "", "0"),
        Edit("Total", "Razem", "150"),
        Edit("Cash", "Wpłata", "200"),
        Edit("SystemNumber", "Nr systemowy", "Transakcja 234"),
        Edit("Distance", "Odległ. [setki m]", "125"),
        DateLine("TripStartDateAndTime", "Początek kursu", dtDateTime),
        DateLine("TripEndDateAndTime", "Koniec kursu", dtDateTime),
        Memo("AdditionalLines", "Dodatkowe linie"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        // Times are set when React runs without the name of a changed field; later edits pass a
        // name and keep what the user entered.
        if (Changed.isEmpty()) {
            const QDateTime now = QDateTime::currentDateTime();
            S["TripStartDateAndTime"].Date = EncodeDateTime(now.date(), now.time());
            // The sample trip lasts 32 minutes and may end on the next day, so the date is taken
            // from the end moment too.
            const QDateTime end = now.addSecs(32 * 60);
            S["TripEndDateAndTime"].Date = EncodeDateTime(end.date(), end.time());
        }
        // Indexed by discount kind; entry 0 is blank because "Brak" has no value to label.
        static const QStringList captions{"", "Rabat %", "Dopłata %", "Rabat zł", "Dopłata zł"};
        const int kind = S.Index("DiscountType");
        S["DiscountLabel"].Caption = captions.value(kind);
        S.Enable("Discount", kind > 0);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const QList<QByteArray> &memo = S["AdditionalLines"].Lines;
        // At most three memo lines are sent, and the same number is announced in the second
        // parameter. A memo of five lines gives 3 and its first three lines.
        const int lines = static_cast<int>(qMin<qsizetype>(memo.size(), 3));
        TPacketWriter w(C);
        w.Param(1).Param(lines).Param(1).Param(S.Index("DiscountType")).Command("xe");
        w.Text(S.Text("Cashier")).Text(S.Text("CashDesk")).RawText(S.Text("SystemNumber"));
        for (int i = 0; i < lines; ++i)
            w.Text(memo[i]);
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        // Cash comes before the total here, although the form shows the total first.
        w.RawNum(S.Text("Cash"))
            .RawNum(S.Text("Total"))
            .RawNum(S.Text("Discount"))
            .RawText(frames::DateParams(S, "TripStartDateAndTime", format))
            .RawText(frames::DateParams(S, "TripEndDateAndTime", format))
            .RawNum(S.Text("Distance"));
        return TPackets{w.Packet()};
    };
    return s;
}();
