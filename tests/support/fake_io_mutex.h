#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tolvane/x2/host_services.h"
#include "tests/support/destruction_log.h"

namespace tolvane::testing {

// Counts locks and unlocks and fails the test on a nested lock. Backed by a
// real mutex, so it also serialises threads.
class FakeIoMutex final : public IoMutexInterface {
public:
    explicit FakeIoMutex(DestructionLog* log = nullptr) : log_(log) {}
    ~FakeIoMutex() override { noteDestruction(log_, "mutex"); }

    int lock() override {
        if (throwOnLock) throw std::runtime_error("lock failed");
        if (held_.load() && owner_.load() == std::this_thread::get_id())
            ADD_FAILURE() << "nested lock of the host I/O mutex";
        mutex_.lock();
        owner_.store(std::this_thread::get_id());
        held_ = true;
        ++locks;
        return 0;
    }
    int unlock() override {
        if (!held_.load()) {
            ADD_FAILURE() << "unlock of a mutex that is not held";
            return 0;
        }
        ++unlocks;
        held_ = false;
        owner_.store(std::thread::id());
        mutex_.unlock();
        return 0;
    }
    bool held() const { return held_.load(); }

    std::atomic<int> locks{0};
    std::atomic<int> unlocks{0};
    bool throwOnLock = false;

private:
    std::mutex mutex_;
    std::atomic<bool> held_{false};
    std::atomic<std::thread::id> owner_{};  // read by waiting threads
    DestructionLog* log_;
};

}  // namespace tolvane::testing
