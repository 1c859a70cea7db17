#pragma once
// The driver's counter, read from the simulator's clock: one time for both.
#include <cstdint>

#include "protocol/monotonic_counter.h"
#include "sim/sim_clock.h"

namespace tolvane::bench {

class SimClockCounter final : public MonotonicCounter {
public:
    explicit SimClockCounter(const sim::SimClock& clock) : clock_(clock) {}
    std::int64_t frequency() const override { return 1'000'000'000; }
    std::int64_t now() const override { return clock_.now().count(); }

private:
    const sim::SimClock& clock_;
};

}  // namespace tolvane::bench
