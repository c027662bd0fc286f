/*
 * Builds one "$Y" packet from the discount kind, the description kind, the subtotal and the value.
 * The description rules are shared through FrameDiscountInTaxGroup.h: it supplies the drop-down's
 * items, EnableUserDescription and WriteUserDescription.
 */
#include "FrameSubtotalDiscount.h"

#include "FrameDiscountInTaxGroup.h"

using namespace console;

const FrameSpec TSubtotalDiscountFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSubtotalDiscountFrame";
    s.Title = QStringLiteral("Rabat / narzut do paragonu od podsumy");
    s.Form = {
        Combo("DiscountType", "Rodzaj rabatu",
              {"Brak", "Rabat procentowy", "Narzut procentowy", "Rabat kwotowy", "Narzut kwotowy"}),
        Combo("DescriptionType", "Opis rabatu", DiscountDescriptionKinds()),
        Edit("Subtotal", "Podsuma", "100"),
        Edit("Value", "Wartosc rabatu"),
        Edit("Description", "Nazwa rabatu / narzutu", "Rabat dla stałych klientów"),
    };
    s.React = [](TFrameState &S, const QString &) { EnableUserDescription(S); };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        TPacketWriter w(C);
        // Drop-down positions go out as codes, so "Rabat kwotowy" is 3; reordering the items would
        // change the command's meaning.
        w.Param(S.Index("DiscountType"))
            .Param(S.Index("DescriptionType"))
            .Command("$Y")
            .Num(S.Text("Subtotal"))
            .Num(S.Text("Value"));
        WriteUserDescription(w, S);
        return TPackets{w.Packet()};
    };
    return s;
}();
