/*
 * Reads the concession values of a whole range of daily reports as a dialogue with the device.
 * Execute sends the range once, then repeats the "116#s" request and hands each answer to Parse.
 * Parse answers back through the "ReadingState" value: 2 after a report was added, 3 when the
 * range has ended. The lines gather in a local copy of the frame state, which is written back when
 * the loop is over.
 */
#include "FrameDailyReportsConcessionsInfo.h"

#include "DQX210.h"
#include "DateTimeSelector.h"

#include "FrameConcessions.h"
#include "FrameDailyReportConcessionsInfo.h"
#include <QDateTime>

using namespace console;

namespace {

} // namespace

// Numbers are closed by "/" and dates by CR. Index 1 selects the numbers; any other index selects
// the dates, the same split that React uses for the visible fields.
QByteArray DailyReportsRangePacket(const TFrameState &S)
{
    if (S.Index("RangeType") == 1)
        return "114#s" + S.Text("FromNumber") + '/' + S.Text("ToNumber") + '/';
    return "115#s" + SelectedMomentText(S, "FromDate", QStringLiteral("yyyy-MM-dd")) + '\r' +
           SelectedMomentText(S, "ToDate", QStringLiteral("yyyy-MM-dd")) + '\r';
}

const FrameSpec TDailyReportsConcessionsInfoFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TDailyReportsConcessionsInfoFrame";
    s.Base = TFrameBase::SendAndRead;
    s.Title = QStringLiteral("Odczyt wartości ulg z zakresu raportów dobowych");
    s.Flags = 2;
    s.Form = {
        Combo("RangeType", "Zakres",
              {"Zakres raportów określony za pomocą dat", "Zakres raportów określony za pomocą numerów"}),
        DateLine("FromDate", "Od", dtDate),
        DateLine("ToDate", "Do", dtDate),
        Edit("FromNumber", "Od", "0"),
        Edit("ToNumber", "Do", "10000"),
        Memo("Data", ""),
    };
    s.Ints = {{"ReadingState", 0}};
    s.React = [](TFrameState &S, const QString &Changed) {
        // An empty name means that no field was changed. Only then is the range preset to the year
        // up to now; later calls leave the chosen dates alone.
        if (Changed.isEmpty()) {
            const QDateTime now = QDateTime::currentDateTime();
            S["FromDate"].Date = EncodeDateTime(now.date().addYears(-1), now.time());
            S["ToDate"].Date = EncodeDateTime(now.date(), now.time());
        }
        // The two pairs of fields exclude each other: one is shown and enabled while the other is
        // hidden and disabled.
        const bool dates = S.Index("RangeType") != 1;
        for (const char *name : {"FromDate", "ToDate"}) {
            S[QLatin1String(name)].Visible = dates;
            S.Enable(QLatin1String(name), dates);
        }
        for (const char *name : {"FromNumber", "ToNumber"}) {
            S[QLatin1String(name)].Visible = !dates;
            S.Enable(QLatin1String(name), !dates);
        }
    };
    s.BuildRequest = [](TFrameState &, const TBuildContext &) { return TPackets{"116#s"}; };
    // One "116#s" answer: report "0" ends the range (state 3), any other adds its lines and an empty line.
    s.Parse = [](TFrameState &S, const QByteArray &Answer) {
        QByteArray number;
        bool limited = false;
        const QList<QByteArray> lines = DailyReportConcessionLines(Answer, number, limited);
        // The block has already been turned into lines when its number is tested, so those of the
        // closing report "0" are simply dropped.
        if (number.trimmed() == "0") {
            S.Ints["ReadingState"] = 3;
            return;
        }
        S.Ints["ReadingState"] = 2;
        S["Data"].Lines += lines;
        S["Data"].Lines.append(QByteArray());
    };
    return s;
}();

TDailyReportsConcessionsInfoFrame::TDailyReportsConcessionsInfoFrame(QWidget *Parent)
    : TSpecSendAndReadFrame(TDailyReportsConcessionsInfoFrameSpec, Parent)
{
}

// Replaces the single request and answer of the base frame with one range packet and a loop of
// reads. Parse must set "ReadingState" on each pass, because that value is what ends the loop.
void TDailyReportsConcessionsInfoFrame::Execute()
{
    Run([this] {
        TQX210 &link = *CommunicationObject;
        if (!link.StatusCheck && !Capturing())
            link.ClearInput();
        TFrameState s = State();
        s["Data"].Lines.clear();
        SendPacket(DailyReportsRangePacket(s));
        if (Capturing())
            return; // a recording takes the range request only: no answer comes
        // The answers go into the state and reach the memo once, also when a read fails.
        const TBuildContext context = Context();
        TFrameState none; // the request needs no field
        try {
            for (int answers = 0;; ++answers) {
                // The limit is tested before the next request, so no more than kMaxDeviceRecords
                // requests go out, and the limit line appears only when the end was not reached by
                // then.
                if (answers == kMaxDeviceRecords) {
                    s["Data"].Lines.append(ReadLimitLine());
                    break;
                }
                // BuildRequest returns a list with exactly one packet here, so front() takes all
                // of it.
                SendPacket(Spec().BuildRequest(none, context).front());
                QByteArray answer;
                ReadAnswer(answer);
                TSendAndReadFrame::ProcessAnswer(answer);
                Spec().Parse(s, answer);
                if (s.Ints["ReadingState"] == 3)
                    break;
            }
        } catch (...) {
            // The reports read before the failure are shown first, then the exception goes on to
            // Run.
            SetState(s);
            throw;
        }
        SetState(s);
    });
}
