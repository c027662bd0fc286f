// Device detection on four pseudo-terminals: three ports without our device (silent, or answering garbage)
// and the device on the fourth, answering only at 115 200 bps, the speed probed last. Probing the ports at
// the same time against probing one candidate after another.
//
// The argument is the number of ports that answer garbage (the second, then the first). A silent port costs
// 250 ms of silence per speed; a port answering garbage fails at once. The parallel search cannot end before
// the earlier silent ports have been tried at all three speeds (3 x 250 ms), since the result must be the
// first success in scan order.
#include "BenchMain.h"
#include "Communication.h"
#include "FiscalPrinter.Detector.h"
#include "LinkTestSupport.h"

using linktest::FourPorts;

namespace {

void Detect(benchmark::State &state, int parallelProbes)
{
    FourPorts setup(static_cast<int>(state.range(0)));
    TCommunication link;
    for (auto _ : state) {
        TFiscalPrinterDetector detector(&link);
        detector.SetMaxParallelProbes(parallelProbes);
        detector.Ports() = setup.ports;
        detector.Speeds() = {QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("9600")};
        if (!detector.Execute() || detector.Port() != setup.ports[3]) {
            state.SkipWithError("device not found");
            break;
        }
    }
}

void BM_DetectParallel(benchmark::State &state)
{
    Detect(state, 16);
}

void BM_DetectSequential(benchmark::State &state)
{
    Detect(state, 1);
}

// No port and one port answering garbage; five runs each, in wall-clock milliseconds.
void GarbagePortRuns(benchmark::internal::Benchmark *b)
{
    b->ArgName("garbage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

} // namespace

BENCHMARK(BM_DetectParallel)->Apply(GarbagePortRuns);
BENCHMARK(BM_DetectSequential)->Apply(GarbagePortRuns);

int main(int argc, char **argv)
{
    return RunBenchmarks(argc, argv);
}
