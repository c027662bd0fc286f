#pragma once

// The cashier commands of the "#p" family: log a cashier in (with or without a password) and out, change
// the logged-in cashier's password, add a cashier to the device's list, remove one, clear the list, and read
// the list one cashier per answer.

#include "FrameDescription.h"
#include "FrameRecordLoop.h"

extern const console::FrameSpec TCashierLoginFrameSpec;
extern const console::FrameSpec TCashierLogoutFrameSpec;
extern const console::FrameSpec TCashierPasswordChangeFrameSpec;
extern const console::FrameSpec TCashierAddToListFrameSpec;
extern const console::FrameSpec TCashierRemoveFromListFrameSpec;
extern const console::FrameSpec TCashiersListRemoveFrameSpec;
extern const console::FrameSpec TCashiersReadFrameSpec;

extern QString rstrCashierLine;
extern QString rstrCashierAvailable;
extern QString rstrCashierUnavailable;

namespace console {

// The settings section of the sample passwords; the keys are the password edits' names ("Password",
// "OldPassword", "NewPassword"). The frames only read it.
inline constexpr const char *CashierFramesSection = "CashierFrames";
extern const QString DefaultCashierPassword;    // "MójZamek"
extern const QString DefaultNewCashierPassword; // "TenInny"

// The password fields of a cashier packet ("6#p" its third text, "5#p" both, "2#p" its second).
QList<TSecretField> CashierPasswordFields(const QByteArray &Packet);

} // namespace console

// A cashier frame with password edits: their defaults come from the settings file.
class TCashierPasswordFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TCashierPasswordFrame(const console::FrameSpec &Spec, QWidget *Parent = nullptr);
    void LoadSettings() override;
};

class TCashiersReadFrame : public console::TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TCashiersReadFrame(QWidget *Parent = nullptr);
};
