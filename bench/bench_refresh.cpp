// A full refresh of the main page against the emulator over TCP/IP (a test device, never looked up online),
// and the same exchanges sent over a plain socket: what the page and its readers add to the bytes. Each runs
// on an idle machine and with a busy thread on every core (the argument: busy threads); main_cpu_ms is the
// main thread's CPU time per refresh. The raw exchanges run first, and the refresh's counters give its time
// and its main-thread CPU over theirs (x_raw, cpu_x_raw) and its time over the connected form's
// (x_raw_connected).

#include "BenchLoad.h"
#include "BenchMain.h"
#include "BenchRaw.h"
#include "Common.h"
#include "DeviceEmulator.h"
#include "Emulator.Protocol.h"
#include "Form.Main.h"
#include "Frame.Main.h"
#include "Frame.Settings.h"
#include "Frame.TCPIPParams.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

const QByteArray RealNumber = "ABC12345678";
const QByteArray TestNumber = "ZBC12345678";

// The answer with the unique number of a test device, each frame's check characters made anew.
QByteArray AsTestDevice(const QByteArray &answer)
{
    QByteArray out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype start = answer.indexOf("\x1bP", at);
        const qsizetype end = start < 0 ? -1 : answer.indexOf("\x1b\\", start + 2);
        if (end < 0)
            break;
        out += answer.mid(at, start - at);
        QByteArray data = answer.mid(start + 2, end - start - 4);
        out += emulator::frame(data.replace(RealNumber, TestNumber));
        at = end + 2;
    }
    return out + answer.mid(at);
}

struct TSetUp {
    QTemporaryDir Dir;
    std::unique_ptr<TApplicationSettings> Settings;
    DeviceEmulator Emulator;
    std::unique_ptr<TMainForm> Form;
    QList<EmulatorTranscriptEntry> Exchanges; // of one refresh

    TSetUp()
    {
        SetProgramFileName(Dir.filePath(QStringLiteral("Halvor2")));
        Settings = std::make_unique<TApplicationSettings>(Dir.filePath(QStringLiteral("Halvor2.ini")));
        Settings->SetCheckUpdates(false);
        ApplicationSettings = Settings.get();
        Form = std::make_unique<TMainForm>();
        TMainFrame *page = Form->MainFrame;
        page->QLMRadioButtonTCPIP->setChecked(true);
        page->TCPIPParamsFrame->SetAddress(QStringLiteral("127.0.0.1"));
        page->TCPIPParamsFrame->SetPort(Emulator.tcpPort());
        page->TCPIPParamsFrame->Save();
        Form->SetConfigString(Form->GetConfigString());
        Emulator.withState([](EmulatorState &s) { s.parameters = {{64, "0"}, {65, "0"}}; });

        // Every answer holding the unique number answers with the test device's one from now on. The first
        // refresh finds the real number cached, so it is not looked up online either.
        page->UpdateInfo()->FUID = QString::fromLatin1(RealNumber);
        page->RefreshData();
        Emulator.waitForIdle();
        for (const EmulatorTranscriptEntry &e : Emulator.transcript())
            if (e.answer.contains(RealNumber) && e.request.kind == EmulatorRequestKind::Frame)
                Emulator.addFault(EmulatorFault::replaceAnswer(e.request.key(), AsTestDevice(e.answer)));
        Emulator.clearTranscript();
        page->RefreshData();
        Emulator.waitForIdle();
        Exchanges = Emulator.transcript();
        Emulator.clearTranscript();
        Emulator.setTranscriptEnabled(false);
    }
    ~TSetUp()
    {
        Form.reset();
        ApplicationSettings = nullptr;
    }
};

// Made on first use, ended before the application object.
std::unique_ptr<TSetUp> TheSetUp;

TSetUp &SetUp()
{
    if (!TheSetUp)
        TheSetUp = std::make_unique<TSetUp>();
    return *TheSetUp;
}

using benchraw::ConnectRaw;
using benchraw::RunExchanges;

// The exchanges of one refresh over one connection kept open for all of them.
void BM_RawSocketRefreshExchanges(benchmark::State &state)
{
    const int fd = ConnectRaw(SetUp().Emulator.tcpPort());
    if (fd < 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    benchload::TBusyThreads busy(int(state.range(0)));
    const benchload::TLoopClock clock;
    for (auto _ : state)
        if (const char *failure = RunExchanges(fd, SetUp().Exchanges)) {
            state.SkipWithError(failure);
            break;
        }
    const std::string key = std::to_string(state.range(0));
    benchload::Baselines()["exchanges/" + key] = clock.WallPerIteration(state);
    benchload::Baselines()["exchanges-cpu/" + key] = clock.CpuPerIteration(state);
    state.counters["main_cpu_ms"] = 1000 * clock.CpuPerIteration(state);
    ::close(fd);
}
BENCHMARK(BM_RawSocketRefreshExchanges)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(benchload::Cores())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The exchanges as the refresh makes them: one connection per refresh, opened before the first and closed
// after the last. The refresh writes nothing to the INI file once its settings are saved (the code pages it
// saves again are those the file holds), so there is no file write to count here.
void BM_RawSocketRefreshConnected(benchmark::State &state)
{
    benchload::TBusyThreads busy(int(state.range(0)));
    const benchload::TLoopClock clock;
    for (auto _ : state) {
        const int fd = ConnectRaw(SetUp().Emulator.tcpPort());
        if (fd < 0) {
            state.SkipWithError("cannot connect");
            break;
        }
        const char *failure = RunExchanges(fd, SetUp().Exchanges);
        ::close(fd);
        if (failure) {
            state.SkipWithError(failure);
            break;
        }
    }
    benchload::Baselines()["connected/" + std::to_string(state.range(0))] = clock.WallPerIteration(state);
    state.counters["main_cpu_ms"] = 1000 * clock.CpuPerIteration(state);
}
BENCHMARK(BM_RawSocketRefreshConnected)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(benchload::Cores())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PageRefreshTcp(benchmark::State &state)
{
    TMainFrame *page = SetUp().Form->MainFrame;
    if (!page->QLMParameterUniqueID->GetValueText().startsWith(u'Z')) {
        state.SkipWithError("not a test device");
        return;
    }
    benchload::TBusyThreads busy(int(state.range(0)));
    const benchload::TLoopClock clock;
    for (auto _ : state)
        page->RefreshData();
    const double wall = clock.WallPerIteration(state), cpu = clock.CpuPerIteration(state);
    const std::string key = std::to_string(state.range(0));
    state.counters["exchanges"] = double(SetUp().Exchanges.size());
    state.counters["main_cpu_ms"] = 1000 * cpu;
    benchload::ReportRatio(state, "x_raw", wall, "exchanges/" + key);
    benchload::ReportRatio(state, "x_raw_connected", wall, "connected/" + key);
    benchload::ReportRatio(state, "cpu_x_raw", cpu, "exchanges-cpu/" + key);
}
BENCHMARK(BM_PageRefreshTcp)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(benchload::Cores())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The window and the two refreshes that make the device a test device come before any measurement.
    return RunWidgetBenchmarks(
        argc, argv, [] { SetUp(); }, [] { TheSetUp.reset(); });
}
