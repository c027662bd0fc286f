/*
 * Turns one "113#X" block into readable lines and describes the frame that requests such a block
 * for a single report number. The parsing is a free function, since the frame for a range of
 * reports feeds its answers through it too.
 */
#include "FrameDailyReportConcessionsInfo.h"

#include "FrameConcessions.h"
#include "SeqUtils.h"

using namespace console;

QList<QByteArray> DailyReportConcessionLines(const QByteArray &Answer, QByteArray &Number, bool &Limited)
{
    ExtractToken(Answer, QByteArray("113#X"));
    Number = ExtractToken("/");
    QList<QByteArray> lines;
    lines.append("Nr raportu dobowego: " + Number);
    // The moment ends at CR, unlike the fields around it, which end at "/".
    lines.append("Data i czas raportu dobowego: " + ExtractToken("\r"));
    qlonglong announced = 0;
    const int n = DeviceRecordCount(ExtractToken("/"), Limited, &announced);
    lines.append(ToBytes(QStringLiteral("Ilość aktywnych ulg: %1").arg(announced)));
    lines.append("---");
    // Three tokens are taken per concession, so a count of 2 reads six. Each has its own
    // statement: inside one expression C++ would not guarantee that they are read in order.
    for (int i = 0; i < n; ++i) {
        lines.append("Indeks ulgi: " + ExtractToken("/"));
        lines.append(ToBytes(QStringLiteral("Wartość ulgi: ")) + ExtractToken("/"));
        lines.append(ToBytes(QStringLiteral("Ilość udzielonych ulg: ")) + ExtractToken("/"));
    }
    if (Limited)
        lines.append(ReadLimitLine());
    return lines;
}

const FrameSpec TDailyReportConcessionsInfoFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDailyReportConcessionsInfoFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt wartości ulg dla danego raportu dobowego");
    s.Flags = 2;
    s.Form = {Edit("DailyReportNumber", "Numer raportu dobowego"), Memo("Data", "")};
    s.BuildRequest = [](TFrameState &S, const TBuildContext &) {
        // The parser adds to the memo, so the previous report is removed here.
        S["Data"].Lines.clear();
        return TPackets{"113#s" + S.Text("DailyReportNumber") + "/"};
    };
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QByteArray number;
        bool limited = false;
        S["Data"].Lines += DailyReportConcessionLines(Answer, number, limited);
    };
    return s;
}();
