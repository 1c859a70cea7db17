/*
 * Takes the time since construction and reduces it modulo 2^31 before the cast, so the result fits
 * int.
 */
#include "host/steady_tick_service.h"

namespace tolvane::host {

int SteadyTickService::tickCountMs() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    return static_cast<int>(elapsed.count() % 2147483648LL);
}

}  // namespace tolvane::host
