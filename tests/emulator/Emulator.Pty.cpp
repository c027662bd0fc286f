#include "Emulator.Pty.h"

#include "Communication.Thread.h"

#include <QLockFile>

#include <utility>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Whether a program could take the serial lock of the pty now: nobody holds it, or only a process that
// has ended (whose file the lock removes).
bool lockIsFree(const QString &path)
{
    const QString file = SerialPortLockFilePath(path);
    if (file.isEmpty())
        return true;
    QLockFile lock(file);
    lock.setStaleLockTime(0); // a live holder's lock is never stale by its age
    if (!lock.tryLock(0))
        return false;
    lock.unlock();
    return true;
}

} // namespace

bool openEmulatorPty(EmulatorPty &pty)
{
    // More than a few numbers held by lock files at once means those holders are not going away.
    constexpr int Attempts = 16;
    std::vector<std::pair<int, int>> setAside;
    bool opened = false;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            break;
        termios t{};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        const QString path = QString::fromLocal8Bit(name);
        if (lockIsFree(path) || attempt == Attempts - 1) {
            pty.master = master;
            pty.slave = slave;
            pty.path = path;
            opened = true;
            break;
        }
        setAside.emplace_back(master, slave);
    }
    for (const auto &[master, slave] : setAside) {
        ::close(master);
        ::close(slave);
    }
    return opened;
}
