#pragma once
// Milliseconds on the monotonic clock. The driver holds this service and never calls it.
#include <chrono>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

class SteadyTickService final : public TickServiceInterface {
public:
    // Milliseconds since this service was made, wrapping to 0 after 2^31 - 1.
    int tickCountMs() override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tolvane::host
