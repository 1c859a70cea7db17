#include "host/std_io_mutex.h"

namespace tolvane::host {

int StdIoMutex::lock() {
    // Only this thread can have stored its own id, so this read needs no lock.
    if (holder_.load() == std::this_thread::get_id()) return io_mutex_error::AlreadyHeld;
    mutex_.lock();
    holder_.store(std::this_thread::get_id());
    return 0;
}

int StdIoMutex::unlock() {
    if (holder_.load() != std::this_thread::get_id()) return io_mutex_error::NotHeld;
    holder_.store(std::thread::id());
    mutex_.unlock();
    return 0;
}

}  // namespace tolvane::host
