/*
 * Builds and sends the command that ends fiscal mode, with or without a settlement report. React
 * sets the date range and enables the report fields, Build turns the choice into one packet, and
 * Execute asks for confirmation between building and sending, so nothing reaches the device before
 * the answer is Yes.
 */
#include "FrameEndFiscalMode.h"

#include "DQX210.h"
#include "DateTimeSelector.h"
#include "MessageBoxes.h"
#include "Translation.h"

using namespace console;

QString rstrEndFiscalModeQuestion = QStringLiteral(
    "Ta operacja spowoduje NIEODWRACALNE \r\nprzestawienie drukarki w tryb tylko do odczytu.\r\n\r\nCzy "
    "rzeczywiście tego chcesz?");
QString rstrEndFiscalModeCaption = QStringLiteral("UWAGA!");

const FrameSpec TEndFiscalModeFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TEndFiscalModeFrame";
    s.Title = QStringLiteral("Zakończenie trybu fiskalnego");
    s.Form = {
        Radio("Mode", "", {"Bez wydruku raportu rozliczeniowego", "Z wydrukiem raportu rozliczeniowego"}),
        Combo("ReportType", "Rodzaj raportu rozliczeniowego", {"Pełny", "Podsumowanie"}),
        DateLine("FromDate", "Od", dtDate),
        DateLine("ToDate", "Do", dtDate),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty()) {
            // An empty Changed marks the opening of the form; later changes leave the dates alone,
            // so a range the user has set is kept.
            S["FromDate"].Date = EncodeDateTime(QDate(2000, 1, 1), QTime());
            S["ToDate"].Date = EncodeDateTime(QDate::currentDate(), QTime());
        }
        if (Changed.isEmpty() || Changed == QLatin1String("Mode"))
            S.Enable(QStringList{"ReportType", "FromDate", "ToDate"}, S.Index("Mode") == 1);
    };
    s.Build = [](TFrameState &S, const TBuildContext &) {
        // No choice at all also takes this path, so a report is requested just for an explicit
        // Mode 1.
        if (S.Index("Mode") != 1)
            return TPackets{"1@a"};
        // The two dates each end with a carriage return and the report type with a slash: "2@a",
        // from, to, then "0/" for the full report or "1/" for the summary.
        return TPackets{"2@a" + SelectedMomentText(S, "FromDate", "yyyy-MM-dd") + '\r' +
                        SelectedMomentText(S, "ToDate", "yyyy-MM-dd") + '\r' +
                        QByteArray::number(S.Index("ReportType")) + '/'};
    };
    return s;
}();

TEndFiscalModeFrame::TEndFiscalModeFrame(QWidget *Parent) : TSpecSendFrame(TEndFiscalModeFrameSpec, Parent) {}

void TEndFiscalModeFrame::Execute()
{
    Run([this] {
        // Built first: a date that is no real date is corrected before the irreversible question.
        TPackets packets;
        BuildPackets(packets);
        TMessageRequest question;
        question.Kind = TMessageKind::Warning;
        question.Caption = TranslateText(rstrEndFiscalModeCaption);
        question.Text = TranslateText(rstrEndFiscalModeQuestion);
        question.Buttons = {TMessageButton::Yes, TMessageButton::No};
        // Any result other than Yes ends the run with no packet sent.
        if (MessageBoxes().Show(question) != TMessageButton::Yes)
            return;
        for (const QByteArray &packet : packets)
            CommunicationObject->Send(packet, 3, 0, SecretRanges(packet));
    });
}
