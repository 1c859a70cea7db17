#pragma once
// Each benchmark program registers its benchmarks here; benchmark_main.cpp runs them.

namespace tolvane::bench {

void registerBenchmarks();

}  // namespace tolvane::bench
