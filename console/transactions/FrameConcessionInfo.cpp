/*
 * Reads one concession by its index and writes its fields into a memo, one per line. The request
 * empties the memo first. Each ExtractToken call continues where the last one stopped, so the
 * lines must be built in the order of the answer's fields.
 */
#include "FrameConcessionInfo.h"

#include "SeqUtils.h"

using namespace console;

const FrameSpec TConcessionInfoFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionInfoFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt danych ulgi");
    s.Flags = 2;
    s.Form = {Edit("ConcessionIndex", "Indeks ulgi"), Memo("Data", "")};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"112;" + S.Text("ConcessionIndex") + "#s"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["Data"].Lines;
        ExtractToken(Answer, "112#X");
        lines.append("Indeks ulgi: " + ExtractToken("/"));
        lines.append("Indeks grupy ulg: " + ExtractToken("/"));
        QByteArray value = ExtractToken("/");
        // A trailing "$" marks an amount and is cut off before display: "50$" becomes "50 zł",
        // while "50" becomes "50 %".
        if (value.endsWith('$')) {
            value.chop(1);
            lines.append(ToBytes(QStringLiteral("Wysokość ulgi: %1 zł").arg(FromBytes(value))));
        } else {
            lines.append(ToBytes(QStringLiteral("Wysokość ulgi: ")) + value + " %");
        }
        lines.append(ToBytes(QStringLiteral("Wartość ulgi (paragon): ")) + ExtractToken("/"));
        lines.append(ToBytes(QStringLiteral("Wartość ulgi (drukarka): ")) + ExtractToken("/"));
        lines.append("Nazwa ulgi: \"" + ExtractToken("\r") + '"');
    };
    return s;
}();
