// openLink through the plug-in's factory driver and the stand-in host's POSIX
// serial port, to a simulated mount on a pseudo-terminal that paces its replies at
// the line's rate: one that answers at 115200 baud, and one that answers only at
// 9600, which costs the fall-back its one 1000 ms time-out. Each iteration records
// its floor: the wire time of the replies at their speed (10 bits a byte) plus the
// time-outs that the exchanges waited out by design. The simulator paces only what
// it sends; the commands cross the pseudo-terminal at once, so the replies alone
// are what this line enforces.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/port_name_settings.h"
#include "bench/pty_mount.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "bench/wire_counting_port.h"
#include "host/plugin_library.h"
#include "host/posix_serial_port.h"
#include "host/std_io_mutex.h"

namespace tolvane::bench {
namespace {

void measureOpenLink(benchmark::State& state) {
    const int answeringBaud = static_cast<int>(state.range(0));
    sim::SimOptions options;
    options.answerOnlyAtBaud = answeringBaud;
    options.paceOutput = true;
    PtyMount mount(options);
    std::string error;
    if (!mount.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto library = host::PluginLibrary::open(TOLVANE_PLUGIN_FILE, error);
    if (!library) {
        state.SkipWithError(error.c_str());
        return;
    }
    host::HostServices services;
    auto port = std::make_unique<WireCountingPort>(std::make_unique<host::PosixSerialPort>());
    WireCountingPort* wire = port.get();
    services.serial = std::move(port);
    services.settings = std::make_unique<PortNameSettings>(mount.devicePath());
    services.ioMutex = std::make_unique<host::StdIoMutex>();
    auto loaded = library->createDriver(std::move(services), 0, error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    MountDriverInterface& driver = loaded->driver();

    double pacedFloorSeconds = 0.0;
    double replyBytes = 0.0;
    for (auto _ : state) {
        wire->clear();
        const auto before = std::chrono::steady_clock::now();
        const int linked = driver.openLink();
        const auto after = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(after - before).count());
        if (linked != 0) {
            state.SkipWithError("openLink failed");
            break;
        }
        pacedFloorSeconds += wire->replyWireSeconds() + wire->timeoutSeconds();
        for (const WireExchange& exchange : wire->exchanges()) replyBytes += exchange.bytesRead;
        driver.closeLink();
    }
    state.counters["paced_floor_ms"] =
        benchmark::Counter(pacedFloorSeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["reply_bytes"] =
        benchmark::Counter(replyBytes, benchmark::Counter::kAvgIterations);
}

}  // namespace

void registerBenchmarks() {
    benchmark::RegisterBenchmark("link/openLink_115200", measureOpenLink)
        ->Arg(115200)
        ->Iterations(iterations(20, 1))
        ->Repetitions(repetitions(5))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(!shortRun());
    benchmark::RegisterBenchmark("link/openLink_9600", measureOpenLink)
        ->Arg(9600)
        ->Iterations(1)
        ->Repetitions(repetitions(5))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(!shortRun());
}

}  // namespace tolvane::bench
