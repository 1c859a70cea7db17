// Several driver threads share one in-process port behind a host mutex while
// another thread moves the clock and looks at the mount: every exchange still
// gets its own whole reply.
#include "tests/sim/sim_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvane::sim::testing {
namespace {

TEST(InProcessSoak, SerialisedExchangesStayWholeWhileTheClockMoves) {
    SimRig rig;
    std::mutex hostMutex;
    std::atomic<bool> done{false};
    std::atomic<int> wrongReplies{0};

    std::thread clockMover([&] {
        while (!done) {
            rig.advance(0.05);
            (void)rig.mount->state();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> drivers;
    const std::pair<const char*, std::size_t> queries[] = {
        {":GLS#", 24}, {":GEP#", 21}, {":GUT#", 19}, {":GAL#", 4}};
    for (const auto& [command, length] : queries) {
        drivers.emplace_back([&, command = command, length = length] {
            for (int i = 0; i < 400; ++i) {
                std::lock_guard<std::mutex> hold(hostMutex);
                const Exchange got = rig.exchange(command, static_cast<int>(length));
                if (got.result != 0 || got.reply.size() != length || got.reply.back() != '#')
                    ++wrongReplies;
            }
        });
    }
    drivers.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            std::lock_guard<std::mutex> hold(hostMutex);
            const char* move = i % 2 ? ":Sd+10800000#" : ":Sd-10800000#";
            if (rig.reply(move, 1) != "1" || rig.reply(":MS1#", 1).size() != 1) ++wrongReplies;
        }
    });
    for (std::thread& driver : drivers) driver.join();
    done = true;
    clockMover.join();
    EXPECT_EQ(wrongReplies, 0);
}

}  // namespace
}  // namespace tolvane::sim::testing
