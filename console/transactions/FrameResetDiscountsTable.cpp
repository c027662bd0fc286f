/*
 * A send frame with no input fields: its Build ignores the frame state and returns one packet
 * holding the bare "@dc" command.
 */
#include "FrameResetDiscountsTable.h"

using namespace console;

const FrameSpec TResetDiscountsTableFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TResetDiscountsTableFrame";
    s.Title = QStringLiteral("Zerowanie tabeli definicji rabatów");
    s.Flags = 1;
    s.SendCaption = QStringLiteral("Wyzeruj");
    s.Build = [](TFrameState &, const TBuildContext &C) {
        return TPackets{TPacketWriter(C).Command("@dc").Packet()};
    };
    return s;
}();
