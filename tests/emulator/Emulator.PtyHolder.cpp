/*
 * Tries to take a serial port on construction and gives it back on release() or destruction.
 */
#include "Emulator.PtyHolder.h"

EmulatorPtyHolder::EmulatorPtyHolder(const QString &ptyPath)
{
    m_port.setPortName(ptyPath);
    m_port.open(QIODevice::ReadWrite);
}

EmulatorPtyHolder::~EmulatorPtyHolder()
{
    release();
}

void EmulatorPtyHolder::release()
{
    if (m_port.isOpen())
        m_port.close();
}
