#pragma once

// Tunnelling: the device passes bytes between the computer and its auxiliary ports through "^x" commands
// (a port's send queue written, its receive queue read). One frame sends a single "^x" command by hand and
// shows its answer; the test frame writes and reads numbered byte patterns through a port and checks their
// order, size and timing.

#include "FrameDescription.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace console {

extern QString rstrTunnelBadSize;
extern QString rstrTunnelBadByte;
extern QString rstrTunnelTimeout;

// ---- the manual command ----

// A "^x" answer's number, the text after "^x" up to "/" (Data false), or the digits after that number up to
// CR, upper-cased (Data true).
QByteArray TunnelAnswerField(const QByteArray &Answer, bool Data);

// The port number of a port item: the text before its first blank ("5 - PP4n" is 5).
QByteArray TunnelPortNumber(const QByteArray &PortItem);
// The one "^x" packet of the form's function, port, queue, byte count and tail.
QByteArray TunnelingPacket(const TFrameState &State);

extern const FrameSpec TTransmissionTunnelingFrameSpec;

// The described frame with the choice of port at build: "Komunikacja za pomocą PC2" sends the request of a
// read run through the second port.
class TTransmissionTunnelingFrame : public TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TTransmissionTunnelingFrame(QWidget *Parent = nullptr);
    void BuildSendPackets(TPackets &Packets) override;
    void BuildRequestPackets(TPackets &Packets) override;
};

// ---- the test ----

// The values of a pattern: "Binarny" 0 to 255, "Ascii" 65 to 122.
struct TTunnelTestRange {
    int First = 0;
    int Last = 255;
};
TTunnelTestRange TunnelTestRange(int DataTypeIndex);
// The port of a test port item: 2 and 3 for the first two, 98 and 99 for the others.
int TunnelTestPort(int PortIndex);
// Size bytes from the range's first value on, each one more than the one before, the first after the last.
QByteArray TunnelTestPattern(int Size, const TTunnelTestRange &Range);
// The bytes as upper-case hexadecimal digits in pieces of at most 256 digits (128 bytes).
QByteArrayList TunnelHexPieces(const QByteArray &Bytes);

// The order check of the received bytes across the reads of one pass.
class TTunnelOrderCheck {
public:
    explicit TTunnelOrderCheck(const TTunnelTestRange &Range) : FRange(Range), Expected(Range.First - 1) {}
    // Checks each byte of the hexadecimal digits in order; the message of the first byte out of order, else
    // empty. Digits that are no hexadecimal raise the conversion error.
    QString Check(const QByteArray &Hex);

private:
    TTunnelTestRange FRange;

public:
    int Expected;
};

class TTransmissionTunnelingTestFrame : public TSpecSendAndReadFrame {
    Q_OBJECT
public:
    explicit TTransmissionTunnelingTestFrame(QWidget *Parent = nullptr);
    void Execute() override;

    // A monotonic time in milliseconds, the clock of the 15-second silence; tests put theirs in.
    std::function<qint64()> Clock;

private:
    void RunTest();
    void AppendLog(const QByteArray &Line);
    // The milliseconds of "Odstęp", 1000 when it is no number.
    int IntervalMs() const;
};

extern const FrameSpec TTransmissionTunnelingTestFrameSpec;

} // namespace console
