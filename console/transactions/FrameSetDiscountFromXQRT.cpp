/*
 * Puts three typed fields into one "@sd" packet: item number, discount and printed description.
 * The form only supplies starting values, and Build does no arithmetic on them.
 */
#include "FrameSetDiscountFromXQRT.h"

using namespace console;

const FrameSpec TSetDiscountFromXQRTFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TSetDiscountFromXQRTFrame";
    s.Title = QStringLiteral("Zmodyfikowanie pozycji paragonu o naliczony rabat");
    s.Flags = 1;
    s.Form = {
        Edit("PositionIndex", "Numer pozycji", "1"),
        Edit("DiscountValue", "Wartość rabatu w groszach", "10"),
        Edit("DiscountDescription", "Opis rabatu do wydrukowania na paragonie", "Rabat przysłany z serwera"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        // The discount is typed in grosze, as its caption says, so the default 10 means 0.10 zł on
        // item 1.
        return TPackets{TPacketWriter(C)
                            .Command("@sd")
                            .RawNum(S.Text("PositionIndex"))
                            .RawNum(S.Text("DiscountValue"))
                            .RawText(S.Text("DiscountDescription"))
                            .Packet()};
    };
    return s;
}();
