// The main of the benchmark program whose benchmarks need Qt: one application for all of them,
// made here so that it outlives every benchmark and its exit routines run while the statics
// they reach (the registered cursors) still exist. Off screen unless the platform is named.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;  // the flags are the benchmark library's
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
