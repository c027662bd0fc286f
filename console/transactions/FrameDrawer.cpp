/*
 * Describes a frame with no form fields, whose one fixed packet stays the same whatever the
 * frame's state holds.
 */
#include "FrameDrawer.h"

using namespace console;

const FrameSpec TDrawerFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDrawerFrame";
    s.Title = QStringLiteral("Szuflada");
    s.SendCaption = QStringLiteral("Otwórz");
    // Drawer 1, and the blank the command carries.
    s.Build = [](TFrameState &, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Raw("1$d ").Packet()};
    };
    return s;
}();
