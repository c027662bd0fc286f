#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <functional>

// The registered benchmarks run under App, with Before and After around them (after the command line was
// read).
template <class TApp>
int RunBenchmarksUnder(int argc, char **argv, const std::function<void()> &Before = {},
                       const std::function<void()> &After = {})
{
    TApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (Before)
        Before();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (After)
        After();
    return 0;
}

// The main of every benchmark program: the registered benchmarks with a Qt event loop at hand.
inline int RunBenchmarks(int argc, char **argv)
{
    return RunBenchmarksUnder<QCoreApplication>(argc, argv);
}

// The main of a benchmark of windows: offscreen unless a platform is chosen.
inline int RunWidgetBenchmarks(int argc, char **argv, const std::function<void()> &Before = {},
                               const std::function<void()> &After = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarksUnder<QApplication>(argc, argv, Before, After);
}
