#pragma once

// The network side of an online device: its IP settings and network services ("^n", "^U"), the list of its
// network interfaces ("0?if", then "1?if" up to the end mark), the state of one interface or of the Ethernet
// cable ("?ifi"), its DNS servers ("?dns") and its USB modem and USB-Ex configuration ("@usb", "?usb").

#include "FrameDescription.h"
#include "FrameRecordLoop.h"

class QLineEdit;

extern const console::FrameSpec TNetworkSettingsFrameSpec;
// The input error of an enabled address edit without four parts of 0 to 255.
extern QString rstrInvalidIPAddress;
extern const console::FrameSpec TReadNetworkInterfacesFrameSpec;
extern const console::FrameSpec TReadNetworkInterfaceStateFrameSpec;
extern const console::FrameSpec TReadDNSsFrameSpec;
extern const console::FrameSpec TUSBSettingsFrameSpec;

namespace console {

// An edit that takes an IPv4 address only: four numbers from 0 to 255 separated by dots.
void SetIPAddressEntry(QLineEdit *Edit);

} // namespace console

// The network settings: the IP edits take addresses only.
class TNetworkSettingsFrame : public console::TSpecSendFrame {
    Q_OBJECT
public:
    explicit TNetworkSettingsFrame(QWidget *Parent = nullptr);
};

// The interface list: requests until the device's end mark or kMaxDeviceRecords answers.
class TReadNetworkInterfacesFrame : public console::TRecordLoopFrame {
    Q_OBJECT
public:
    explicit TReadNetworkInterfacesFrame(QWidget *Parent = nullptr, int MaxRecords = kMaxDeviceRecords);
};
