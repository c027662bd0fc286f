/*
 * Sends one terminal operation and shows whether it succeeded. BuildRequest clears the old result
 * before asking, and Parse adds the new one.
 */
#include "FrameEFT.h"

#include "SeqUtils.h"

using namespace console;

const FrameSpec TEFTFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEFTFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Operacje z terminalem płatniczym");
    s.Flags = 4;
    s.ReadCaption = QStringLiteral("Wyślij i odbierz");
    s.Form = {
        Combo("ForceType", "Operacja",
              {"Wykonaj parowanie kasy z terminalem", "Usuń powiązanie kasy z terminalem",
               "Uruchom aplikację terminala\t"},
              2),
        Memo("Info", "Wynik operacji"),
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Info"].Lines.clear();
        // The operation number is the combo index plus one: the preselected index 2 sends
        // "3?EFTa".
        return TPackets{QByteArray::number(S.Index("ForceType") + 1) + "?EFTa"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        // This call hands over the answer; the next one names only a delimiter and continues after
        // it.
        ExtractToken(Answer, "$EFTa");
        S["Info"].Lines.append(ToBytes(ExtractToken("/") == "0"
                                           ? QStringLiteral("Wykonanie zadania nie powiodło się")
                                           : QStringLiteral("Wykonanie zadania powiodło się")));
    };
    return s;
}();
