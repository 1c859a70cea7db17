// The host's frequent polls answered from the driver's cache: reportRaDec within
// its 0.1 s window, reportTrackingRates within 1 s, queryParked and querySlewDone
// within 2 s. The driver comes from the built plug-in through its exported factory,
// with the stand-in host's mutex, and runs on the system counter. Every repetition
// first restarts the window it measures and then stays well inside it; the
// "exchanges" counter shows that no poll in the timed loop reached the mount.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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
    // Restarts the window: a call that does so, or the window waited out and one poll.
    void (*restartWindow)(LinkedDriver&);
    void (*poll)(LinkedDriver&);
};

const CachedPoll CachedPolls[] = {
    {"reportRaDec", 100000,
     [](LinkedDriver& d) { d.slewTo->finishSlew(); },  // a forced position read
     [](LinkedDriver& d) {
         double ra = 0.0, dec = 0.0;
         benchmark::DoNotOptimize(d.mount->reportRaDec(ra, dec));
         benchmark::DoNotOptimize(ra);
         benchmark::DoNotOptimize(dec);
     }},
    {"reportTrackingRates", 1000000,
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
    {"queryParked", 1000000,
     [](LinkedDriver& d) {
         waitOut(2.05);
         d.park->queryParked();
     },
     [](LinkedDriver& d) { benchmark::DoNotOptimize(d.park->queryParked()); }},
    {"querySlewDone", 1000000,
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
    const std::uint64_t beforeRestart = driver.port->exchanges();
    cachedPoll.restartWindow(driver);
    if (driver.port->exchanges() == beforeRestart) {
        state.SkipWithError("restarting the window reached no mount");
        return;
    }
    const std::uint64_t exchangesBefore = driver.port->exchanges();
    const std::uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) cachedPoll.poll(driver);
    const auto allocations = static_cast<double>(allocationCount() - allocationsBefore);
    state.counters["allocations_per_call"] =
        benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["exchanges"] = static_cast<double>(driver.port->exchanges() - exchangesBefore);
}

// What any guarded cached poll pays at least: the stand-in mutex taken and released
// through its interface, and one read of the monotonic counter.
void measureGuardFloor(benchmark::State& state) {
    host::StdIoMutex concreteMutex;
    IoMutexInterface* mutex = &concreteMutex;
    benchmark::DoNotOptimize(mutex);
    for (auto _ : state) {
        mutex->lock();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
        mutex->unlock();
    }
}

}  // namespace

void registerBenchmarks() {
    for (const CachedPoll& cachedPoll : CachedPolls) {
        benchmark::RegisterBenchmark((std::string("cached/") + cachedPoll.name).c_str(),
                                     measureCachedPoll, cachedPoll)
            ->Iterations(iterations(cachedPoll.iterations, 1000))
            ->Repetitions(repetitions(9))
            ->ComputeStatistics("max", largest)
            ->ReportAggregatesOnly(!shortRun());
    }
    benchmark::RegisterBenchmark("cached/floor_mutex_and_counter", measureGuardFloor)
        ->Iterations(iterations(1000000, 1000))
        ->Repetitions(repetitions(9))
        ->ReportAggregatesOnly(!shortRun());
}

}  // namespace tolvane::bench
