// Round trips through the device link against the emulator and the same bytes without the link layer, on an
// idle machine and with a busy thread on every core (the argument: busy threads); the CPU an idle open link
// uses, and the frame buffer's cost for a long answer arriving in small chunks. Each raw round trip runs
// before the link's of its transport and load, and the link's counter x_raw is its time over the raw one's.

#include "BenchLoad.h"
#include "BenchMain.h"
#include "Communication.Config.Utils.h"
#include "Communication.h"
#include "DeviceEmulator.h"
#include "Emulator.Protocol.h"
#include "LinkTestSupport.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

using linktest::ESC_BS;
using linktest::ESC_P;

namespace {

const QByteArray Request = emulator::frame("#v");

DeviceEmulator &Emulator()
{
    static std::unique_ptr<DeviceEmulator> emulator = [] {
        auto e = std::make_unique<DeviceEmulator>();
        e->setTranscriptEnabled(false);
        return e;
    }();
    return *emulator;
}

QString TcpConfig()
{
    return BuildTCPIPConfigString(QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.1"), Emulator().tcpPort(),
                                  5000, 5000, 500, 0, QString(), 1, 0, QString(), 0,
                                  QStringLiteral("Mazovia"), QStringLiteral("Mazovia"));
}

QString PtyConfig()
{
    return BuildRS232ConfigString(Emulator().ptyPath(), 8, 115200, QStringLiteral("N"), 1,
                                  QStringLiteral("N"), 5000, 1000, 500, 0, QString(), 1, 0, QString(), 0,
                                  QStringLiteral("Mazovia"), QStringLiteral("Mazovia"));
}

std::string BaselineName(const char *Transport, const benchmark::State &state)
{
    return std::string(Transport) + "/" + std::to_string(state.range(0));
}

void LinkRoundTrip(benchmark::State &state, const QString &config, const char *transport)
{
    TCommunication link;
    link.SetConfigString(config);
    link.Open();
    QByteArray answer;
    benchload::TBusyThreads busy(int(state.range(0)));
    const benchload::TLoopClock clock;
    for (auto _ : state) {
        link.Write(Request);
        if (!link.Read(answer, {ESC_BS})) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    benchload::ReportRatio(state, "x_raw", clock.WallPerIteration(state), BaselineName(transport, state));
    link.Close();
}

// Writes the request and reads to ESC "\" on a plain descriptor.
bool RawRoundTrip(int fd, QByteArray &answer)
{
    if (::write(fd, Request.constData(), size_t(Request.size())) != Request.size())
        return false;
    answer.clear();
    char buf[4096];
    while (!answer.endsWith(ESC_BS)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        answer.append(buf, n);
    }
    return true;
}

void RawLoop(benchmark::State &state, int fd, const char *transport)
{
    QByteArray answer;
    benchload::TBusyThreads busy(int(state.range(0)));
    const benchload::TLoopClock clock;
    for (auto _ : state) {
        if (!RawRoundTrip(fd, answer)) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    benchload::Baselines()[BaselineName(transport, state)] = clock.WallPerIteration(state);
    ::close(fd);
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

static void BM_RawSocketRoundTrip(benchmark::State &state)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(Emulator().tcpPort());
    int one = 1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        state.SkipWithError("cannot connect");
        ::close(fd);
        return;
    }
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    RawLoop(state, fd, "tcp");
}
BENCHMARK(BM_RawSocketRoundTrip)->ArgName("busy")->Arg(0)->Arg(benchload::Cores())->UseRealTime();

static void BM_LinkRoundTripTcp(benchmark::State &state)
{
    LinkRoundTrip(state, TcpConfig(), "tcp");
}
BENCHMARK(BM_LinkRoundTripTcp)->ArgName("busy")->Arg(0)->Arg(benchload::Cores())->UseRealTime();

static void BM_RawPtyRoundTrip(benchmark::State &state)
{
    const int fd = ::open(Emulator().ptyPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(fd, TCSANOW, &t);
    RawLoop(state, fd, "pty");
}
BENCHMARK(BM_RawPtyRoundTrip)->ArgName("busy")->Arg(0)->Arg(benchload::Cores())->UseRealTime();

static void BM_LinkRoundTripPty(benchmark::State &state)
{
    LinkRoundTrip(state, PtyConfig(), "pty");
}
BENCHMARK(BM_LinkRoundTripPty)->ArgName("busy")->Arg(0)->Arg(benchload::Cores())->UseRealTime();

// A TCP link taken and given back with one round trip, as each page refresh and each command of the
// console does: the open and close around the exchange, with the calling thread's CPU per take.
static void BM_LinkOpenRoundTripCloseTcp(benchmark::State &state)
{
    TCommunication link;
    link.SetConfigString(TcpConfig());
    QByteArray answer;
    const benchload::TLoopClock clock;
    for (auto _ : state) {
        link.Open();
        link.Write(Request);
        if (!link.Read(answer, {ESC_BS})) {
            state.SkipWithError("no answer");
            break;
        }
        link.Close();
    }
    state.counters["main_cpu_us"] = 1e6 * clock.CpuPerIteration(state);
}
BENCHMARK(BM_LinkOpenRoundTripCloseTcp)->UseRealTime();

// CPU time of the whole process (link, its I/O thread and the idle emulator) per second of wall time while
// a TCP link stays open and unused.
static void BM_IdleLinkCpu(benchmark::State &state)
{
    TCommunication link;
    link.SetConfigString(TcpConfig());
    link.Open();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu += ProcessCpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    link.Close();
}
BENCHMARK(BM_IdleLinkCpu)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A long answer arriving in 64-byte chunks, looked for after every chunk: linear in the answer's length.
static void BM_IOBufferChunkedAnswer(benchmark::State &state)
{
    const qsizetype size = state.range(0);
    const QByteArray answer = ESC_P + QByteArray(size, 'x') + ESC_BS;
    for (auto _ : state) {
        TIOBuffer buffer;
        QByteArray got;
        for (qsizetype at = 0; got.isEmpty() && at < answer.size(); at += 64) {
            buffer.Append(answer.mid(at, 64));
            got = buffer.Extract(TIOBuffer::MaxCount, {ESC_BS});
        }
        benchmark::DoNotOptimize(got);
    }
    state.SetComplexityN(size);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_IOBufferChunkedAnswer)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
