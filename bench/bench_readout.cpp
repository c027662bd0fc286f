// A fiscal-memory read-out of the console (HalvorPL's "Odczyt pamięci fiscalnej" frame, the generic record
// loop) from the emulator over TCP/IP, at 1,000 and 16,000 records, beside the same exchanges on a plain
// socket in the same run, on a quiet machine and on one made busy (busy:N, N spinning threads, half as many
// again as the cores: a load average of about 25 on 16 cores). Counters:
//   us_per_record   the read-out's wall time per record;
//   x_raw           its time over the raw exchanges of the same records, run on a plain socket just before
//                   each read-out (so that a load that changes during the run weighs on both alike);
//   cpu_us_per_record the main thread's CPU time per record (raw: the plain socket's thread);
//   lines_per_record the view's lines per record;
//   x_per_record_1k at 16,000: its time per record over that at 1,000 (linear: about 1; quadratic: 16);
//   kb_per_record   the heap the read-out holds at its peak over that before it, per record (the view's
//                   text, its blocks and the frame's lines);
//   stall_ms        the longest gap between two ticks of a 10 ms timer while it reads (how long the window
//                   did not answer).
// The raw ones give the emulator's own time per record (raw_us_per_record), which stays the same at both
// lengths: its record rows answer in constant time.

#include "DQX210.h"
#include "DeviceEmulator.h"
#include "FrameFiscalMemory.h"
#include "MessageBoxes.h"

#include "../tests/console/link/ConsoleLinkOnEmulator.h"
#include "BenchLoad.h"
#include "BenchMain.h"
#include "BenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <malloc.h>

#include <map>
#include <memory>

using namespace console;

namespace {

// N daily-report records of the fiscal memory, dated one a day.
QByteArray Records(int N)
{
    QByteArrayList list;
    list.reserve(N);
    for (int i = 0; i < N; ++i) {
        const int day = i % 28 + 1, month = i / 28 % 12 + 1, year = 10 + i / 336 % 90;
        list.append("12#X" + QByteArray::number(year) + ";" +
                    QByteArray::number(month).rightJustified(2, '0') + ";" +
                    QByteArray::number(day).rightJustified(2, '0') + ";21;30;00;1;" +
                    QByteArray::number(i + 1) + ";");
    }
    return list.join('\n');
}

struct TSetUp {
    TScriptedMessageBoxes Boxes;
    DeviceEmulator Emu{DeviceEmulator::Options{.tcp = true, .tcpPort = 0, .pty = false}};
    TLinkOnEmulator On{Emu, true};
    std::map<int, QList<EmulatorTranscriptEntry>> Exchanges; // of one read-out, by records

    TSetUp() { On.Link->SetCharacterSet(0); }

    void SetRecords(int N)
    {
        Emu.withState([N](EmulatorState &S) { S.values["fm.records"] = Records(N); });
    }

    // The exchanges of one read-out of N records, recorded by a first read.
    const QList<EmulatorTranscriptEntry> &ExchangesOf(int N)
    {
        auto it = Exchanges.find(N);
        if (it != Exchanges.end())
            return it->second;
        SetRecords(N);
        Emu.setTranscriptEnabled(true);
        Emu.clearTranscript();
        TReadFiscalMemoryFrame frame;
        frame.SetCommunicationObject(On.Link.get());
        frame.Execute();
        frame.SetCommunicationObject(nullptr);
        Emu.waitForIdle();
        QList<EmulatorTranscriptEntry> exchanges = Emu.transcript();
        Emu.clearTranscript();
        Emu.setTranscriptEnabled(false);
        return Exchanges[N] = exchanges;
    }
};

std::unique_ptr<TSetUp> TheSetUp;

TSetUp &SetUp()
{
    if (!TheSetUp)
        TheSetUp = std::make_unique<TSetUp>();
    return *TheSetUp;
}

// Figures by records and busy threads.
std::map<std::pair<int, int>, double> ReadOutPerRecord;

using benchraw::ConnectRaw;
using benchraw::RunExchanges;

void BM_RawExchanges(benchmark::State &State)
{
    const int n = int(State.range(0)), busy = int(State.range(1));
    TSetUp &s = SetUp();
    const QList<EmulatorTranscriptEntry> exchanges = s.ExchangesOf(n);
    s.SetRecords(n);
    const int fd = ConnectRaw(s.Emu.tcpPort());
    if (fd < 0) {
        State.SkipWithError("no connection");
        return;
    }
    const benchload::TBusyThreads load(busy);
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = benchload::ThreadCpuSeconds();
    for (auto _ : State)
        if (const char *failed = RunExchanges(fd, exchanges)) {
            State.SkipWithError(failed);
            break;
        }
    ::close(fd);
    const double perRecord = double(clock.nsecsElapsed()) / 1000.0 / double(State.iterations()) / n;
    State.counters["raw_us_per_record"] = perRecord;
    State.counters["cpu_us_per_record"] =
        (benchload::ThreadCpuSeconds() - cpu0) * 1e6 / double(State.iterations()) / n;
    State.counters["exchanges"] = double(exchanges.size());
}

void BM_ReadOut(benchmark::State &State)
{
    const int n = int(State.range(0)), busy = int(State.range(1));
    TSetUp &s = SetUp();
    const QList<EmulatorTranscriptEntry> exchanges = s.ExchangesOf(n);
    s.SetRecords(n);
    const int fd = ConnectRaw(s.Emu.tcpPort());
    if (fd < 0) {
        State.SkipWithError("no connection");
        return;
    }
    TReadFiscalMemoryFrame frame;
    frame.resize(640, 480);
    frame.show();
    QApplication::processEvents();
    frame.SetCommunicationObject(s.On.Link.get());
    // The window's clock: a 10 ms timer's ticks while the read runs, and the heap at each tick.
    QElapsedTimer sinceTick;
    qint64 stall = 0;
    size_t heapPeak = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stall = std::max(stall, sinceTick.restart());
        // The heap every 100 ms (a look at it walks the allocator's lists).
        if (++ticks % 10 == 0)
            heapPeak = std::max(heapPeak, mallinfo2().uordblks);
    });
    const benchload::TBusyThreads load(busy);
    double kbPerRecord = 0, linesPerRecord = 0;
    qint64 nanoseconds = 0, rawNanoseconds = 0;
    double cpuSeconds = 0;
    for (auto _ : State) {
        // The last read-out's view let go first, as a new read-out clears it.
        TFrameState cleared = frame.State();
        cleared["Data"].Lines.clear();
        frame.SetState(cleared);
        QElapsedTimer rawClock;
        rawClock.start();
        if (const char *failed = RunExchanges(fd, exchanges)) {
            State.SkipWithError(failed);
            break;
        }
        rawNanoseconds += rawClock.nsecsElapsed();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        heapPeak = before;
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        tick.start(10);
        const double cpu0 = benchload::ThreadCpuSeconds();
        try {
            frame.Execute();
        } catch (const std::exception &e) {
            State.SkipWithError(e.what());
            break;
        }
        tick.stop();
        nanoseconds += clock.nsecsElapsed();
        cpuSeconds += benchload::ThreadCpuSeconds() - cpu0;
        stall = std::max(stall, sinceTick.elapsed());
        heapPeak = std::max(heapPeak, mallinfo2().uordblks);
        kbPerRecord = std::max(kbPerRecord, double(heapPeak - before) / 1024.0 / n);
        const qsizetype lines = frame.State()["Data"].Lines.size();
        if (lines < n) {
            State.SkipWithError("records missing");
            break;
        }
        linesPerRecord = double(lines) / n;
    }
    frame.SetCommunicationObject(nullptr);
    const double perRecord = double(nanoseconds) / 1000.0 / double(State.iterations()) / n;
    ReadOutPerRecord[{n, busy}] = perRecord;
    State.counters["us_per_record"] = perRecord;
    State.counters["lines_per_record"] = linesPerRecord;
    State.counters["cpu_us_per_record"] = cpuSeconds * 1e6 / double(State.iterations()) / n;
    ::close(fd);
    if (rawNanoseconds > 0)
        State.counters["x_raw"] = double(nanoseconds) / double(rawNanoseconds);
    if (n > 1000 && ReadOutPerRecord.count({1000, busy}) && ReadOutPerRecord[{1000, busy}] > 0)
        State.counters["x_per_record_1k"] = perRecord / ReadOutPerRecord[{1000, busy}];
    State.counters["kb_per_record"] = kbPerRecord;
    State.counters["stall_ms"] = double(stall);
}

} // namespace

// The busy machine's spinning threads: half as many again as the cores.
const int Busy = benchload::Cores() * 3 / 2;

BENCHMARK(BM_RawExchanges)
    ->ArgNames({"records", "busy"})
    ->ArgsProduct({{1000, 16000}, {0, Busy}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_ReadOut)
    ->ArgNames({"records", "busy"})
    ->ArgsProduct({{1000, 16000}, {0, Busy}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(argc, argv, {}, [] { TheSetUp.reset(); });
}
