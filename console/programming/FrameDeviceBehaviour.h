#pragma once

// How the device behaves and single device actions: the error-handling mode (which also sets the console's
// own status checking), the language, the beep, the additional serial port of non-fiscal printouts, paper
// feed, the device menu, restart, the cutter and paper-feed mode and the lock mode.

#include "FrameDescription.h"

extern const console::FrameSpec TErrorHandlingFrameSpec;
extern const console::FrameSpec TSetLanguageFrameSpec;
extern const console::FrameSpec TSoundFrameSpec;
extern const console::FrameSpec TAdditionalSerialPortFrameSpec;
extern const console::FrameSpec TPaperFeedFrameSpec;
extern const console::FrameSpec TMenuFrameSpec;
extern const console::FrameSpec TRestartFrameSpec;
extern const console::FrameSpec TCutterModeAndPaperFeedModeFrameSpec;
extern const console::FrameSpec TLockModeFrameSpec;

namespace console {

// One item of the error-handling list: its text, its packet and what it sets on the link.
struct TErrorHandlingRow {
    QString Text;
    QByteArray Packet;
    // The packet on a link of protocol version 3 (item 2 differs there).
    QByteArray PacketInVersion3;
    bool StatusCheck;
    int FullStatusCheck; // 1 on, 0 off, -1 unchanged
    bool ReadReplies;
    bool DLEBeforeENQ;
};
extern const std::vector<TErrorHandlingRow> ErrorHandlingRows;

} // namespace console

// Sets the link's status-check fields of the chosen item when the packet is built, before it is sent (they
// stay set when the packet then fails).
class TErrorHandlingFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TErrorHandlingFrame(QWidget *Parent = nullptr);
    void BuildPackets(TPackets &Packets) override;
    // The options dialog chose error-handling mode Mode: the list shows it when it is one of its items 0 to
    // 4 (the dialog's mode 5 is another command than this list's item 5).
    void ShowOptionsMode(int Mode);
};
