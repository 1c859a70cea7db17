#pragma once
// Sleeps the calling thread. The driver holds this service and never calls it.
#include "tolvane/x2/host_services.h"

namespace tolvane::host {

class ThreadSleepService final : public SleepServiceInterface {
public:
    // Negative counts as 0; returns 0.
    int sleepMs(int milliseconds) override;
};

}  // namespace tolvane::host
