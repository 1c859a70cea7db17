/*
 * Blocks the calling thread for a positive count and returns at once for any other.
 */
#include "host/thread_sleep_service.h"

#include <chrono>
#include <thread>

namespace tolvane::host {

int ThreadSleepService::sleepMs(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

}  // namespace tolvane::host
