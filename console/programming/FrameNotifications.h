#pragma once

// Notifications: which events the device reports on its own ("^e" flags), the read of the pending ones into
// a log, and the automatic read when the device signals (ENQ or CAN on the line).

#include "FrameDescription.h"

#include <QTimer>

extern const console::FrameSpec TNotificationsFrameSpec;
extern const QStringList NotificationFlagTexts;

namespace console {

// The own list of the channels whose tunnel queues a decoded answer asks to clear (with "Czyść").
inline const QString TunnelsToClearField = QStringLiteral("TunnelsToClear");

} // namespace console

class TNotificationsFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TNotificationsFrame(QWidget *Parent = nullptr);

    void ProcessAnswer(const QByteArray &Answer) override;
    // One step of the automatic receive: one byte read with a short time-out; ENQ or CAN runs the read.
    // Refused while another operation runs; every error is swallowed (the next step tries again).
    void AutoReadTimerTimer();

    QTimer *AutoReadTimer;

protected:
    void AfterReact(const QString &Changed) override;
};
