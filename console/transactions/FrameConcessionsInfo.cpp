/*
 * Describes a send-and-read frame that asks for the concession indexes with "110#s" and lists the
 * answer in the "Data" memo. The request empties the memo and the parser only appends to it, so a
 * request has to be built before its answer is parsed.
 */
#include "FrameConcessionsInfo.h"

#include "FrameConcessions.h"
#include "SeqUtils.h"

using namespace console;

const FrameSpec TConcessionsInfoFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionsInfoFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt indeksów zaprogramowanych ulg");
    s.Flags = 2;
    s.Form = {Memo("Data", "")};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"110#s"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["Data"].Lines;
        // This call hands over the answer; the later ones give only a delimiter and read on from
        // there, so their order must be the order of the fields.
        ExtractToken(Answer, QByteArray("110#X"));
        bool limited = false;
        qlonglong announced = 0;
        // A count the device cannot hold stops at the reader's limit, with a line that says so.
        const int n = DeviceRecordCount(ExtractToken(";"), limited, &announced);
        // The announced count is shown, not n: after a capped read it is larger than the number of
        // index lines below it.
        lines.append(ToBytes(QStringLiteral("Ilość ulg: %1").arg(announced)));
        for (int i = 1; i <= n; ++i)
            lines.append(ToBytes(QStringLiteral("Indeks ulgi nr %1: ").arg(i)) + ExtractToken("/"));
        if (limited)
            lines.append(ReadLimitLine());
    };
    return s;
}();
