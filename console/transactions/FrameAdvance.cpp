/*
 * Describes the three-column advance payment form and turns its state into a single "@z" packet.
 */
#include "FrameAdvance.h"

namespace console {

const FrameSpec TAdvanceFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TAdvanceFrame";
    s.Title = QStringLiteral("Zaliczka");
    s.Columns = 3;
    s.Form = {
        InColumn(
            Combo("Action", "Akcja",
                  {"Zaliczka", "Rozliczenie zaliczki", "STORNO zaliczki", "STORNO rozliczenia zaliczki"}),
            0),
        InColumn(Edit("ArticleName", "Opis", "Telewizor"), 0),
        InColumn(Edit("TaxRate", "Stawka VAT", "A", 9), 1),
        InColumn(Edit("Amount", "Wartość", "100", 9), 1),
        InColumn(Edit("ExtraCharge", "Do dopłaty", "900", 9), 2),
    };
    // The description is encoded; the rate and the amounts go as typed.
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // The list position itself is the parameter, counted from 0, so "Rozliczenie zaliczki"
        // sends 1. The order of the combo entries is therefore part of the protocol and must not
        // change with the captions.
        w.Param(S.Index("Action"))
            .Command("@z")
            .Text(S.Text("ArticleName"))
            .RawText(S.Text("TaxRate"))
            .RawNum(S.Text("Amount"))
            .RawNum(S.Text("ExtraCharge"));
        return TPackets{w.Packet()};
    };
    return s;
}();

} // namespace console
