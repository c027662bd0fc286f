/*
 * Asks the device for its programmed graphics with "?f" and shows the parsed numbers in a
 * read-only list. The request and the answer meet in the List lines of the frame state:
 * BuildRequest empties them and Parse replaces them.
 */
#include "FrameProgrammedGraphicIndexes.h"

#include "GraphicText.h"

using namespace Qt::Literals::StringLiterals;
using namespace console;

const FrameSpec TProgrammedGraphicIndexesFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TProgrammedGraphicIndexesFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = u"Indeksy zaprogramowanych grafik"_s;
    // The answer's frame and check digits are removed, not tested.
    s.AnswerCheck = TAnswerCheck::None;
    s.Form = {[] {
        TFormLine l = Memo(u"List"_s, QString());
        l.ReadOnly = true;
        return l;
    }()};
    s.Stretch = u"List"_s;
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // Cleared before asking, so numbers from an earlier read do not remain if no answer gets
        // parsed.
        S[u"List"_s].Lines.clear();
        return TPackets{"?f"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> lines;
        for (const QString &line : ProgrammedGraphicIndexes(Answer))
            lines.append(line.toLatin1());
        S[u"List"_s].Lines = lines;
    };
    return s;
}();
