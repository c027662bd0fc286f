/*
 * The constructor binds two UDP sockets to loopback ports chosen by the system and starts a thread
 * that runs the loop in Serve until the destructor raises the stop flag. Each request of at least
 * 48 bytes is counted, then a correct reply is built from it and the fixed time, and the chosen
 * answer kind alters, delays, redirects or drops that reply. The test sends to Port() and can read
 * the atomic request count while the thread runs.
 */
#pragma once

// A time server on 127.0.0.1 for the tests of the SNTP client: it answers every request on its own thread,
// in the way the test asks (a right answer, none, a late one, a short one, one in another mode or stratum,
// one without a time, one with another origin, or one from another port).

#include <QByteArray>
#include <QDateTime>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class SNTPResponder {
public:
    enum class Answer {
        Right,
        Never,
        Late,
        Short,
        ClientMode,
        Stratum0,
        Stratum16,
        ZeroTime,
        WrongOrigin,
        OtherPort
    };

    explicit SNTPResponder(Answer How = Answer::Right, const QDateTime &Time = QDateTime())
        : FHow(How), FTime(Time.isValid() ? Time : QDateTime::currentDateTimeUtc())
    {
        FSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        FOther = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays zero, so each bind gets a free port of its own and parallel test programs
        // do not collide.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::bind(FOther, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &size);
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~SNTPResponder()
    {
        // The thread uses both sockets, so it must be joined before they are closed. It sees the
        // flag within one 20 ms poll or one 10 ms step of a late answer.
        FStop = true;
        FThread.join();
        ::close(FSocket);
        ::close(FOther);
    }
    SNTPResponder(const SNTPResponder &) = delete;
    SNTPResponder &operator=(const SNTPResponder &) = delete;

    quint16 Port() const { return FPort; }
    int Requests() const { return FRequests; }
    // How late a late answer leaves.
    int LateMs = 1500;

    // The NTP form of a time: seconds since 1900 and a binary fraction, big-endian.
    static QByteArray Timestamp(const QDateTime &Time)
    {
        const qint64 ms = Time.toMSecsSinceEpoch();
        // Seconds wrap at 2^32, as the 32-bit field does in 2036: Unix second 2085978496 gives 0.
        const quint32 seconds = quint32((ms / 1000 + 2208988800LL) % 4294967296LL);
        // Rounded up, so that a reader who truncates gets the same millisecond back: 1 ms gives
        // 4294968, while 4294967 would read as 0 ms.
        const quint32 fraction = quint32((((ms % 1000) << 32) + 999) / 1000);
        QByteArray out(8, '\0');
        for (int i = 0; i < 4; ++i) {
            out[i] = char(seconds >> (24 - 8 * i));
            out[4 + i] = char(fraction >> (24 - 8 * i));
        }
        return out;
    }

private:
    void Serve()
    {
        while (!FStop) {
            pollfd p{FSocket, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[512];
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got =
                ::recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &size);
            if (got < 48)
                continue;
            // Counted before the answer kind is looked at, so a request left unanswered counts
            // too.
            ++FRequests;
            const QByteArray request(buffer, int(got));
            QByteArray answer(48, '\0');
            // Version 4 in bits 3 to 5 and mode 4 (server) in the low three: 36.
            answer[0] = char((4 << 3) | 4);
            answer[1] = 2;
            // The client's transmit time comes back as the origin time, by which it matches the
            // reply to its request.
            answer.replace(24, 8, request.mid(40, 8));
            answer.replace(32, 8, Timestamp(FTime));
            answer.replace(40, 8, Timestamp(FTime));
            int socket = FSocket;
            switch (FHow) {
            case Answer::Never:
                // Continues the outer while loop, skipping the send.
                continue;
            case Answer::Late:
                for (int waited = 0; waited < LateMs && !FStop; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
            case Answer::Short:
                answer.truncate(47);
                break;
            case Answer::ClientMode:
                answer[0] = char((4 << 3) | 3);
                break;
            case Answer::Stratum0:
                answer[1] = 0;
                break;
            case Answer::Stratum16:
                answer[1] = 16;
                break;
            case Answer::ZeroTime:
                answer.replace(40, 8, QByteArray(8, '\0'));
                break;
            case Answer::WrongOrigin:
                // XOR with a nonzero value always changes the byte, whatever the client sent.
                answer[31] = char(answer[31] ^ 0x55);
                break;
            case Answer::OtherPort:
                socket = FOther;
                break;
            case Answer::Right:
                break;
            }
            ::sendto(socket, answer.constData(), size_t(answer.size()), 0,
                     reinterpret_cast<sockaddr *>(&from), size);
        }
    }

    Answer FHow;
    QDateTime FTime;
    int FSocket = -1;
    int FOther = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FRequests{0};
    std::thread FThread;
};
