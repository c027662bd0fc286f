#pragma once

// What the link benchmarks share: a busy machine made on demand, the calling thread's CPU time, and the raw
// baselines that a benchmark measured earlier in the same run, for the ratios the link benchmarks print.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace benchload {

// As many threads as the machine has cores, each spinning until the object goes: every wake-up of the code
// measured must wait for the scheduler, as on a technician's laptop that is busy with other work.
class TBusyThreads {
public:
    explicit TBusyThreads(int Count)
    {
        for (int i = 0; i < Count; ++i)
            FThreads.emplace_back([this] {
                unsigned long x = 1;
                while (!FStop.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005ul + 1442695040888963407ul;
                benchmark::DoNotOptimize(x);
            });
    }
    ~TBusyThreads()
    {
        FStop = true;
        for (std::thread &t : FThreads)
            t.join();
    }
    TBusyThreads(const TBusyThreads &) = delete;
    TBusyThreads &operator=(const TBusyThreads &) = delete;

private:
    std::atomic<bool> FStop{false};
    std::vector<std::thread> FThreads;
};

// The cores the benchmark may run on (those of its CPU affinity, so a run pinned with taskset loads the
// cores it has): the busy-thread count of the loaded runs.
inline int Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 2;
}

// CPU time of the calling thread, user and system, in seconds.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall time and calling-thread CPU time of one benchmark loop, per iteration.
class TLoopClock {
public:
    TLoopClock() : FWall0(std::chrono::steady_clock::now()), FCpu0(ThreadCpuSeconds()) {}
    // Seconds per iteration since the clock was made.
    double WallPerIteration(const benchmark::State &State) const
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - FWall0).count();
        return State.iterations() ? wall / double(State.iterations()) : 0;
    }
    double CpuPerIteration(const benchmark::State &State) const
    {
        return State.iterations() ? (ThreadCpuSeconds() - FCpu0) / double(State.iterations()) : 0;
    }

private:
    std::chrono::steady_clock::time_point FWall0;
    double FCpu0;
};

// Figures of the raw baselines measured so far in this run, by name (the last run of a benchmark wins).
inline std::map<std::string, double> &Baselines()
{
    static std::map<std::string, double> baselines;
    return baselines;
}

// A benchmark's figure against the baseline of that name: a counter with the ratio, or none when the
// baseline did not run (filtered out).
inline void ReportRatio(benchmark::State &State, const char *Counter, double Value,
                        const std::string &Baseline)
{
    const auto it = Baselines().find(Baseline);
    if (it != Baselines().end() && it->second > 0)
        State.counters[Counter] = Value / it->second;
}

} // namespace benchload
