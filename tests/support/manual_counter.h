#pragma once
#include <atomic>
#include <cstdint>

#include "protocol/monotonic_counter.h"

namespace tolvane::testing {

// A monotonic counter that only moves when the test says so (1 count = 1 µs).
class ManualCounter final : public MonotonicCounter {
public:
    static constexpr std::int64_t CountsPerSecond = 1000000;
    std::int64_t frequency() const override { return CountsPerSecond; }
    std::int64_t now() const override { return counts_.load(); }
    void advanceSeconds(double seconds) {
        counts_ += static_cast<std::int64_t>(seconds * CountsPerSecond);
    }
    void advanceMs(std::int64_t milliseconds) { counts_ += milliseconds * 1000; }

private:
    std::atomic<std::int64_t> counts_{1000000000};
};

}  // namespace tolvane::testing
