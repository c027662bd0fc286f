#pragma once

// The periodical reports in two dialects: "PosNet" ("#o" with a report code, ranges by dates or by numbers
// of daily reports) and "QUELMAR" ("#o" for two kinds, "@y" monthly and "@b" settlement reports). A kind
// and range the dialect does not offer send nothing and show a warning.

#include "FrameDescription.h"

namespace console {

extern const FrameSpec TPeriodicalReportsFrameSpec;

namespace periodicalreports {

enum class TForm { None, Date, Number, Monthly, Settlement };
// The packet form and the "#o" code of a dialect, report kind and range item.
struct TReportChoice {
    TForm Form = TForm::None;
    QByteArray Code;
};
TReportChoice ReportChoice(int Dialect, int Kind, int Range);

// The range controls the report frames share: "ToDate" now and "FromDate" 365 days earlier, as created.
void SetDefaultReportDates(TFrameState &State);
// "RangeType" 0 shows and enables the date selectors "FromDate" and "ToDate" and hides the number edits
// "FromNumber" and "ToNumber"; 1 the opposite.
void ShowReportRange(TFrameState &State);

} // namespace periodicalreports

class TPeriodicalReportsFrame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TPeriodicalReportsFrame(QWidget *Parent = nullptr);
    // A combination without a packet shows the warning; the run then sends nothing.
    void BuildPackets(TPackets &Packets) override;
};

} // namespace console
