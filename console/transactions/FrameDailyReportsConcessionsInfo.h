#pragma once

// Reading the concession values over a range of daily reports: the range by dates ("115#s") or numbers
// ("114#s") is sent without an answer, then "116#s" reads one report after another until the device answers
// report "0", or until kMaxDeviceRecords reports have come (a device that never ends the range).

#include "FrameDescription.h"

extern const console::FrameSpec TDailyReportsConcessionsInfoFrameSpec;

// The range request of the state's range kind.
QByteArray DailyReportsRangePacket(const console::TFrameState &State);

class TDailyReportsConcessionsInfoFrame : public console::TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TDailyReportsConcessionsInfoFrame(QWidget *Parent = nullptr);
    void Execute() override;
};
