#pragma once

// The raw side of the benchmarks that measure the programs against the emulator: the same exchanges on a
// plain socket, with nothing of the programs in between.

#include "DeviceEmulator.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace benchraw {

// A plain socket to the emulator on 127.0.0.1 with TCP_NODELAY set; -1 when it does not connect.
inline int ConnectRaw(quint16 Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(Port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The recorded requests written as they were, each followed by reading its answer: as many frames as it got
// back, or as many bytes where the answer holds no frame (none for a request that got no answer). A frame's
// length may differ from the recorded one (the device's clock, say). Null when they all went; otherwise what
// failed.
inline const char *RunExchanges(int fd, const QList<EmulatorTranscriptEntry> &Exchanges)
{
    static const QByteArray FrameEnd = "\x1b\\";
    char buffer[65536];
    for (const EmulatorTranscriptEntry &e : Exchanges) {
        if (::write(fd, e.request.raw.constData(), size_t(e.request.raw.size())) != e.request.raw.size())
            return "write failed";
        const qsizetype frames = e.answer.endsWith(FrameEnd) ? e.answer.count(FrameEnd) : 0;
        QByteArray got;
        const auto complete = [&] {
            return frames > 0 ? got.endsWith(FrameEnd) && got.count(FrameEnd) >= frames
                              : got.size() >= e.answer.size();
        };
        while (!complete()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return "no answer";
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return "connection closed";
            got.append(buffer, n);
        }
    }
    return nullptr;
}

} // namespace benchraw
