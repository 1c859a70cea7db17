#pragma once
// The simulator's sense of time. Tests inject a manual clock and move it by hand;
// everything else runs on the steady clock.
#include <atomic>
#include <chrono>

namespace tolvane::sim {

// Time since the clock's own epoch.
using SimTime = std::chrono::nanoseconds;

class SimClock {
public:
    virtual ~SimClock() = default;
    virtual SimTime now() const = 0;
    // Returns once now() has reached the deadline (at once when it already has).
    virtual void waitUntil(SimTime deadline) = 0;
};

class SteadySimClock final : public SimClock {
public:
    SimTime now() const override;
    void waitUntil(SimTime deadline) override;
};

// Moves only when told to. Waiting moves it to the deadline at once, so a time-out
// costs no real time. Safe to advance from one thread while others read it.
class ManualSimClock final : public SimClock {
public:
    explicit ManualSimClock(SimTime start = SimTime::zero()) : now_(start.count()) {}
    SimTime now() const override { return SimTime(now_.load()); }
    void waitUntil(SimTime deadline) override;
    void advance(SimTime step);

private:
    std::atomic<SimTime::rep> now_;
};

}  // namespace tolvane::sim
