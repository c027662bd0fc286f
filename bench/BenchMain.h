#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

// The main of every benchmark program: the registered benchmarks with a Qt event loop at hand.
inline int RunBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
