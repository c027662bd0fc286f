/*
 * Describes a frame without form fields: Build ignores the state and sends the bare command "*a",
 * so nothing narrows what is deleted.
 */
#include "FrameDeleteAllDrugEvaluations.h"

using namespace console;

const FrameSpec TDeleteAllDrugEvaluationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDeleteAllDrugEvaluationsFrame";
    s.Title = QStringLiteral("Kasowanie zapamiętanej listy wycen leków");
    s.Flags = 1;
    s.Build = [](TFrameState &, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("*a").Packet()};
    };
    return s;
}();
