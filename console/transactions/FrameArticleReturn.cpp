/*
 * Builds a one-field form whose amount, written as a number after the command, makes up a single
 * "#z" packet.
 */
#include "FrameArticleReturn.h"

using namespace console;

const FrameSpec TArticleReturnFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TArticleReturnFrame";
    s.Title = QStringLiteral("Zwrot towaru");
    s.Flags = 1;
    s.Form = {Edit("Amount", "Kwota")};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("#z").Num(S.Text("Amount")).Packet()};
    };
    return s;
}();
