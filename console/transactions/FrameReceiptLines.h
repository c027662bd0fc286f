#pragma once

// The item lines of an open receipt: one packet per filled grid row in one of seven protocol variants,
// deposit lines for tax rates "P...", the running line number, and the grid saved to and loaded from
// line-grid files.

#include "FrameDescription.h"

#include <QString>

extern QString rstrReceiptLinesDepositsHint;
extern QString rstrReceiptLinesFileFilter;
extern QString rstrReceiptLinesSaveTitle;
extern QString rstrReceiptLinesLoadTitle;
extern QString rstrReceiptLinesSaveFailed;
extern QString rstrReceiptLinesLoadFailed;

namespace console {

extern const FrameSpec TReceiptLinesFrameSpec;

// The own field that holds the number of the next line (mirrored in the edit "LineNumber").
inline const QString ReceiptLineNumberField = QStringLiteral("LineNumber");

// Sets the line number of a line frame's state: a new value is written into the "LineNumber" edit; the value
// the field already holds, with the edit showing it, changes nothing.
void SetStateLineNumber(TFrameState &State, int Number);

// The column headers of a receipt-lines variant (item index of "Protocol"); empty for no variant.
QStringList ReceiptLinesColumns(int Variant);

} // namespace console

class TReceiptLinesFrame : public console::TSpecSendFrame, public console::ILineNumbered {
    Q_OBJECT
public:
    explicit TReceiptLinesFrame(QWidget *Parent = nullptr);
    void SetLineNumber(int Number) override;
    // Sizes the visible columns to their texts; the first column takes the rest of the grid's width.
    void FitColumns();
    void SaveClick();
    void LoadClick();
    void DepositsClick();

protected:
    void ButtonClicked(const QString &Name) override;
    // The grid's resize sizes its columns again.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    bool FFitting = false;
};
