#pragma once
#include <cstdint>

#include "protocol/monotonic_counter.h"

namespace tolvane {

// Elapsed time since the last restart, narrowed to float before every comparison.
class Stopwatch {
public:
    explicit Stopwatch(const MonotonicCounter& counter);
    void restart();
    float elapsedSeconds() const;

private:
    const MonotonicCounter* counter_;
    std::int64_t frequency_;
    std::int64_t start_;
};

}  // namespace tolvane
