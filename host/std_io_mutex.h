#pragma once
// The host's I/O mutex on std::mutex. A second lock by the holder, or an unlock by
// a thread that does not hold it, is refused with a code instead of deadlocking.
#include <atomic>
#include <mutex>
#include <thread>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

namespace io_mutex_error {
inline constexpr int AlreadyHeld = 10301;  // lock by the thread that holds it
inline constexpr int NotHeld = 10302;      // unlock by a thread that does not hold it
}  // namespace io_mutex_error

class StdIoMutex final : public IoMutexInterface {
public:
    int lock() override;
    int unlock() override;

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> holder_{};
};

}  // namespace tolvane::host
