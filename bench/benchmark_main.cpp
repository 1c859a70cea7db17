// The main of every benchmark program: register after the flags are read, so
// that the short mode can shape the runs.
#include <benchmark/benchmark.h>

#include "bench/register_benchmarks.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tolvane::bench::registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
