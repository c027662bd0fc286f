#pragma once

// Setting the device clock: the moment of the selector (the computer's time at first) goes out with "$c".

#include "FrameSend.h"

#include "DQX210.Commands.h"

class QDateTime;
class QPushButton;
class TDateTimeSelector;

// "YY;MM;DD;HH;NN;SS$c" and the optional name lines.
QByteArray SetDateAndTimePacket(const QDateTime &Moment, const qx210cmd::TPacketContext &Context);

class TSetDateAndTimeFrame : public TSendFrame {
    Q_OBJECT
public:
    explicit TSetDateAndTimeFrame(QWidget *Parent = nullptr);

    TDateTimeSelector *DateAndTime;
    QPushButton *SynchronizeDateAndTime;

    void BuildPackets(TPackets &Packets) override;
};
