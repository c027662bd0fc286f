/*
 * Describes the buyer identifier form and builds one "$z" packet, whose leading parameters depend
 * on the type's list position.
 */
#include "FrameBuyerIdentifier.h"

namespace console {

const FrameSpec TBuyerIdentifierFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TBuyerIdentifierFrame";
    s.Title = QStringLiteral("Identyfikator nabywcy");
    s.Form = {
        Combo(QStringLiteral("IdentifierType"), QStringLiteral("Typ identyfikatora"),
              {QStringLiteral("NIP"), QStringLiteral("REGON"), QStringLiteral("PESEL"),
               QStringLiteral("Identyfikator zakupowy (IDZ)")},
              0),
        Edit(QStringLiteral("Identifier"), QStringLiteral("Identyfikator")),
    };
    // The frame sends NIP identifiers: the type list stays disabled.
    s.React = [](TFrameState &S, const QString &) { S.Enable(QStringLiteral("IdentifierType"), false); };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int type = S.Index(QStringLiteral("IdentifierType"));
        TPacketWriter w(C);
        // Positions 0 to 2 send 100 and the position plus one, so REGON at position 1 gives
        // "100;2". The last entry, and also -1 for no choice, sends 101 alone. Adding or moving an
        // entry changes these numbers.
        if (type >= 0 && type < 3)
            w.Param("100").Param(type + 1);
        else
            w.Param("101");
        w.Command("$z").RawText(S.Text(QStringLiteral("Identifier")));
        return TPackets{w.Packet()};
    };
    return s;
}();

} // namespace console
