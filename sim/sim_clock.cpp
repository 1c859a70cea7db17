/*
 * Reads and sleeps on the steady clock for real runs, and moves an atomic counter instead for the
 * manual clock.
 */
#include "sim/sim_clock.h"

#include <thread>

namespace tolvane::sim {

SimTime SteadySimClock::now() const {
    return std::chrono::duration_cast<SimTime>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadySimClock::waitUntil(SimTime deadline) {
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)));
}

void ManualSimClock::waitUntil(SimTime deadline) {
    // A failed exchange reloads current, so a clock another thread has moved past the deadline is
    // not set back.
    SimTime::rep current = now_.load();
    while (current < deadline.count() && !now_.compare_exchange_weak(current, deadline.count())) {}
}

void ManualSimClock::advance(SimTime step) { now_.fetch_add(step.count()); }

}  // namespace tolvane::sim
