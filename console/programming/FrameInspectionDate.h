#pragma once

// "Data przegladu okresowego i data blokady": the date of the next periodic inspection (by a count of days or
// by a date) and the date from which the device locks itself until its service password is entered, each
// with the service's phone number, and the read-back of the programmed dates.

#include "FrameDescription.h"

extern const console::FrameSpec TInspectionDateFrameSpec;

// The phone edits' prompt: that text counts as no number entered yet.
extern QString rstrTypeYourNumber;
extern QString rstrEnterYourPhoneNumber;

namespace console {

// The service password of the lock: the field after "2^t" and three "/"-ended date fields up to CR, in a
// packet or (framed or not) in the device's answer; nothing when the text is no "2^t" form.
QList<TSecretField> LockPasswordFields(const QByteArray &Text);

// The settings section and the key of the lock password's default (read only: the frame never writes it).
inline constexpr const char *InspectionDateSection = "InspectionDateFrame";
inline constexpr const char *LockPasswordKey = "LockPassword";
extern const QString DefaultLockPassword;

} // namespace console

class TInspectionDateFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TInspectionDateFrame(QWidget *Parent = nullptr);

    void SetCommunicationObject(TQX210 *Link) override;
    void SaveSettings() override;
    void LoadSettings() override;

private:
    TQX210 *FRuleLink = nullptr;
};
