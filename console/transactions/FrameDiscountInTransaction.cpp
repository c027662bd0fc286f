/*
 * Describes the frame for a discount or surcharge during a transaction and builds one "$n" packet
 * from its three fields, the name ahead of the value.
 */
#include "FrameDiscountInTransaction.h"

using namespace console;

const FrameSpec TDiscountInTransactionFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDiscountInTransactionFrame";
    s.Title = QStringLiteral("Rabat / narzut w trakcie transakcji");
    s.Form = {
        Combo("DiscountType", "Rodzaj rabatu",
              {"Brak", "Rabat procentowy", "Narzut procentowy", "Rabat kwotowy", "Narzut kwotowy",
               "Rabat procentowy natychmiastowy", "Narzut procentowy natychmiastowy",
               "Rabat kwotowy natychmiastowy", "Narzut kwotowy natychmiastowy"}),
        Edit("DiscountName", "Nazwa rabatu", "Promocja"),
        Edit("DiscountValue", "Wartość rabatu", "10"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The kind goes out as its list index without an offset, because "Brak" takes place 0:
        // "Rabat procentowy natychmiastowy" is sent as 5. Reordering the list would change the
        // codes. Name and value are sent for "Brak" too.
        return TPackets{TPacketWriter(C)
                            .Param(S.Index("DiscountType"))
                            .Command("$n")
                            .Text(S.Text("DiscountName"))
                            .Num(S.Text("DiscountValue"))
                            .Packet()};
    };
    return s;
}();
