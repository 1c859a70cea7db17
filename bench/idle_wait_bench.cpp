// The processor time the whole process spends while sendCommand waits out its
// 1000 ms read time-out against a simulator that stays silent. The simulator's
// own thread runs in this process too, so its share is in the figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <time.h>

#include "bench/pty_mount.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "host/posix_serial_port.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::bench {
namespace {

// Reads one processor-time clock as seconds: 2 s and 500,000,000 ns give 2.5. Callers use the
// difference of two readings.
double cpuSeconds(clockid_t clock) {
    timespec used{};
    clock_gettime(clock, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// Brackets one unanswered sendCommand with two processor clocks: the process clock takes in the
// simulator's thread, the thread clock only the caller's own work. A failed set-up ends the run
// before the loop.
void measureIdleWait(benchmark::State& state) {
    sim::SimOptions options;
    sim::FaultRule silence;
    silence.kind = sim::FaultKind::Silence;
    // Must be the command sent in the loop, or the rule would not apply to it.
    silence.command = ":GEP#";
    options.faults.push_back(silence);
    PtyMount mount(options);
    std::string error;
    if (!mount.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    host::PosixSerialPort port;
    int baud = 115200;
    int parity = 0;
    if (port.open(mount.devicePath().c_str(), baud, parity, "-DTR_CONTROL 1") != 0) {
        state.SkipWithError(port.lastError().c_str());
        return;
    }
    MountController controller;
    controller.setSerial(&port);
    char reply[ReplyBufferSize] = {};
    double processCpu = 0.0;
    double threadCpu = 0.0;
    for (auto _ : state) {
        // The readings nest: process clock outermost, wall clock innermost, so the cost of reading
        // the processor clocks stays out of the wall time.
        const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto wallBefore = std::chrono::steady_clock::now();
        const int outcome = controller.sendCommand(":GEP#", reply, 21);
        const auto wallAfter = std::chrono::steady_clock::now();
        threadCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
        processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        state.SetIterationTime(std::chrono::duration<double>(wallAfter - wallBefore).count());
        // Any other outcome means the full wait did not happen, and its processor time would say
        // nothing about idling.
        if (outcome != result::ReplyTooShort) {
            state.SkipWithError("the silent mount's exchange did not time out");
            break;
        }
    }
    // Seconds become milliseconds and are divided by the iterations: 0.004 s over one iteration
    // shows as 4.
    state.counters["process_cpu_ms"] =
        benchmark::Counter(processCpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["calling_thread_cpu_ms"] =
        benchmark::Counter(threadCpu * 1e3, benchmark::Counter::kAvgIterations);
    port.close();
}

}  // namespace

// One iteration already lasts a whole time-out, so the spread comes from repetitions.
// UseManualTime makes the report use the time given to SetIterationTime.
void registerBenchmarks() {
    benchmark::RegisterBenchmark("idle/sendCommand_timeout", measureIdleWait)
        ->Iterations(1)
        ->Repetitions(repetitions(3))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace tolvane::bench
