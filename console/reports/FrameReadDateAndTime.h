#pragma once

// Reading the device clock: "#c" (after the link's ignored parameter), its "#C" answer shown in the selector.

#include "FrameSendAndRead.h"

class TDateTimeSelector;

// The moment of a "#C" answer (year + 2000); -1 when a field is no integer or the date or time is invalid.
double ClockAnswerMoment(const QByteArray &Answer);

class TReadDateAndTimeFrame : public TSendAndReadFrame {
    Q_OBJECT
public:
    explicit TReadDateAndTimeFrame(QWidget *Parent = nullptr);

    TDateTimeSelector *DateAndTime;

    void BuildRequestPackets(TPackets &Packets) override;
    // The answer is decoded as it came (no frame or check-digit test).
    void ProcessAnswer(const QByteArray &Answer) override;
};
