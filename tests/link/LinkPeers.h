#pragma once

// Minimal device peers for the link tests: a loopback TCP listener and a pseudo-terminal, each running a
// script on its own thread against the raw descriptor (socket or pty master).

#include "Emulator.Pty.h"

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

namespace linkpeers {

using Script = std::function<void(int &fd)>;

// Reads until a frame end (ESC "\") or Count bytes have come; empty after TimeoutMs of silence or on EOF.
inline QByteArray readFrame(int fd, int TimeoutMs = 20000, qsizetype Count = -1)
{
    QByteArray got;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, TimeoutMs) <= 0)
            return {};
        char buf[4096];
        const ssize_t n =
            ::read(fd, buf, Count > 0 ? std::min<qsizetype>(sizeof buf, Count - got.size()) : sizeof buf);
        if (n <= 0)
            return {};
        got.append(buf, n);
        if ((Count > 0 && got.size() >= Count) || (Count <= 0 && got.endsWith("\x1b\\")))
            return got;
    }
}

inline void sendAll(int fd, const QByteArray &data)
{
    qsizetype at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + at, size_t(data.size() - at));
        if (n <= 0)
            return;
        at += n;
    }
}

inline void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

class Peer {
public:
    virtual ~Peer() = default;
    // A configuration string for the link with the given answer time-out and log size switch.
    virtual QString ConfigString(int Timeout, bool DecreaseLogSize) const = 0;
    virtual bool IsSerial() const = 0;
    // Runs Script for every connection (TCP) or once on the master (pty), on a thread of the peer.
    virtual void Serve(Script script) = 0;
    virtual int Connections() const = 0;
};

class TcpPeer : public Peer {
public:
    TcpPeer()
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(FListen, 4) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
    }
    ~TcpPeer() override
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        closeFd(FListen);
    }
    int Port() const { return FPort; }
    bool IsSerial() const override { return false; }
    QString ConfigString(int Timeout, bool DecreaseLogSize) const override
    {
        return QStringLiteral("PortName=TCP/IP;Host=127.0.0.1;Port=%1;ConnectionTimeout=5000;TCPIPTimeout=%2;"
                              "TCPIPDetectionTimeout=500;CreateLog=1;DecreaseLogSize=%3;")
            .arg(FPort)
            .arg(Timeout)
            .arg(DecreaseLogSize ? 1 : 0);
    }
    void Serve(Script script) override
    {
        FThread = std::thread([this, script] {
            while (!FStop) {
                pollfd p{FListen, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                int fd = ::accept(FListen, nullptr, nullptr);
                if (fd < 0)
                    continue;
                ++FConnections;
                script(fd);
                closeFd(fd);
            }
        });
    }
    int Connections() const override { return FConnections; }

private:
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::thread FThread;
};

class PtyPeer : public Peer {
public:
    PtyPeer()
    {
        EmulatorPty pty;
        if (!openEmulatorPty(pty))
            throw std::runtime_error("openpty failed");
        FMaster = pty.master;
        FSlave = pty.slave;
        FPath = pty.path;
    }
    ~PtyPeer() override
    {
        // With the link's side closed too, the master sees the hang-up and the script ends.
        closeFd(FSlave);
        if (FThread.joinable())
            FThread.join();
        closeFd(FMaster);
    }
    bool IsSerial() const override { return true; }
    QString ConfigString(int Timeout, bool DecreaseLogSize) const override
    {
        return QStringLiteral("PortName=%1;DataBits=8;Speed=115200;Parity=N;StopBits=1;FlowControl=N;"
                              "ReadTimeout=%2;WriteTimeout=1000;DetectionTimeout=500;CreateLog=1;"
                              "DecreaseLogSize=%3;")
            .arg(FPath)
            .arg(Timeout)
            .arg(DecreaseLogSize ? 1 : 0);
    }
    void Serve(Script script) override
    {
        FThread = std::thread([this, script] { script(FMaster); });
    }
    int Connections() const override { return 1; }

private:
    int FMaster = -1;
    int FSlave = -1;
    QString FPath;
    std::thread FThread;
};

} // namespace linkpeers
