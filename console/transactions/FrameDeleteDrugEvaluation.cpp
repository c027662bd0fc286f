/*
 * Describes a frame with one name field and builds a single "*c" packet from it. The field's key
 * is "Nazwa", and Build must use the same key.
 */
#include "FrameDeleteDrugEvaluation.h"

using namespace console;

const FrameSpec TDeleteDrugEvaluationFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDeleteDrugEvaluationFrame";
    s.Title = QStringLiteral("Kasowanie zapamiętanych danych wyceny leku");
    s.Flags = 1;
    s.Form = {Edit("Nazwa", "Nazwa", "Paracetamol")};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("*c").Text(S.Text("Nazwa")).Packet()};
    };
    return s;
}();
