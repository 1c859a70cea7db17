// Loading the settings file: the time per key of a file of 40,000 keys against one
// of 4,000, read the way tolvane reads it at start. Linear loading keeps the ratio
// near 1; a reader that searched its keys for every new one would make it near 10.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "host/settings_file.h"

namespace tolvane::bench {
namespace {

// A file of keys spread over sections of 100, as one program's many settings would be.
std::string writeSettings(int keys) {
    const std::string path = "/tmp/tolvane-settings-bench-" + std::to_string(::getpid()) + "-" +
                             std::to_string(keys) + ".ini";
    std::ofstream file(path);
    for (int key = 0; key < keys; ++key) {
        if (key % 100 == 0) file << "[Section" << key / 100 << "]\n";
        file << "Key" << key << "=value of key " << key << "\n";
    }
    return path;
}

void measureLoad(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    const std::string path = writeSettings(keys);
    for (auto _ : state) {
        host::SettingsFile settings(path, nullptr);
        if (!settings.damage().empty()) {
            state.SkipWithError(settings.damage().c_str());
            break;
        }
        int fallback = 0;
        benchmark::DoNotOptimize(settings.readInt("Section0", "Key0", fallback));
    }
    state.counters["keys"] = keys;
    std::remove(path.c_str());
}

}  // namespace

void registerBenchmarks() {
    // The same 600,000 keys read at each size in every repetition, and enough
    // repetitions, interleaved, that a noisy spell moves no median.
    for (int keys : {400, 4000, 40000}) {
        benchmark::RegisterBenchmark("settings/load", measureLoad)
            ->Arg(keys)
            ->Iterations(iterations(600000 / keys, 1))
            ->Repetitions(repetitions(21))
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace tolvane::bench
