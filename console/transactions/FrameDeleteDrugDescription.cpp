/*
 * Describes a frame with one name field, prefilled with a sample, and builds a single "*z" packet
 * that carries the name as its text.
 */
#include "FrameDeleteDrugDescription.h"

using namespace console;

const FrameSpec TDeleteDrugDescriptionFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDeleteDrugDescriptionFrame";
    s.Title = QStringLiteral("Kasowanie opisu działania leku");
    s.Flags = 1;
    s.Form = {Edit("Name", "Nazwa", "Paracetamol")};
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("*z").Text(S.Text("Name")).Packet()};
    };
    return s;
}();
