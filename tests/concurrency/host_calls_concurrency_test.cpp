// Host threads call the driver at once; the host I/O mutex must keep every
// exchange with the mount whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/support/driver_rig.h"
#include "tests/support/mount_replies.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::FakeTextSink;

constexpr int Threads = 4;
constexpr int RoundsPerThread = 25;

struct HostCall {
    int operations;  // guarded host operations made, each one lock
    // True when the host got the answer of a healthy mount.
    std::function<bool(X2Mount&)> call;
};

// The function-local static is built once, thread-safely, even though the threads ask for it at
// the same moment. Rows that read values start their outputs at ones the check rejects, so an
// output left unwritten counts as a failure.
const std::vector<HostCall>& hostCalls() {
    static const std::vector<HostCall> calls = {
        {1, [](X2Mount& m) { return m.finishSlew() == result::Ok; }},
        {1, [](X2Mount& m) { return m.abortMotion() == result::Ok; }},
        {1,
         [](X2Mount& m) {
             double ra = testing::TargetRa, dec = testing::TargetDec;
             return m.syncPosition(ra, dec) == result::Ok;
         }},
        {1,
         [](X2Mount& m) {
             double ra = 0.0, dec = 0.0;
             return m.reportRaDec(ra, dec) == result::Ok && ra == 12.0 && dec == 90.0;
         }},
        {1,
         [](X2Mount& m) {
             bool complete = false;
             return m.querySlewDone(complete) == result::Ok && complete;
         }},
        {1,
         [](X2Mount& m) {
             bool on = false;
             double ra = -1.0, dec = -1.0;
             return m.reportTrackingRates(on, ra, dec) == result::Ok && on && ra == 0.0;
         }},
        {1, [](X2Mount& m) { return m.beginPark() == result::Ok; }},
        {1, [](X2Mount& m) { return !m.queryParked(); }},
        {1,
         [](X2Mount& m) {
             FakeTextSink sink;
             m.reportFirmware(sink);
             return sink.text == "210105210105 210105210105";
         }},
        {2,
         [](X2Mount& m) {
             // Starting and stopping lock separately, hence 2 operations, and another thread's
             // call may land between the two.
             std::int32_t direction = move_direction::North;
             int rateIndex = 1;
             return m.startOpenLoopMove(direction, rateIndex) == result::Ok &&
                    m.endOpenLoopMove() == result::Ok;
         }},
    };
    return calls;
}

TEST(HostCallsAtOnce, ExchangesNeverInterleaveAndEveryCallSucceeds) {
    DriverRig rig;
    rig.link();
    testing::answerHostCommands(*rig.serial);
    // Fills the position cache, so a position poll never sees the start values.
    ASSERT_EQ(rig.mount->finishSlew(), result::Ok);

    // The threads block on this signal until all of them exist, so their first calls really
    // collide.
    std::promise<void> startSignal;
    const std::shared_future<void> start = startSignal.get_future().share();
    std::atomic<int> failures{0};
    // Starts at 1 for the finishSlew above, which took the lock once before any thread ran.
    std::atomic<int> operations{1};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // t is copied because the loop goes on changing it; the rest may be references, since the
        // threads are joined before those locals die.
        threads.emplace_back([&, t] {
            start.wait();
            const std::vector<HostCall>& calls = hostCalls();
            for (int round = 0; round < RoundsPerThread; ++round) {
                // Time moves on, so the polled caches expire now and then.
                rig.counter.advanceMs(40);
                // Threads in the same round make different calls: with ten rows, round 8 is row 8
                // for thread 0 and row 1 (11 % 10) for thread 3.
                const HostCall& call = calls[static_cast<std::size_t>(t + round) % calls.size()];
                if (!call.call(*rig.mount)) ++failures;
                operations += call.operations;
            }
        });
    }
    startSignal.set_value();
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(rig.serial->exchangesInterleaved());
    EXPECT_GT(rig.serial->writes().size(), static_cast<std::size_t>(Threads * RoundsPerThread));
    // Each thread reaches the two-lock row twice in its 25 rounds, so the total is 1 + 4 * 25 + 4
    // * 2 = 109. A nested or skipped lock would break the match.
    EXPECT_EQ(rig.mutex->locks.load(), operations.load());
    EXPECT_EQ(rig.mutex->unlocks.load(), operations.load());
    EXPECT_FALSE(rig.mutex->held());
    EXPECT_TRUE(rig.logger->lines().empty());
}

}  // namespace
}  // namespace tolvane
