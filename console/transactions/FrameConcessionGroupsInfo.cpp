/*
 * Reads the concession groups and lists them as text lines. The request empties the memo, and
 * Parse adds the count, one line per group and, if the reading was cut short, a closing line that
 * says so.
 */
#include "FrameConcessionGroupsInfo.h"

#include "FrameConcessions.h"
#include "SeqUtils.h"

using namespace console;

const FrameSpec TConcessionGroupsInfoFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TConcessionGroupsInfoFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt danych zaprogramowanych grup ulg");
    s.Flags = 2;
    s.Form = {Memo("Data", "")};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        S["Data"].Lines.clear();
        return TPackets{"111#s"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QList<QByteArray> &lines = S["Data"].Lines;
        ExtractToken(Answer, QByteArray("111#X"));
        bool limited = false;
        qlonglong announced = 0;
        // The two counts differ on purpose: announced is the device's own number for the first
        // line, while n is capped and drives the loop.
        const int n = DeviceRecordCount(ExtractToken(";"), limited, &announced);
        lines.append(ToBytes(QStringLiteral("Ilość grup ulg: %1").arg(announced)));
        for (int i = 1; i <= n; ++i) {
            const QByteArray index = ExtractToken("/");
            const QByteArray name = ExtractToken("\r");
            // Index and name are joined in as the bytes received; only the fixed Polish text needs
            // ToBytes.
            lines.append(ToBytes(QStringLiteral("Grupa ulg nr %1 o indeksie ").arg(i)) + index +
                         ToBytes(QStringLiteral(" ma nazwę \"")) + name + '"');
        }
        if (limited)
            lines.append(ReadLimitLine());
    };
    return s;
}();
