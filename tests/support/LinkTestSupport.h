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

// Four pseudo-terminals: three ports without a device of ours and the device on another, answering only at
// one speed (by default the fourth port at 115 200 bps). Of the other three, garbagePorts ports answer
// garbage (in the order second, first, third, fourth, leaving out the device's port); the others stay silent.
struct FourPorts {
    explicit FourPorts(int garbagePorts, int devicePort = 3, int deviceSpeed = 115200)
    {
        for (int i = 0; i < 4; ++i)
            devices.push_back(std::make_unique<DeviceEmulator>(ptyOnly()));
        for (int i : {1, 0, 2, 3}) {
            if (i == devicePort)
                continue;
            if (garbagePorts-- > 0)
                devices[i]->addFault(EmulatorFault::replaceAnswer("*", "\x06garbage\r\n"));
            else
                devices[i]->addFault(EmulatorFault::silence());
        }
        devices[devicePort]->setAnswerSpeed(deviceSpeed);
        for (const auto &d : devices)
            ports.append(d->ptyPath());
    }

    std::vector<std::unique_ptr<DeviceEmulator>> devices;
    QStringList ports;
};

} // namespace linktest
