#pragma once
#include <cstdint>

namespace tolvane {

// The platform's monotonic high-resolution counter; tests supply their own.
class MonotonicCounter {
public:
    virtual ~MonotonicCounter() = default;
    virtual std::int64_t frequency() const = 0;  // counts per second
    virtual std::int64_t now() const = 0;
};

// The standard library's steady clock.
const MonotonicCounter& systemCounter();

}  // namespace tolvane
