#pragma once

// Fixture parts shared by the link tests and the benchmarks: the frame bytes and device emulators set up
// for one kind of port.

#include "DeviceEmulator.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

namespace linktest {

// The bytes that open and close a packet frame.
inline const QByteArray ESC_P("\x1b"
                              "P");
inline const QByteArray ESC_BS("\x1b\\");

// An emulator that listens on 127.0.0.1 only.
inline DeviceEmulator::Options tcpOnly()
{
    DeviceEmulator::Options o;
    o.pty = false;
    return o;
}

// An emulator on a pseudo-terminal only.
inline DeviceEmulator::Options ptyOnly()
{
    DeviceEmulator::Options o;
    o.tcp = false;
    return o;
}

// Four pseudo-terminals: three ports without a device of ours and the device on the fourth, answering only at
// 115 200 bps. Of the first three, garbagePorts ports answer garbage (the second, then the first, then the
// third); the others stay silent.
struct FourPorts {
    explicit FourPorts(int garbagePorts)
    {
        for (int i = 0; i < 4; ++i)
            devices.push_back(std::make_unique<DeviceEmulator>(ptyOnly()));
        for (int i : {1, 0, 2}) {
            if (garbagePorts-- > 0)
                devices[i]->addFault(EmulatorFault::replaceAnswer("*", "\x06garbage\r\n"));
            else
                devices[i]->addFault(EmulatorFault::silence());
        }
        devices[3]->setAnswerSpeed(115200);
        for (const auto &d : devices)
            ports.append(d->ptyPath());
    }

    std::vector<std::unique_ptr<DeviceEmulator>> devices;
    QStringList ports;
};

} // namespace linktest
