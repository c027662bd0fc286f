/*
 * Describes the non-fiscal printout frame as data for the generic send frame. The chosen action
 * drives both halves: React opens the text and the print attributes for a line only, and Build
 * picks between two forms of the $kW packet.
 */
#include "FrameNonFiscalPrintoutOperations.h"

using namespace console;

namespace {

// Position of the line-printing entry in the ActionType list. Positions are also sent as the first
// parameter, so reordering that list changes the command.
constexpr int PrintLine = 1;

} // namespace

const FrameSpec TNonFiscalPrintoutOperationsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TNonFiscalPrintoutOperationsFrame";
    s.Base = TFrameBase::Send;
    s.Title = QStringLiteral("Wydruk niefiskalny");
    s.Flags = 1;
    s.Form = {
        Combo("ActionType", "",
              {"Rozpoczęcie wydruku niefiskalnego", "Wydrukowanie linii wydruku niefiskalnego",
               "Zakończenie wydruku niefiskalnego", "Anulowanie wydruku niefiskalnego"}),
        Edit("Text", "Tekst do wydrukowania", "Przykład tekstu do wydrukowania"),
        CheckList("Parameters", "Parametry",
                  {"Pogrubienie drukowanego tekstu", "Drukuj tekst w negatywie", "Wyśrodkuj drukowany tekst",
                   "Wyrównaj drukowany tekst do prawej", "Podkreśl drukowaną linię"}),
    };
    s.React = [](TFrameState &S, const QString &) {
        S.Enable({"Text", "Parameters"}, S.Index("ActionType") == PrintLine);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const int action = S.Index("ActionType");
        TPacketWriter w(C);
        // The other actions send just their position (0, 2 or 3) and a carriage return in place of
        // text.
        if (action != PrintLine)
            return TPackets{w.Param(action).Command("$kW").Raw("\r")};
        w.Param(PrintLine);
        // One digit per box in list order: bold and centred give 1, 0, 1, 0, 0 after the action.
        for (bool on : S["Parameters"].Checks)
            w.Param(on ? "1" : "0");
        return TPackets{w.Command("$kW").RawText(S.Text("Text"))};
    };
    return s;
}();
