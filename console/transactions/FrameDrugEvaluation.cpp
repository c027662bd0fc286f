/*
 * Describes the form for pricing one drug and turns it into a single "*w" packet. The controls'
 * names link the parts: the form creates them, React and the box table look them up to fill the
 * date and enable the amounts, and Build reads them again when sending. The packet's fields carry
 * no names, so the order of Build's lists is the protocol and does not follow the form's layout.
 */
#include "FrameDrugEvaluation.h"

#include "FramePharmacy.Shared.h"

#include <QDate>

using namespace console;

namespace {

// Each "do not print" box enables its amount; the amount is sent either way.
const frames::TBoxEdits AmountBoxes{
    {"NieDrukujLimit", "Limit"},
    {"NieDrukujPonadLimit", "PonadLimit"},
    {"NieDrukujOplataPodst", "OplataPodst"},
    {"NieDrukujDoplata", "Doplata"},
    {"NieDrukujRefundacja", "Refundacja"},
};

} // namespace

const FrameSpec TDrugEvaluationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDrugEvaluationFrame";
    s.Title = QStringLiteral("Wycena leku");
    s.Flags = 1;
    s.Columns = 2;
    s.Form = {
        Edit("Nazwa", "Nazwa", "Paracetamol"),
        Edit("PostacDawka", "Postać / dawka", "tabl.powl. 0.5 g"),
        Edit("Opakowanie", "Opakowanie", "20 szt"),
        Edit("Oplata", "Opłata", "11.23"),
        Edit("Ilosc", "Ilość", "1"),
        Edit("Cena", "Cena", "29.99"),
        Edit("PTU", "PTU", "B"),
        Edit("VAT", "Kwota PTU", "2.10"),
        Edit("Wartosc", "Wartość", "29.99"),
        Edit("Platne", "Płatne", "Gotówka"),
        Edit("KasaNr", "Numer kasy", "1"),
        Edit("Wydal", "Wydał", "Anna Nowak"),
        Edit("RefundacjaOpis", "Refundacja (opis)", "R3"),
        Edit("Refundator", "Refundator", "KCh:17"),
        Edit("Wojewodztwo", "Województwo", "malopolskie"),
        Edit("IloscLekospis", "Ilość (lekospis)"),
        Combo("TrybPracyObcinacza", "Zakończenie",
              {"Z całkowitym odcięciem", "Bez odcięcia", "Z częściowym odcięciem"}, 0),
        InColumn(Edit("Data", "Data"), 1),
        InColumn(Edit("Recepta", "Recepta", "Rp. U30"), 1),
        InColumn(Edit("Pacjent", "Pacjent", "Jan Kowalski"), 1),
        InColumn(Edit("Lekarz", "Lekarz", "Piotr Wiśniewski"), 1),
        InColumn(CheckBox("NieDrukujLimit", "Limit"), 1),
        InColumn(Edit("Limit", "", "26.80"), 1),
        InColumn(CheckBox("NieDrukujPonadLimit", "Ponad limit"), 1),
        InColumn(Edit("PonadLimit", "", "3.19"), 1),
        InColumn(CheckBox("NieDrukujOplataPodst", "Opłata podst."), 1),
        InColumn(Edit("OplataPodst", "", "11.23"), 1),
        InColumn(CheckBox("NieDrukujDoplata", "Dopłata"), 1),
        InColumn(Edit("Doplata", "", "3.19"), 1),
        InColumn(CheckBox("NieDrukujRefundacja", "Refundacja"), 1),
        InColumn(Edit("Refundacja", "", "18.76"), 1),
    };
    // An empty Changed marks the first pass, made before the user has changed a control. Only then
    // is today's date filled in, so a date typed later is not overwritten. The boxes are applied
    // on each call, which also brings the amounts in line with the boxes' starting state.
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            S["Data"].Text = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        frames::EnableByBoxes(S, AmountBoxes);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        w.Param(S.Index("TrybPracyObcinacza"));
        // Doplata goes before OplataPodst, the reverse of the form; the amounts at the packet's
        // end keep this same order.
        for (const char *box : {"NieDrukujLimit", "NieDrukujPonadLimit", "NieDrukujDoplata",
                                "NieDrukujOplataPodst", "NieDrukujRefundacja"})
            w.Param(frames::Flag(S, box));
        w.Command("*w");
        // Ilosc and KasaNr go out as text although their sample values are numbers; the amounts
        // that follow the texts go through Num.
        for (const char *text : {"Nazwa", "PostacDawka", "Opakowanie", "PTU", "Ilosc", "KasaNr", "Platne",
                                 "Recepta", "RefundacjaOpis", "Wydal", "Data", "IloscLekospis", "Pacjent",
                                 "Lekarz", "Refundator", "Wojewodztwo"})
            w.Text(S.Text(text));
        for (const char *amount : {"Wartosc", "Cena", "VAT", "Oplata", "Limit", "PonadLimit", "Doplata",
                                   "OplataPodst", "Refundacja"})
            w.Num(S.Text(amount));
        return TPackets{w.Packet()};
    };
    return s;
}();
