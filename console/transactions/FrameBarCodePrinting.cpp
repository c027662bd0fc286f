/*
 * Describes a form with a code and a direction and turns it into one "$w" packet.
 */
#include "FrameBarCodePrinting.h"

using namespace console;

const FrameSpec TBarCodePrintingFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TBarCodePrintingFrame";
    s.Base = TFrameBase::Send;
    s.Title = QStringLiteral("Drukowanie kodu kresowego");
    s.Columns = 2;
    s.Form = {
        Edit("Code", "Kod", "1234567890"),
        InColumn(Combo("PrintingDirection", "Kierunek wydruku", {"Pionowy", "Poziomy"}), 1),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // Position 1, "Poziomy", sends 253; every other position, including -1 for no choice,
        // sends 254.
        const int command = S.Index("PrintingDirection") == 1 ? 253 : 254;
        return TPackets{TPacketWriter(C).Param(command).Command("$w").RawText(S.Text("Code"))};
    };
    return s;
}();
