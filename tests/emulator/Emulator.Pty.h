#pragma once

// A pseudo-terminal for a test peer, the kind a program opens as its serial port.

#include <QString>

struct EmulatorPty {
    int master = -1;
    int slave = -1; // raw, kept open by the peer so the line discipline stays raw while the program opens it
    QString path;   // the slave's name, for the program to open
};

// Opens a raw pty pair whose name no serial lock file stands for. The kernel gives a new pair the lowest free
// number, and a program that held the earlier pair of that number (in another test process) removes its lock
// file only after it closed the port, which already freed the number; a pair taken in between would be
// refused to the program under test as a port another program holds. A leftover lock of a process that no
// longer runs is removed, as the program's open would; a pair whose lock file has a live holder is kept
// aside while the next one is taken, so it cannot come back. False when no pair can be opened.
bool openEmulatorPty(EmulatorPty &pty);
