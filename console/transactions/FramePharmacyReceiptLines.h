#pragma once

// The pharmacy printer's sale lines ("$a", "^a"): a grid of lines in two protocol variants, numbered from
// the frame's line number, storno lines for negative quantities, and "lpa" line-grid files.

#include "FrameDescription.h"

extern const console::FrameSpec TPharmacyReceiptLinesFrameSpec;

namespace console {
// The line-number setter over a state: a new value goes into the field and the "LineNumber" edit; the
// value the field already holds changes nothing.
void SetPharmacyLineNumber(TFrameState &State, int Number);
} // namespace console

class TPharmacyReceiptLinesFrame : public console::TSpecSendFrame, public console::ILineNumbered {
    Q_OBJECT
public:
    explicit TPharmacyReceiptLinesFrame(QWidget *Parent = nullptr);
    void SetLineNumber(int Number) override;
    // Sizes the variant's columns to their texts; column 0 takes the rest of the grid's width.
    void FitColumns();

protected:
    void ButtonClicked(const QString &Name) override;
    // A resize of the grid's viewport (the frame's resize reaching the grid) lays the columns out again.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
