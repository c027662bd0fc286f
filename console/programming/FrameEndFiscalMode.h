#pragma once

// Ending the device's fiscal mode for good: "1@a", or "2@a" with a settlement report over a date range,
// sent only after the technician confirms the warning.

#include "FrameDescription.h"

extern const console::FrameSpec TEndFiscalModeFrameSpec;
extern QString rstrEndFiscalModeQuestion;
extern QString rstrEndFiscalModeCaption;

class TEndFiscalModeFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TEndFiscalModeFrame(QWidget *Parent = nullptr);

    // The link and port checks, the question, then the packets with flags 3: no progress, no status checks.
    void Execute() override;
};
