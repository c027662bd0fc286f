/*
 * Cancels a taxi receipt with one "xe" packet that carries the cashier, cash desk, system number
 * and trip data. The closing frame uses the same command but starts with parameter 1, so the
 * leading 0 here is what makes it a cancellation.
 */
#include "FrameTaxiReceiptCancel.h"

using namespace console;

const FrameSpec TTaxiReceiptCancelFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TTaxiReceiptCancelFrame";
    s.Title = QStringLiteral("Anulowanie paragonu taxi");
    s.Flags = 8;
    s.Form = {
        Edit("Cashier", "Kasjer", "Anna Nowak"),
        Edit("CashDesk", "Kasa", "001"),
        Edit("SystemNumber", "Nr systemowy", "Transakcja 234"),
        Edit("TripTime", "Czas trwania kursu [s]", "1920"),
        Edit("Distance", "Odległość przejechana [setki m]", "125"),
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C)
                            .Param(0)
                            .Command("xe")
                            .Text(S.Text("Cashier"))
                            .Text(S.Text("CashDesk"))
                            .RawText(S.Text("SystemNumber"))
                            .RawNum(S.Text("TripTime"))
                            .RawNum(S.Text("Distance"))
                            .Packet()};
    };
    return s;
}();
