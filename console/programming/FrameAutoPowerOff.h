#pragma once

// Switching a battery-powered device off after it has run without its mains adapter for a chosen time: a
// timer asks the device's power state every 5 seconds on the power channel of the chunked transport
// (protocol version 3 only) and sends the power-off command once the battery period is longer than the time.

#include "FrameDescription.h"

#include <QTimer>
#include <functional>

extern const console::FrameSpec TAutoPowerOffFrameSpec;

namespace console {

extern const QByteArray PowerStateQuery;
extern const QByteArray PowerOffCommand;
inline constexpr int PowerStateAnswerLength = 27;
// A step sends the query at most this often while the answer's second byte is not 0x11.
inline constexpr int PowerStateQueries = 3;

} // namespace console

class TAutoPowerOffFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TAutoPowerOffFrame(QWidget *Parent = nullptr);

    QTimer *CheckPowerTimer;

    // The monotonic clock of the battery period in milliseconds (a steady timer by default).
    void SetClock(std::function<qint64()> Clock);
    // One timer step: the power state read, the battery period restarted on mains power, the power-off
    // sent once the period is longer than the time. Refused while another operation runs; a link error
    // ends the step (the link has shown it) and the next step tries again.
    void OnCheckPowerTimer();
    // The power state read (true when an answer was decoded).
    void ExecuteRead() override;
    // The power-off command, sent only while the device is not on external power.
    void ExecuteSend() override;
    bool ExternalPower() const { return FExternalPower; }
    bool Decoded() const { return FDecoded; }

protected:
    void AfterReact(const QString &Changed) override;

private:
    qint64 Now() const;
    std::function<qint64()> FClock;
    qint64 FBatteryStart = 0;
    bool FExternalPower = false;
    bool FDecoded = false;
};
