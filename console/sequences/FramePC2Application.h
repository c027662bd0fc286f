#pragma once

// The device functions that serve an application on the device's second computer port (PC2): starting,
// reading, cancelling and confirming its transactions ("^s"), the commands and transaction state it
// exchanges with the device ("^r"), and the modem lines of the auxiliary ports ("^m").

#include "FrameDescription.h"

#include <QByteArray>
#include <QList>

namespace console {

extern const FrameSpec TPC2ApplicationControlFrameSpec;
extern const FrameSpec TApplicationStateControlFrameSpec;
extern const FrameSpec TModemLinesControlFrameSpec;

// The lines a "^s" answer adds to the PC2 frame's answer memo: status, options, value type, value, data.
QList<QByteArray> PC2ApplicationAnswerLines(const QByteArray &Answer);
// The lines a "^r" answer adds to the application-state frame's answer memo: function, transaction type,
// the options (a mask that is no number counts as every bit), amount and data.
QList<QByteArray> ApplicationStateAnswerLines(const QByteArray &Answer);
// The line mask of a "^m" answer; raises EConvertError when it is no number.
int ModemLinesAnswerMask(const QByteArray &Answer);

// The modem-lines frame sends its read request through the second port when "Komunikacja za pomocą PC2" is
// ticked (the answer still comes through the printer port); its send run always writes to the printer port.
class TModemLinesControlFrame : public TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TModemLinesControlFrame(QWidget *Parent = nullptr);

    void BuildSendPackets(TPackets &Packets) override;
    void BuildRequestPackets(TPackets &Packets) override;

private:
    void ChoosePort();
};

} // namespace console
