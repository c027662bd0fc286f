#pragma once

// Another program that has the emulator's pty open, so that the program under test finds the port busy.

#include <QSerialPort>
#include <QString>

class EmulatorPtyHolder {
public:
    // Opens the pty the way a serial program does (taking its lock); holding() tells whether that worked.
    explicit EmulatorPtyHolder(const QString &ptyPath);
    ~EmulatorPtyHolder();
    EmulatorPtyHolder(const EmulatorPtyHolder &) = delete;
    EmulatorPtyHolder &operator=(const EmulatorPtyHolder &) = delete;

    bool holding() const { return m_port.isOpen(); }
    void release();

private:
    QSerialPort m_port;
};
