#pragma once

// The addresses of the servers an online device talks to ("@SERW" writes one, "?SERW" reads the repository's
// or the cloud API's back), and the settings of the device's ECR-EFT link to a payment terminal ("@EFT",
// "?EFT").

#include "FrameDescription.h"

// The repository address the server frame starts with. No address of the ministry's repository is known to
// the console: the edit starts empty rather than with an invented address that would send data astray.
inline const QString kRepositoryServerAddress;

extern const console::FrameSpec TServerAddressFrameSpec;
extern const console::FrameSpec TECREFTSettingsFrameSpec;

namespace console {

// The settings section of the server frame and its two keys.
inline constexpr const char *ServerAddressSection = "ServerAddressFrame";
inline constexpr const char *ServerKindKey = "Kind";
inline constexpr const char *ServerAddressKey = "Address";

} // namespace console

// The server frame keeps the chosen kind and the address from one run of the console to the next; a read
// answer clears both before its frame is checked.
class TServerAddressFrame : public console::TSpecSendOrReadFrame {
    Q_OBJECT
public:
    explicit TServerAddressFrame(QWidget *Parent = nullptr);

    void ProcessAnswer(const QByteArray &Answer) override;
    void SaveSettings() override;
    void LoadSettings() override;
};
