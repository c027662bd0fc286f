#pragma once

// The closing reports the device prints on one packet each, with no answer read: the daily report ("#r"),
// the non-resetting daily report ("$kX", a hidden command), the cash state ("#t") and the shift report in
// three layouts ("#k"; "#f" with payment forms in fixed slots; "#m" with a free list of payment forms and
// deposits).

#include "FrameDescription.h"

#include <QStringList>

namespace console {

class TPaymentGridDelegate;

extern const FrameSpec TDailyReportFrameSpec;
extern const FrameSpec TNonResettingDailyReportFrameSpec;
extern const FrameSpec TCashFrameSpec;
extern const FrameSpec TShiftReportFrameSpec;
extern const FrameSpec TShiftReport2FrameSpec;
extern const FrameSpec TShiftReport3FrameSpec;

namespace closingreports {

// The options dialog's optional data in full: the cash-register and the cashier line (both, encoded) when
// either name is set, else nothing.
QByteArray FullOptionalData(const TBuildContext &C);
// The short form: the cash-register line alone, when that name is set.
QByteArray ShortOptionalData(const TBuildContext &C);

// A "#f" grid's names and amounts without the header row, the empty amounts at the end dropped with their
// names (empty amounts inside the list keep their places).
struct TSlotList {
    QList<QByteArray> Names, Amounts;
};
TSlotList SlotList(const TControlState &Grid);

// The payment kinds of the "#m" kind column; the index is the kind code sent.
const QStringList &ShiftPaymentKinds();
// The code of a kind cell: its index in the kinds (any case), 0 for an empty cell, -1 for an unknown text.
int ShiftPaymentKindCode(const QByteArray &Cell);

// The rows of a "#m" grid that are sent.
struct TShiftEntry {
    int Kind = 0;
    QByteArray Amount, Name;
};
// Payment forms: every row whose amount, trimmed, is not empty; the kind from the kind cell's text.
QList<TShiftEntry> ShiftPaymentForms(const TControlState &Grid);
// Deposits: every row whose amount (column 0, untrimmed) is not empty, with its name (column 1).
QList<TShiftEntry> ShiftDeposits(const TControlState &Grid);

inline constexpr int ShiftPaymentRows = 32;
// The most entries a "#m" list announces.
inline constexpr int ShiftListLimit = 222;

} // namespace closingreports

// The shift report with a free list of payment forms: the kind column's drop-down of payment kinds.
class TShiftReport3Frame : public TSpecSendFrame {
    Q_OBJECT
public:
    explicit TShiftReport3Frame(QWidget *Parent = nullptr);
    TPaymentGridDelegate *Delegate() const { return FDelegate; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    TPaymentGridDelegate *FDelegate;
    bool FResized = false;
};

} // namespace console
