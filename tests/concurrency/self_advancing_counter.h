#pragma once
// A monotonic counter that moves a fixed step at every reading, so the driver's
// cache intervals run out after a few calls without any real waiting.
#include <atomic>
#include <cstdint>

#include "protocol/monotonic_counter.h"

namespace tolvane::testing {

class SelfAdvancingCounter final : public MonotonicCounter {
public:
    static constexpr std::int64_t CountsPerSecond = 1000000;  // 1 count = 1 µs
    explicit SelfAdvancingCounter(std::int64_t stepMicroseconds) : step_(stepMicroseconds) {}

    std::int64_t frequency() const override { return CountsPerSecond; }
    std::int64_t now() const override {
        return counts_.fetch_add(step_, std::memory_order_relaxed);
    }

private:
    const std::int64_t step_;
    mutable std::atomic<std::int64_t> counts_{1000000000};
};

}  // namespace tolvane::testing
