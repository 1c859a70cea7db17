// The host's frequent polls answered from the driver's cache: reportRaDec within
// its 0.1 s window, reportTrackingRates within 1 s, queryParked and querySlewDone
// within 2 s. The driver comes from the built plug-in through its exported factory,
// with the stand-in host's mutex, and runs on the system counter. Every repetition
// first restarts the window it measures and then stays well inside it; the
// "exchanges" counter shows that no poll in the timed loop reached the mount.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <time.h>

#include "bench/allocation_counter.h"
#include "bench/quiet_mount_port.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "bench/sample_statistics.h"
#include "host/plugin_library.h"
#include "host/std_io_mutex.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::bench {
namespace {

struct LinkedDriver {
    std::unique_ptr<host::PluginLibrary> library;
    std::unique_ptr<host::LoadedDriver> loaded;
    QuietMountPort* port = nullptr;  // owned by the driver
    MountDriverInterface* mount = nullptr;
    SlewToInterface* slewTo = nullptr;
    TrackingRatesInterface* tracking = nullptr;
    ParkInterface* park = nullptr;
};

// Made once; null members mean the plug-in could not be loaded or linked.
LinkedDriver& linkedDriver() {
    static LinkedDriver driver = [] {
        LinkedDriver made;
        std::string error;
        made.library = host::PluginLibrary::open(TOLVANE_PLUGIN_FILE, error);
        if (!made.library) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return made;
        }
        host::HostServices services;
        auto port = std::make_unique<QuietMountPort>();
        QuietMountPort* portSeen = port.get();
        services.serial = std::move(port);
        services.ioMutex = std::make_unique<host::StdIoMutex>();
        made.loaded = made.library->createDriver(std::move(services), 0, error);
        if (!made.loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return made;
        }
        made.port = portSeen;
        made.mount = &made.loaded->driver();
        made.slewTo = made.loaded->capability<SlewToInterface>(capability::SlewTo);
        made.tracking = made.loaded->capability<TrackingRatesInterface>(capability::TrackingRates);
        made.park = made.loaded->capability<ParkInterface>(capability::Park);
        if (made.mount->openLink() != 0) made.mount = nullptr;
        return made;
    }();
    return driver;
}

void waitOut(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

struct CachedPoll {
    const char* name;
    std::int64_t iterations;  // far fewer calls than fit in the window
    // A window that is waited out: restarted only once half of it has passed, so
    // that the repetitions between share one wait. 0: restarted at every repetition.
    double waitedWindowSeconds;
    // Restarts the window: a call that does so, or the window waited out and one poll.
    void (*restartWindow)(LinkedDriver&);
    void (*poll)(LinkedDriver&);
};

const CachedPoll CachedPolls[] = {
    {"reportRaDec", 100000, 0.0,
     [](LinkedDriver& d) { d.slewTo->finishSlew(); },  // a forced position read
     [](LinkedDriver& d) {
         double ra = 0.0, dec = 0.0;
         benchmark::DoNotOptimize(d.mount->reportRaDec(ra, dec));
         benchmark::DoNotOptimize(ra);
         benchmark::DoNotOptimize(dec);
     }},
    {"reportTrackingRates", 200000, 1.0,
     [](LinkedDriver& d) {
         waitOut(1.05);
         bool on = false;
         double ra = 0.0, dec = 0.0;
         d.tracking->reportTrackingRates(on, ra, dec);
     },
     [](LinkedDriver& d) {
         bool on = false;
         double ra = 0.0, dec = 0.0;
         benchmark::DoNotOptimize(d.tracking->reportTrackingRates(on, ra, dec));
         benchmark::DoNotOptimize(on);
         benchmark::DoNotOptimize(ra);
         benchmark::DoNotOptimize(dec);
     }},
    {"queryParked", 200000, 2.0,
     [](LinkedDriver& d) {
         waitOut(2.05);
         d.park->queryParked();
     },
     [](LinkedDriver& d) { benchmark::DoNotOptimize(d.park->queryParked()); }},
    {"querySlewDone", 200000, 0.0,
     [](LinkedDriver& d) {
         // A slew start restarts the slew watch and leaves the mount slewing in the cache.
         double ra = 6.0, dec = 60.0;
         d.slewTo->startSlewTo(ra, dec);
     },
     [](LinkedDriver& d) {
         bool complete = true;
         benchmark::DoNotOptimize(d.slewTo->querySlewDone(complete));
         benchmark::DoNotOptimize(complete);
     }},
};

// The baseline of a guarded cached poll: the stand-in mutex taken and released
// through its interface, and one read of the monotonic counter. A lock-free read
// could beat it, so it is no floor.
void baselineCall(IoMutexInterface* mutex) {
    mutex->lock();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    benchmark::DoNotOptimize(now);
    mutex->unlock();
}

double threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The poll and the baseline in alternating rounds on this thread's CPU clock, so
// that a loaded machine's spells slow both alike: the poll's CPU time per call over
// the baseline's.
double overBaseline(const CachedPoll& cachedPoll, LinkedDriver& driver, std::int64_t calls) {
    constexpr int Rounds = 20;
    host::StdIoMutex concreteMutex;
    IoMutexInterface* mutex = &concreteMutex;
    benchmark::DoNotOptimize(mutex);
    const std::int64_t perRound = std::max<std::int64_t>(calls / Rounds, 1);
    double pollNs = 0.0, baselineNs = 0.0;
    for (int round = 0; round < Rounds; ++round) {
        const double start = threadCpuNs();
        for (std::int64_t call = 0; call < perRound; ++call) cachedPoll.poll(driver);
        const double middle = threadCpuNs();
        for (std::int64_t call = 0; call < perRound; ++call) baselineCall(mutex);
        baselineNs += threadCpuNs() - middle;
        pollNs += middle - start;
    }
    return baselineNs > 0 ? pollNs / baselineNs : 0.0;
}

void measureCachedPoll(benchmark::State& state, const CachedPoll& cachedPoll) {
    LinkedDriver& driver = linkedDriver();
    if (driver.mount == nullptr || driver.slewTo == nullptr || driver.tracking == nullptr ||
        driver.park == nullptr) {
        state.SkipWithError("the plug-in gave no linked driver");
        return;
    }
    if (!countsEveryLibrary()) {
        state.SkipWithError("the allocation counter does not see the plug-in's allocations");
        return;
    }
    using Clock = std::chrono::steady_clock;
    static std::map<const CachedPoll*, Clock::time_point> restarted;
    const auto last = restarted.find(&cachedPoll);
    const bool windowYoung =
        last != restarted.end() &&
        std::chrono::duration<double>(Clock::now() - last->second).count() <
            cachedPoll.waitedWindowSeconds / 2;
    if (!windowYoung) {
        const std::uint64_t beforeRestart = driver.port->exchanges();
        cachedPoll.restartWindow(driver);
        if (driver.port->exchanges() == beforeRestart) {
            state.SkipWithError("restarting the window reached no mount");
            return;
        }
        restarted[&cachedPoll] = Clock::now();
    }
    const std::uint64_t exchangesBefore = driver.port->exchanges();
    const std::uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) cachedPoll.poll(driver);
    const auto allocations = static_cast<double>(allocationCount() - allocationsBefore);
    state.counters["over_baseline"] = overBaseline(cachedPoll, driver, state.iterations());
    state.counters["allocations_per_call"] =
        benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["exchanges"] = static_cast<double>(driver.port->exchanges() - exchangesBefore);
}

void measureBaseline(benchmark::State& state) {
    host::StdIoMutex concreteMutex;
    IoMutexInterface* mutex = &concreteMutex;
    benchmark::DoNotOptimize(mutex);
    for (auto _ : state) baselineCall(mutex);
}

}  // namespace

void registerBenchmarks() {
    for (const CachedPoll& cachedPoll : CachedPolls) {
        benchmark::RegisterBenchmark((std::string("cached/") + cachedPoll.name).c_str(),
                                     measureCachedPoll, cachedPoll)
            ->Iterations(iterations(cachedPoll.iterations, cachedPoll.iterations / 10))
            ->Repetitions(repetitions(9, 5))
            ->ComputeStatistics("max", largest)
            ->ReportAggregatesOnly(!shortRun());
    }
    benchmark::RegisterBenchmark("cached/baseline_mutex_and_counter", measureBaseline)
        ->Iterations(iterations(1000000, 100000))
        ->Repetitions(repetitions(9, 5))
        ->ReportAggregatesOnly(!shortRun());
}

}  // namespace tolvane::bench
