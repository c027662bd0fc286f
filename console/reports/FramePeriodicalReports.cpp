/*
 * Orders a periodical report by sending one packet, laid out by the chosen dialect, report kind
 * and range. The two kind tables supply both the combo texts and the codes, so a combo index
 * doubles as a row index and must stay in step with its table. React refills the combos when the
 * dialect changes and swaps the range controls. Build passes the three indices to ReportChoice and
 * formats the packet for the form it returns. A combination without a form leaves the packet list
 * empty, which is the sign for BuildPackets to show the warning.
 */
#include "FramePeriodicalReports.h"

#include "DateTimeSelector.h"
#include "MessageBoxes.h"
#include "Translation.h"

namespace console {

QString rstrPeriodicalReportWarningCaption = QStringLiteral("Ostrzeżenie");
QString rstrPeriodicalReportNotSupported =
    QStringLiteral("Funkcjonalność nie jest obsługiwana dla wybranego zestawu parametrów.");

namespace periodicalreports {

namespace {

struct TKindRow {
    const char *Text;
    const char *DateCode;   // nullptr: not by dates
    const char *NumberCode; // nullptr: not by numbers
    // Read only for the QUELMAR rows. There a null DateCode goes with a form whose packet carries
    // no code, and does not mark the kind as missing.
    TForm QuelmarForm = TForm::Date;
};

// "PosNet": both ranges.
const TKindRow PosNetKinds[] = {
    {"Pełny (fiskalny)", "0", "16"},
    {"Podsumowanie sprzedaży (niefiskalny)", "1", "17"},
    {"Podsumowanie sprzedaży (fiskalny)", "2", "18"},
    {"Miesięczny pełny (fiskalny)", "6", nullptr},
    {"Miesięczne podsumowanie sprzedaży (niefiskalny)", "7", nullptr},
    {"Miesięczne podsumowanie sprzedaży (fiskalny)", "8", nullptr},
    {"Rozliczeniowy pełny (fiskalny)", "96", "96"},
    {"Rozliczeniowy - podsumowanie (niefiskalny)", "97", "97"},
    {"Rozliczeniowy - podsumowanie (fiskalny)", "98", "98"},
    {"Odczytu pamięci fiskalnej (niefiskalny)", nullptr, "100"},
};

// "QUELMAR": dates only.
const TKindRow QuelmarKinds[] = {
    {"Pełny (fiskalny)", "0", nullptr, TForm::Date},
    {"Podsumowanie sprzedaży (niefiskalny)", "1", nullptr, TForm::Date},
    {"Miesięczny pełny (fiskalny)", nullptr, nullptr, TForm::Monthly},
    {"Rozliczeniowy pełny (fiskalny)", nullptr, nullptr, TForm::Settlement},
};

// The position is the range number tested in ReportChoice and ShowReportRange: 0 for dates, 1 for
// numbers. QUELMAR gets only the first item.
const QStringList RangeItems{"Datami raportów dobowych", "Numerami raportów dobowych"};

template <std::size_t N> QStringList KindTexts(const TKindRow (&Rows)[N])
{
    QStringList texts;
    for (const TKindRow &row : Rows)
        texts.append(QString::fromUtf8(row.Text));
    return texts;
}

QByteArray PeriodDate(const TFrameState &S, const char *Name, const char *Format)
{
    return SelectedMomentText(S, QLatin1String(Name), QLatin1String(Format));
}

} // namespace

// Checks the indices before touching a table, so a combo without a selection (-1) ends as
// TForm::None. Examples: (0, 0, 1) gives Number with code "16"; (0, 3, 1) gives None because the
// monthly kind has no number code; (1, 2, 0) gives Monthly with an empty code.
TReportChoice ReportChoice(int Dialect, int Kind, int Range)
{
    if (Dialect == 0) {
        if (Kind < 0 || Kind >= static_cast<int>(std::size(PosNetKinds)))
            return {};
        const TKindRow &row = PosNetKinds[Kind];
        if (Range == 0 && row.DateCode)
            return {TForm::Date, row.DateCode};
        if (Range == 1 && row.NumberCode)
            return {TForm::Number, row.NumberCode};
        return {};
    }
    if (Dialect != 1 || Range != 0 || Kind < 0 || Kind >= static_cast<int>(std::size(QuelmarKinds)))
        return {};
    const TKindRow &row = QuelmarKinds[Kind];
    return {row.QuelmarForm, row.DateCode ? QByteArray(row.DateCode) : QByteArray()};
}

void SetDefaultReportDates(TFrameState &S)
{
    // The clock is read once, so both ends of the range come from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    S["ToDate"].Date = EncodeDateTime(now.date(), now.time());
    S["FromDate"].Date = EncodeDateTime(now.date().addDays(-365), now.time());
}

void ShowReportRange(TFrameState &S)
{
    const bool dates = S.Index("RangeType") == 0;
    for (const char *name : {"FromDate", "ToDate"}) {
        S[QLatin1String(name)].Visible = dates;
        S.Enable(QLatin1String(name), dates);
    }
    for (const char *name : {"FromNumber", "ToNumber"}) {
        S[QLatin1String(name)].Visible = !dates;
        S.Enable(QLatin1String(name), !dates);
    }
}

} // namespace periodicalreports

using namespace periodicalreports;

// Built during static initialization. RangeItems has to stay defined above it in this file, or the
// combo would be filled from a list not yet constructed.
const FrameSpec TPeriodicalReportsFrameSpec = [] {
    FrameSpec s;
    s.FrameClass = "TPeriodicalReportsFrame";
    s.Title = QStringLiteral("Raporty okresowe");
    s.Form = {
        Combo("ProtocolVersion", "Wersja protokołu", {"PosNet", "QUELMAR"}),
        Combo("RangeType", "Zakres określony", RangeItems),
        Combo("ReportType", "Rodzaj raportu", KindTexts(PosNetKinds)),
        DateLine("FromDate", "Od", dtDate),
        DateLine("ToDate", "Do", dtDate),
        Edit("FromNumber", "Od", "0"),
        Edit("ToNumber", "Do", "10000"),
    };
    s.React = [](TFrameState &S, const QString &Changed) {
        if (Changed.isEmpty())
            SetDefaultReportDates(S);
        if (Changed.isEmpty() || Changed == "ProtocolVersion") {
            const bool posNet = S.Index("ProtocolVersion") == 0;
            // Both combos go back to their first item together with the new lists: PosNet index 9
            // would point past the four QUELMAR rows. Index and Text are set as a pair so that
            // they agree.
            for (const auto &[name, items] :
                 {std::pair{"ReportType", posNet ? KindTexts(PosNetKinds) : KindTexts(QuelmarKinds)},
                  {"RangeType", posNet ? RangeItems : RangeItems.mid(0, 1)}}) {
                TControlState &combo = S[QLatin1String(name)];
                combo.Items = items;
                combo.Index = 0;
                combo.Text = ToBytes(items[0]);
            }
        }
        ShowReportRange(S);
    };
    s.Build = [](TFrameState &S, const TBuildContext &C) {
        const TReportChoice choice =
            ReportChoice(S.Index("ProtocolVersion"), S.Index("ReportType"), S.Index("RangeType"));
        // Each name ends with its own CR. Only the two "#o" forms append this block.
        const QByteArray optional =
            C.HasOptionalNames() ? C.E(C.CashDeskName) + '\r' + C.E(C.CashierName) + '\r' : QByteArray();
        switch (choice.Form) {
        case TForm::Date:
            // The format's trailing ";" separates the dates from the code: 1 January to 31
            // December 2024 with code 0 gives "24;01;01;24;12;31;0#o".
            return TPackets{PeriodDate(S, "FromDate", "yy;MM;dd;") + PeriodDate(S, "ToDate", "yy;MM;dd;") +
                            choice.Code + "#o" + optional};
        case TForm::Number:
            // Here the code comes first and the range follows the command: code 16 with the
            // default numbers gives "16#o0/10000/".
            return TPackets{choice.Code + "#o" + S.Text("FromNumber") + '/' + S.Text("ToNumber") + '/' +
                            optional};
        case TForm::Monthly:
            // The month is taken from "FromDate" alone; "ToDate" has no influence on this packet.
            return TPackets{PeriodDate(S, "FromDate", "yy;MM") + "@y"};
        case TForm::Settlement:
            // No code follows the second date, so its format has no closing ";".
            return TPackets{PeriodDate(S, "FromDate", "yy;MM;dd;") + PeriodDate(S, "ToDate", "yy;MM;dd") +
                            "@b"};
        case TForm::None:
            break;
        }
        return TPackets{};
    };
    return s;
}();

TPeriodicalReportsFrame::TPeriodicalReportsFrame(QWidget *Parent)
    : TSpecSendFrame(TPeriodicalReportsFrameSpec, Parent)
{
}

void TPeriodicalReportsFrame::BuildPackets(TPackets &Packets)
{
    TSpecSendFrame::BuildPackets(Packets);
    if (!Packets.empty())
        return;
    TMessageRequest box;
    box.Kind = TMessageKind::Warning;
    box.Caption = TranslateText(rstrPeriodicalReportWarningCaption);
    box.Text = TranslateText(rstrPeriodicalReportNotSupported);
    MessageBoxes().Show(box);
}

} // namespace console
