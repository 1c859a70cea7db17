/*
 * Times intervals as the difference of two counter readings, running from construction; the
 * counter is borrowed and must outlive the stopwatch.
 */
#include "protocol/stopwatch.h"

namespace tolvane {

Stopwatch::Stopwatch(const MonotonicCounter& counter)
    : counter_(&counter), frequency_(counter.frequency()), start_(counter.now()) {}

void Stopwatch::restart() { start_ = counter_->now(); }

float Stopwatch::elapsedSeconds() const {
    const double seconds =
        static_cast<double>(counter_->now() - start_) / static_cast<double>(frequency_);
    return static_cast<float>(seconds);
}

}  // namespace tolvane
