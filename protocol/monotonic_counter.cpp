/*
 * Serves the steady clock as one shared counter: a difference of now() values over frequency() is
 * seconds.
 */
#include "protocol/monotonic_counter.h"

#include <chrono>

namespace tolvane {
namespace {

class SteadyCounter final : public MonotonicCounter {
    using Clock = std::chrono::steady_clock;

public:
    std::int64_t frequency() const override {
        return static_cast<std::int64_t>(Clock::period::den / Clock::period::num);
    }
    std::int64_t now() const override {
        return static_cast<std::int64_t>(Clock::now().time_since_epoch().count());
    }
};

// frequency() divides in integers, so a period of 3/1000 would truncate to 333.
static_assert(std::chrono::steady_clock::period::num == 1,
              "the counter counts whole ticks per second");

}  // namespace

const MonotonicCounter& systemCounter() {
    // Built on the first call, then shared by every caller.
    static const SteadyCounter counter;
    return counter;
}

}  // namespace tolvane
