// The tolvane command as whole processes, from spawn to exit: `--help`, `info` and
// `status` against a simulator on a pseudo-terminal that paces its replies at
// 115200 baud, beside the floor, a bare process that loads the plug-in and exits.
// One process per repetition, so that the random interleaving of bench/run mixes
// the kinds run by run. A whole `goto` follows a simulated slew of 2.5 s, which
// ends between two of the driver's 2 s slew polls.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/pty_mount.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "bench/sample_statistics.h"
#include "bench/wire_counting_port.h"

extern char** environ;

namespace tolvane::bench {
namespace {

constexpr int LineBaud = 115200;
constexpr double SlewDegreesPerSecond = 10.0;
constexpr const char* GotoRa = "06:00:00";
// Circumpolar from the simulator's site; the first is near the zero position, at the pole.
constexpr const char* GotoDecs[] = {"+80:00:00", "+55:00:00"};
constexpr double GotoSlewDegrees = 25.0;

struct ProcessRun {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;  // the child's user and system time
    int status = -1;
};

// Runs the program with its output thrown away and waits for it to exit.
ProcessRun runProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto before = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.status = status;
    return run;
}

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

// A folder of this program's own, removed at exit.
class ScratchFolder {
public:
    ScratchFolder() {
        char folder[] = "/tmp/tolvane-bench-XXXXXX";
        if (::mkdtemp(folder) != nullptr) path_ = folder;
    }
    ~ScratchFolder() {
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A settings file that does not exist: every run starts from the defaults and saves nothing.
const std::string& emptySettingsPath() {
    static const ScratchFolder folder;
    static const std::string path =
        (folder.path().empty() ? "/tmp" : folder.path()) + "/absent-settings.ini";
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

// Times one process per iteration; the wire time counts the simulator's bytes both ways.
void timeProcesses(benchmark::State& state, PtyMount* mount,
                   const std::vector<std::string>& arguments) {
    double cpuSeconds = 0.0;
    double wireSeconds = 0.0;
    for (auto _ : state) {
        const std::uint64_t heard = mount != nullptr ? mount->mount().bytesReceived() : 0;
        const std::uint64_t sent = mount != nullptr ? mount->mount().bytesSent() : 0;
        const ProcessRun run = runProcess(arguments);
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            state.SkipWithError((arguments[0] + " did not exit with 0").c_str());
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        cpuSeconds += run.cpuSeconds;
        if (mount != nullptr) {
            const auto bytes = static_cast<double>(mount->mount().bytesReceived() - heard +
                                                   mount->mount().bytesSent() - sent);
            wireSeconds += bytes * BitsPerByte / LineBaud;
        }
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
    if (mount != nullptr)
        state.counters["wire_ms"] =
            benchmark::Counter(wireSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

void measureFloor(benchmark::State& state) {
    timeProcesses(state, nullptr, {TOLVANE_BARE_HOST_FILE, TOLVANE_PLUGIN_FILE});
}

void measureHelp(benchmark::State& state) {
    timeProcesses(state, nullptr, {TOLVANE_COMMAND_FILE, "--help"});
}

void measureSubcommand(benchmark::State& state, const char* subcommand) {
    std::string error;
    PtyMount* mount = sharedMount(error);
    if (mount == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    timeProcesses(state, mount, tolvaneArguments(mount->devicePath(), {subcommand}));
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
    timeProcesses(state, mount,
                  tolvaneArguments(mount->devicePath(), {"goto", GotoRa, GotoDecs[next]}));
    next = 1 - next;
    state.counters["slew_s"] = GotoSlewDegrees / SlewDegreesPerSecond;
}

benchmark::internal::Benchmark* asProcessRuns(benchmark::internal::Benchmark* registered,
                                              int full) {
    return registered->Iterations(1)
        ->Repetitions(repetitions(full))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("p90", ninetiethPercentile)
        ->ComputeStatistics("max", largest)
        ->ReportAggregatesOnly(!shortRun());
}

}  // namespace

void registerBenchmarks() {
    asProcessRuns(benchmark::RegisterBenchmark("process/bare_plugin_load", measureFloor), 41);
    asProcessRuns(benchmark::RegisterBenchmark("process/help", measureHelp), 41);
    asProcessRuns(benchmark::RegisterBenchmark("process/info", measureSubcommand, "info"), 41);
    asProcessRuns(benchmark::RegisterBenchmark("process/status", measureSubcommand, "status"), 41);
    asProcessRuns(benchmark::RegisterBenchmark("process/goto", measureGoto), 6);
}

}  // namespace tolvane::bench
