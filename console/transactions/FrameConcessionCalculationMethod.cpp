/*
 * Lets the user either program the calculation method or read it back, with one form for both. The
 * chosen task decides which button and list are enabled; sending puts the method's list position
 * before "$r", and reading turns the answered number back into a list position.
 */
#include "FrameConcessionCalculationMethod.h"

#include "SeqUtils.h"

using namespace console;

const FrameSpec TConcessionCalculationMethodFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionCalculationMethodFrame";
    s.Base = TFrameBase::SendOrRead;
    s.Title = QStringLiteral("Metoda liczenia rabatu / ulgi");
    s.Form = {
        Combo("Task", "Akcja", {"Zaprogramuj metodę liczenia ulgi", "Odczytaj metodę liczenia ulgi"}),
        Combo("Method", "Metoda",
              {"Bezpośrednia: kwota ulgi = kwota × ulga%",
               "Pośrednia: kwota ulgi = kwota × (100% + ulga%) - kwota"}),
    };
    // Programming sends the chosen method; reading clears the choice until the answer chooses it.
    s.React = [](TFrameState &S, const QString &Changed) {
        // A change of the method also arrives here. Without this return it would reset the list to
        // position 0, and the second method could not be chosen.
        if (!Changed.isEmpty() && Changed != QLatin1String("Task"))
            return;
        const bool program = S.Index("Task") == 0;
        S.Enable({"ButtonSend", "Method"}, program);
        S.Enable("ButtonRead", !program);
        S["Method"].Index = program ? 0 : -1;
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        return TPackets{QByteArray::number(S.Index("Method")) + "$r"};
    };
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Method"].Index = -1;
        return TPackets{"2$r"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        ExtractToken(Answer, "$R");
        bool ok = false;
        const int method = ExtractToken("/").trimmed().toInt(&ok);
        // Only a number that is a valid list position is chosen: "1" selects the indirect method,
        // while "2" or text gives -1, no choice.
        S["Method"].Index = ok && method >= 0 && method < S["Method"].Items.size() ? method : -1;
    };
    return s;
}();
