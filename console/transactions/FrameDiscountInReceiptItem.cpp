/*
 * Describes the frame for a discount or surcharge on one receipt item. The form starts with the
 * three shared choices and adds the item's own fields; Build sends the choices as parameters
 * before "$L" and the rest after it.
 */
#include "FrameDiscountInReceiptItem.h"

#include "FrameDiscountInTaxGroup.h"

using namespace console;

const FrameSpec TDiscountInReceiptItemFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDiscountInReceiptItemFrame";
    s.Title = QStringLiteral("Rabat / narzut do pozycji paragonu");
    s.Form = RateKindAndDescriptionLines();
    s.Form.insert(s.Form.end(),
                  {
                      Edit("Total", "Wartosci pozycji przed rabatem / narzutem", "100"),
                      Edit("Name", "Nazwa rabatu / narzutu", "Rabat dla stalych klientów"),
                      Edit("Percent", "Procent rabatu/narzutu (0 - gdy rabat kwotowy)", "10"),
                      Edit("Value", "Kwota rabatu/narzutu (uzupelnic równiez gdy rabat procentowy)", "10"),
                  });
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The discount kind counts from 0 in the list and from 1 in the packet: "Narzut
        // procentowy", index 1, goes as 2. Percentage and amount are both sent as typed, neither
        // worked out from the other, and the name goes with every description kind.
        return TPackets{TPacketWriter(C)
                            .Param(S.Index("PTU"))
                            .Param(S.Index("DiscountType") + 1)
                            .Param(S.Index("DescriptionType"))
                            .Command("$L")
                            .Num(S.Text("Total"))
                            .Num(S.Text("Percent"))
                            .Num(S.Text("Value"))
                            .Text(S.Text("Name"))
                            .Packet()};
    };
    return s;
}();
