/*
 * Checks that the host mutex excludes other threads, and that it reports misuse with an error code
 * instead of blocking or unlocking for a thread that does not hold it.
 */
#include "host/std_io_mutex.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

TEST(StdIoMutex, KeepsThreadsOutOfEachOthersWay) {
    StdIoMutex mutex;
    // Deliberately a plain integer: if two threads got in together, increments could be lost and
    // the sum fall short of 4 * 20000 = 80000.
    long long unguarded = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                ASSERT_EQ(0, mutex.lock());
                ++unguarded;
                ASSERT_EQ(0, mutex.unlock());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(80000, unguarded);
}

TEST(StdIoMutex, RefusesASecondLockAndAStrangersUnlock) {
    StdIoMutex mutex;
    EXPECT_EQ(io_mutex_error::NotHeld, mutex.unlock());
    ASSERT_EQ(0, mutex.lock());
    EXPECT_EQ(io_mutex_error::AlreadyHeld, mutex.lock()) << "would deadlock";
    int strangerUnlock = 0;
    std::thread([&] { strangerUnlock = mutex.unlock(); }).join();
    EXPECT_EQ(io_mutex_error::NotHeld, strangerUnlock);
    EXPECT_EQ(0, mutex.unlock());

    // Starting at -1 means a 0 can come only from the calls, which shows the refusals above left
    // the mutex usable.
    int otherLock = -1;
    int otherUnlock = -1;
    std::thread([&] {
        otherLock = mutex.lock();
        otherUnlock = mutex.unlock();
    }).join();
    EXPECT_EQ(0, otherLock);
    EXPECT_EQ(0, otherUnlock);
}

}  // namespace
}  // namespace tolvane::host
