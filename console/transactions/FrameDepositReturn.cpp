/*
 * Describes a frame with one amount field and builds a single "#w" packet, in which the context's
 * ignored parameter comes before the command.
 */
#include "FrameDepositReturn.h"

using namespace console;

const FrameSpec TDepositReturnFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDepositReturnFrame";
    s.Title = QStringLiteral("Zwrot kaucji");
    s.Form = {Edit("Amount", "Wartość kaucji")};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{
            TPacketWriter(C).Param(C.IgnoredParameter).Command("#w").Text(S.Text("Amount")).Packet()};
    };
    return s;
}();
