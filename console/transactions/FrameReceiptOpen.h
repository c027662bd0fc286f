#pragma once

// The receipt start in six protocol variants: line count, additional lines, customer identifier and, for
// the Kenyan variant, the credit and debit notes with their reference number. Building the packet starts the
// linked line frames' numbering at 1 again.

#include "FrameDescription.h"
#include "OperationsDlg.h"

#include <QPointer>

namespace console {
extern const FrameSpec TReceiptOpenFrameSpec;
} // namespace console

class TReceiptOpenFrame : public console::TSpecSendFrame, public console::ILineFramesUser {
    Q_OBJECT
public:
    explicit TReceiptOpenFrame(QWidget *Parent = nullptr);
    void SetLineFrames(TBasicFrame *ReceiptLines, TBasicFrame *PharmacyLines) override;
    void BuildPackets(TPackets &Packets) override;

private:
    QPointer<TBasicFrame> FReceiptLines, FPharmacyLines;
};
