// openLink through the plug-in's factory driver and the stand-in host's POSIX
// serial port, to a simulated mount on a pseudo-terminal that paces its replies at
// the line's rate: one that answers at 115200 baud, and one that answers only at
// 9600. The first link to each, untimed, stores the speed it found; every timed
// link then tries that speed first, as a driver does after one link. Each iteration
// also replays the link's exchanges from a raw client on the same terminal (opened
// raw at the same speed, each command written and its reply read, closed), in
// alternating order, so that both meet the same noise. The goal is the wire time
// of the link's bytes both ways at its speed (10 bits a byte) plus the simulator's
// own reply delay, which is none here: the pseudo-terminal paces only the replies,
// so the raw client shows what the terminal itself allows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pty_mount.h"
#include "bench/raw_replay.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "bench/sample_statistics.h"
#include "bench/wire_counting_port.h"
#include "host/plugin_library.h"
#include "host/posix_serial_port.h"
#include "host/std_io_mutex.h"
#include "tolvane/x2/settings_keys.h"

namespace tolvane::bench {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A settings store that names one port and keeps what the driver writes.
class RememberingSettings final : public SettingsStoreInterface {
public:
    explicit RememberingSettings(std::string portName) { texts_[PortNameKey] = std::move(portName); }

    int readInt(const char*, const char*, int& defaultValue) override { return defaultValue; }
    int writeInt(const char*, const char*, int&) override { return 0; }
    int readText(const char*, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override {
        if (bufferSize <= 0) return 0;
        const auto found = texts_.find(key);
        const std::string text = found != texts_.end() ? found->second : defaultText;
        text.copy(buffer, static_cast<std::size_t>(bufferSize) - 1);
        buffer[std::min(text.size(), static_cast<std::size_t>(bufferSize) - 1)] = '\0';
        return 0;
    }
    int writeText(const char*, const char* key, const char* text) override {
        texts_[key] = text;
        return 0;
    }

private:
    std::map<std::string, std::string> texts_;
};

std::vector<RecordedExchange> recorded(const WireCountingPort& wire) {
    std::vector<RecordedExchange> exchanges;
    for (const WireExchange& exchange : wire.exchanges())
        exchanges.push_back({exchange.command, exchange.bytesRead});
    return exchanges;
}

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
    services.settings = std::make_unique<RememberingSettings>(mount.devicePath());
    services.ioMutex = std::make_unique<host::StdIoMutex>();
    auto loaded = library->createDriver(std::move(services), 0, error);
    if (!loaded) {
        state.SkipWithError(error.c_str());
        return;
    }
    MountDriverInterface& driver = loaded->driver();

    // The first link ever: it finds the speed and stores it.
    const auto first = Clock::now();
    if (driver.openLink() != 0) {
        state.SkipWithError("the first openLink failed");
        return;
    }
    const double firstLinkMs = millisecondsSince(first);
    driver.closeLink();

    std::vector<double> driverMs, rawMs;
    std::vector<RecordedExchange> exchanges;
    bool rawFirst = false;
    for (auto _ : state) {
        const auto linkOnce = [&] {
            wire->clear();
            const auto before = Clock::now();
            const int linked = driver.openLink();
            driverMs.push_back(millisecondsSince(before));
            driver.closeLink();
            exchanges = recorded(*wire);
            if (linked != 0) error = "openLink failed";
            return linked == 0;
        };
        const auto replayOnce = [&] {
            const auto before = Clock::now();
            const bool replayed = replayRaw(mount.devicePath(), answeringBaud, exchanges, error);
            rawMs.push_back(millisecondsSince(before));
            return replayed;
        };
        // The raw client goes first every other time, once it knows the exchanges.
        const bool both = rawFirst && !exchanges.empty() ? replayOnce() && linkOnce()
                                                         : linkOnce() && replayOnce();
        if (!both) {
            state.SkipWithError(error.c_str());
            break;
        }
        rawFirst = !rawFirst;
        state.SetIterationTime(driverMs.back() / 1e3);
    }
    const double bytes = static_cast<double>(wireBytes(exchanges));
    state.counters["driver_median_ms"] = quantile(driverMs, 0.5);
    state.counters["raw_median_ms"] = quantile(rawMs, 0.5);
    state.counters["wire_ms"] = bytes * BitsPerByte / answeringBaud * 1e3;
    state.counters["simulator_delay_ms"] = 0.0;  // the simulator answers as the command ends
    state.counters["wire_bytes"] = bytes;
    state.counters["first_link_ms"] = firstLinkMs;
}

}  // namespace

void registerBenchmarks() {
    // The short run judges the link at 9600: its wire time is long enough that only
    // the driver's own waste, never a loaded machine, comes near the goal.
    benchmark::RegisterBenchmark("link/openLink_115200", measureOpenLink)
        ->Arg(115200)
        ->Iterations(iterations(20, 1))
        ->Repetitions(repetitions(5))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(!shortRun());
    benchmark::RegisterBenchmark("link/openLink_9600", measureOpenLink)
        ->Arg(9600)
        ->Iterations(iterations(4, 5))
        ->Repetitions(repetitions(5))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(!shortRun());
}

}  // namespace tolvane::bench
