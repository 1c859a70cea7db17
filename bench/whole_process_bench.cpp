// The tolvane command as whole processes, from spawn to exit: `--help` beside a bare
// process that loads nothing; `info` and `status`, each against a simulator of its
// own on a pseudo-terminal that paces its replies at 115200 baud, beside a raw client
// replaying exactly their exchanges on the same terminal and a bare process that
// loads the plug-in (their start). One process per repetition, so that the random
// interleaving of bench/run mixes the kinds run by run. A whole `goto` follows a
// simulated slew of 2.5 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "bench/pty_mount.h"
#include "bench/raw_replay.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "bench/sample_statistics.h"
#include "bench/scratch_folder.h"
#include "bench/wire_counting_port.h"

namespace tolvane::bench {
namespace {

constexpr int LineBaud = 115200;
constexpr double SlewDegreesPerSecond = 10.0;
constexpr const char* GotoRa = "06:00:00";
// Circumpolar from the simulator's site; the first is near the zero position, at the pole.
constexpr const char* GotoDecs[] = {"+80:00:00", "+55:00:00"};
constexpr double GotoSlewDegrees = 25.0;

// The simulator every tolvane process talks to; null if it could not start.
PtyMount* sharedMount(std::string& error) {
    static std::string startError;
    static std::unique_ptr<PtyMount> mount = [] {
        sim::SimOptions options;
        options.paceOutput = true;
        options.mount.slewDegreesPerSecond = SlewDegreesPerSecond;
        auto made = std::make_unique<PtyMount>(options);
        if (!made->start(startError)) made.reset();
        return made;
    }();
    error = startError;
    return mount.get();
}

const ScratchFolder& scratch() {
    static const ScratchFolder folder;
    return folder;
}

// A settings file that does not exist: every run starts from the defaults and saves nothing.
const std::string& emptySettingsPath() {
    static const std::string path = scratch().file("absent-settings.ini");
    return path;
}

std::vector<std::string> tolvaneArguments(const std::string& device,
                                          std::vector<std::string> subcommand) {
    std::vector<std::string> arguments = {TOLVANE_COMMAND_FILE,
                                          "--plugin",
                                          TOLVANE_PLUGIN_FILE,
                                          "--settings",
                                          emptySettingsPath(),
                                          "--port",
                                          device};
    arguments.insert(arguments.end(), subcommand.begin(), subcommand.end());
    return arguments;
}

// Times one process per iteration.
void timeProcesses(benchmark::State& state, const std::vector<std::string>& arguments) {
    double cpuSeconds = 0.0;
    for (auto _ : state) {
        const ProcessRun run = runProcess(arguments);
        if (!run.exitedWithZero()) {
            state.SkipWithError((arguments[0] + " did not exit with 0").c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        cpuSeconds += run.cpuSeconds;
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void measureBarePluginHost(benchmark::State& state) {
    timeProcesses(state, {TOLVANE_BARE_HOST_FILE, TOLVANE_PLUGIN_FILE});
}

void measureBareProcess(benchmark::State& state) { timeProcesses(state, {TOLVANE_BARE_PROCESS_FILE}); }

void measureHelp(benchmark::State& state) { timeProcesses(state, {TOLVANE_COMMAND_FILE, "--help"}); }

// A subcommand's own simulator, and the exchanges one untimed run of it made there.
struct SubcommandMount {
    std::unique_ptr<PtyMount> mount;
    std::vector<RecordedExchange> exchanges;
    std::string error;
};

const SubcommandMount& subcommandMount(const std::string& subcommand) {
    static std::map<std::string, SubcommandMount> mounts;
    const auto known = mounts.find(subcommand);
    if (known != mounts.end()) return known->second;
    SubcommandMount& made = mounts[subcommand];
    sim::SimOptions options;
    options.paceOutput = true;
    options.wireLogPath = scratch().file(subcommand + "-wire.log");
    made.mount = std::make_unique<PtyMount>(options);
    if (!made.mount->start(made.error)) return made;
    if (!runProcess(tolvaneArguments(made.mount->devicePath(), {subcommand})).exitedWithZero())
        made.error = "the first run of tolvane " + subcommand + " did not exit with 0";
    made.exchanges = exchangesInWireLog(options.wireLogPath);
    return made;
}

// A subcommand against a simulator of its own, beside a raw client that replays
// exactly its exchanges on the same terminal, in alternating order.
void measureSubcommand(benchmark::State& state, const char* subcommand) {
    const SubcommandMount& own = subcommandMount(subcommand);
    if (!own.error.empty()) {
        state.SkipWithError(own.error.c_str());
        return;
    }
    const PtyMount& mount = *own.mount;
    const std::vector<RecordedExchange>& exchanges = own.exchanges;
    const std::vector<std::string> arguments = tolvaneArguments(mount.devicePath(), {subcommand});
    std::string error;
    std::vector<double> rawMs;
    double cpuSeconds = 0.0;
    bool rawFirst = false;
    for (auto _ : state) {
        ProcessRun run;
        const auto replay = [&] {
            const auto before = std::chrono::steady_clock::now();
            const bool replayed = replayRaw(mount.devicePath(), LineBaud, exchanges, error);
            rawMs.push_back(std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - before)
                                .count());
            return replayed;
        };
        const auto process = [&] {
            run = runProcess(arguments);
            if (!run.exitedWithZero()) error = std::string("tolvane ") + subcommand + " failed";
            return run.exitedWithZero();
        };
        const bool both = rawFirst ? replay() && process() : process() && replay();
        if (!both) {
            state.SkipWithError(error.c_str());
            return;
        }
        rawFirst = !rawFirst;
        state.SetIterationTime(run.wallSeconds);
        cpuSeconds += run.cpuSeconds;
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["raw_median_ms"] = quantile(rawMs, 0.5);
    state.counters["exchanges"] = static_cast<double>(exchanges.size());
    state.counters["wire_bytes"] = static_cast<double>(wireBytes(exchanges));
}

// Back and forth between two declinations at one right ascension: every timed slew
// is the same 25 degrees. The first goto, from the zero position, is not timed.
void measureGoto(benchmark::State& state) {
    std::string error;
    PtyMount* mount = sharedMount(error);
    if (mount == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    static int next = -1;
    if (next < 0) {
        const ProcessRun first =
            runProcess(tolvaneArguments(mount->devicePath(), {"goto", GotoRa, GotoDecs[0]}));
        if (!WIFEXITED(first.status) || WEXITSTATUS(first.status) != 0) {
            state.SkipWithError("the first goto failed");
            return;
        }
        next = 1;
    }
    timeProcesses(state, tolvaneArguments(mount->devicePath(), {"goto", GotoRa, GotoDecs[next]}));
    next = 1 - next;
    state.counters["slew_s"] = GotoSlewDegrees / SlewDegreesPerSecond;
}

benchmark::internal::Benchmark* asProcessRuns(benchmark::internal::Benchmark* registered,
                                              int full, int brief = 1) {
    return registered->Iterations(1)
        ->Repetitions(repetitions(full, brief))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("p90", ninetiethPercentile)
        ->ComputeStatistics("max", largest)
        ->ReportAggregatesOnly(!shortRun());
}

}  // namespace

void registerBenchmarks() {
    // The short run judges --help against the bare process: 21 of each give stable medians.
    asProcessRuns(benchmark::RegisterBenchmark("process/bare_process", measureBareProcess), 41, 21);
    asProcessRuns(benchmark::RegisterBenchmark("process/help", measureHelp), 41, 21);
    asProcessRuns(benchmark::RegisterBenchmark("process/bare_plugin_load", measureBarePluginHost),
                  41);
    asProcessRuns(benchmark::RegisterBenchmark("process/info", measureSubcommand, "info"), 41);
    asProcessRuns(benchmark::RegisterBenchmark("process/status", measureSubcommand, "status"), 41);
    // Seconds per run and judged by nothing: the full run only.
    if (!shortRun()) asProcessRuns(benchmark::RegisterBenchmark("process/goto", measureGoto), 6);
}

}  // namespace tolvane::bench
