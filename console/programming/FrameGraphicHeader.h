#pragma once

// The graphic header of the device's printouts: a bitmap file stored with "0^f" in raw 128-byte blocks, or
// deleted with "1^f" (hidden from the tree).

#include "FrameDescription.h"

extern const console::FrameSpec TGraphicHeaderFrameSpec;

// Reads the file for its packets: a missing file is told and nothing is sent.
class TGraphicHeaderFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TGraphicHeaderFrame(QWidget *Parent = nullptr);
    void BuildPackets(TPackets &Packets) override;
};
