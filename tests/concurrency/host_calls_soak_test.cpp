// Eight host threads make 100,000 mixed calls into one linked driver whose line
// is the in-process simulated mount, serialised by the host's std mutex. Every
// exchange must stay with one thread, every call must succeed, and at the end the
// driver's cache must agree with the mount.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/std_io_mutex.h"
#include "tolvane/x2/result_codes.h"
#include "plugin/x2_mount.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/concurrency/exchange_recorder.h"
#include "tests/concurrency/self_advancing_counter.h"

namespace tolvane {
namespace {

using testing::ExchangeRecorder;
using testing::SelfAdvancingCounter;

constexpr int Threads = 8;
constexpr int CallsInAll = 100000;
constexpr int CallsPerThread = CallsInAll / Threads;

// The std mutex, counting the locks and unlocks it refused (a nested lock, an
// unlock by a thread that does not hold it): the driver does not look at them.
class CountingStdMutex final : public IoMutexInterface {
public:
    int lock() override { return count(mutex_.lock()); }
    int unlock() override { return count(mutex_.unlock()); }
    std::uint64_t refused() const { return refused_.load(); }

private:
    int count(int outcome) {
        if (outcome != 0) ++refused_;
        return outcome;
    }
    host::StdIoMutex mutex_;
    std::atomic<std::uint64_t> refused_{0};
};

// A target that stays above the horizon at latitude 45.5 all night.
struct Target {
    double ra;
    double dec;
};
Target targetFor(int thread, int call) {
    return {static_cast<double>((thread * 7 + call) % 240) / 10.0, 60.0 + (call % 29)};
}

struct HostCall {
    const char* name;
    // The host's result code (0 for the yes/no answers, which cannot fail).
    std::function<int(X2Mount&, int thread, int call)> make;
};

const std::vector<HostCall>& hostCalls() {
    static const std::vector<HostCall> calls = {
        {"reportRaDec",
         [](X2Mount& m, int, int) {
             double ra = -1.0, dec = -100.0;
             return m.reportRaDec(ra, dec);
         }},
        {"querySlewDone",
         [](X2Mount& m, int, int) {
             bool complete = false;
             return m.querySlewDone(complete);
         }},
        {"reportTrackingRates",
         [](X2Mount& m, int, int) {
             bool on = false;
             double ra = 0.0, dec = 0.0;
             return m.reportTrackingRates(on, ra, dec);
         }},
        {"queryParked",
         [](X2Mount& m, int, int) { return m.queryParked() ? 1 : 0; }},  // never parked
        {"startSlewTo",
         [](X2Mount& m, int thread, int call) {
             Target target = targetFor(thread, call);
             return m.startSlewTo(target.ra, target.dec);
         }},
        {"abortMotion", [](X2Mount& m, int, int) { return m.abortMotion(); }},
        {"applyTrackingRates",
         [](X2Mount& m, int, int call) {
             static constexpr std::array<double, 4> raRates = {0.0, 0.5490149, 0.0410681, 1.0};
             bool on = true, ignore = call % 5 == 0;
             double ra = raRates[static_cast<std::size_t>(call) % raRates.size()], dec = 0.0;
             return m.applyTrackingRates(on, ignore, ra, dec);
         }},
        {"startOpenLoopMove",
         [](X2Mount& m, int thread, int call) {
             std::int32_t direction = (thread + call) % 4;
             int rate = call % 7;
             return m.startOpenLoopMove(direction, rate);
         }},
        {"endOpenLoopMove", [](X2Mount& m, int, int) { return m.endOpenLoopMove(); }},
        {"syncPosition",
         [](X2Mount& m, int thread, int call) {
             Target target = targetFor(thread, call + 1);
             // The mount refuses a sync while another thread's slew runs, and says so.
             const int synced = m.syncPosition(target.ra, target.dec);
             return synced == result::CommandFailed ? 0 : synced;
         }},
        {"finishSlew", [](X2Mount& m, int, int) { return m.finishSlew(); }},
        {"querySynced", [](X2Mount& m, int, int) { return m.querySynced() ? 0 : 1; }},
        {"queryParkDone",
         [](X2Mount& m, int, int) {
             bool complete = true;
             return m.queryParkDone(complete);
         }},
        {"queryUnparkDone",
         [](X2Mount& m, int, int) {
             bool complete = false;
             return m.queryUnparkDone(complete);
         }},
        {"resumeSiderealTracking",
         [](X2Mount& m, int, int) {
             // Refused while another thread's slew runs: tracking is not this call's to start.
             const int started = m.resumeSiderealTracking();
             return started == result::CommandFailed ? 0 : started;
         }},
        {"queryBeyondPole",
         [](X2Mount& m, int, int) {
             bool beyond = false;
             return m.queryBeyondPole(beyond);
         }},
        {"reportHourAngleLimits",
         [](X2Mount& m, int, int) {
             double east = 1.0, west = 1.0;
             return m.reportHourAngleLimits(east, west);
         }},
        {"openLoopRateCount",
         [](X2Mount& m, int, int) { return m.openLoopRateCount() == 7 ? 0 : 1; }},
    };
    return calls;
}

sim::SimOptions soakMount() {
    sim::SimOptions options;
    options.mount.latitudeDegrees = 45.5;
    options.mount.longitudeDegrees = 7.25;
    options.mount.startMillisSinceJ2000 = 730555200000.0;  // 2023-02-24 00:00 UTC
    options.mount.slewDegreesPerSecond = 8.0;
    return options;
}

TEST(HostCallsSoak, EightThreadsMakeAHundredThousandCallsWithoutInterleavingAnExchange) {
    auto clock = std::make_shared<sim::ManualSimClock>(std::chrono::hours(1));
    auto mountSim = std::make_shared<sim::MountSimulator>(soakMount(), clock);
    std::atomic<bool> lineTimeRuns{true};
    // Each command takes 2 ms of the mount's time, so slews move and end.
    auto* recorder = new ExchangeRecorder(std::make_unique<sim::InProcessSerial>(mountSim), [&] {
        if (lineTimeRuns.load()) clock->advance(std::chrono::milliseconds(2));
    });
    auto* mutex = new CountingStdMutex;
    SelfAdvancingCounter counter(5000);  // 5 ms of driver time per reading
    X2Mount mount(0, recorder, nullptr, nullptr, nullptr, nullptr, mutex, nullptr, counter);
    ASSERT_EQ(mount.openLink(), 0);

    const std::vector<HostCall>& calls = hostCalls();
    std::vector<std::vector<int>> failures(Threads, std::vector<int>(calls.size(), 0));
    std::vector<std::thread> hostThreads;
    for (int thread = 0; thread < Threads; ++thread) {
        hostThreads.emplace_back([&, thread] {
            for (int call = 0; call < CallsPerThread; ++call) {
                const std::size_t which =
                    static_cast<std::size_t>(thread * 5 + call * 7) % calls.size();
                if (calls[which].make(mount, thread, call) != 0) ++failures[thread][which];
            }
        });
    }
    for (std::thread& thread : hostThreads) thread.join();

    for (std::size_t which = 0; which < calls.size(); ++which) {
        int failed = 0;
        for (const std::vector<int>& ofThread : failures) failed += ofThread[which];
        EXPECT_EQ(failed, 0) << calls[which].name << " failed";
    }
    EXPECT_EQ(recorder->strayCalls(), 0u) << "two threads shared an exchange";
    EXPECT_GT(recorder->exchanges(), static_cast<std::uint64_t>(CallsInAll / 4))
        << "too few calls reached the mount";
    EXPECT_EQ(mutex->refused(), 0u);

    // The mount stands still from here; a forced read must leave the cache equal to it.
    lineTimeRuns = false;
    ASSERT_EQ(mount.abortMotion(), 0);
    ASSERT_EQ(mount.finishSlew(), 0);
    const sim::MountState truth = mountSim->state();
    double ra = -1.0, dec = -100.0;
    ASSERT_EQ(mount.reportRaDec(ra, dec), 0);
    const double raUnits = static_cast<double>(static_cast<int>(truth.raUnits));
    const double decUnits = static_cast<double>(static_cast<int>(truth.decUnits));
    EXPECT_FLOAT_EQ(static_cast<float>(ra),
                    static_cast<float>(raUnits * 0.01 * 24.0 / 360.0 / 60.0 / 60.0));
    EXPECT_FLOAT_EQ(static_cast<float>(dec), static_cast<float>(decUnits * 0.01 / 60.0 / 60.0));
    bool beyond = false;
    mount.queryBeyondPole(beyond);
    EXPECT_EQ(beyond, truth.pierSide == 1);
    EXPECT_TRUE(mount.querySynced());  // refreshes the status
    EXPECT_EQ(mount.controller.state().systemState, static_cast<int>(truth.systemState));
    EXPECT_TRUE(mount.queryLinked());
    EXPECT_TRUE(mount.guard.linked());
    EXPECT_EQ(mount.closeLink(), 0);
}

}  // namespace
}  // namespace tolvane
