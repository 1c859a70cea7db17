#pragma once
// One simulated mount on one serial line: the model, the command server, the
// faults, pacing and the wire log behind a lock. Both the in-process serial service
// and the pseudo-terminal server drive their line through this class.
#include "sim/command_framer.h"
#include "sim/fault_plan.h"
#include "sim/mount_model.h"
#include "sim/sim_clock.h"
#include "sim/sim_options.h"
#include "sim/wire_log.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::sim {

class MountSimulator {
public:
    explicit MountSimulator(SimOptions options = {},
                            std::shared_ptr<SimClock> clock = std::make_shared<SteadySimClock>());

    SimClock& clock() const { return *clock_; }
    const SimOptions& options() const { return options_; }
    // "" or why the wire log asked for cannot be written.
    const std::string& wireLogProblem() const { return wireLog_.openError(); }

    // ---- the line, as the host's end sees it ----
    // The host opened its end at this baud rate. False while the port has vanished.
    bool openLine(int baud);
    void closeLine();
    // The speed the host's end runs at now (a pseudo-terminal may change it at any time).
    void setLineBaud(int baud);
    // Bytes from the host: cut into commands, answered, the replies queued.
    void receive(std::string_view bytes);
    // Reply bytes that have arrived by now, at most `limit`.
    std::string takeArrived(std::size_t limit);
    // Drops the reply bytes that have arrived by now (a flush of the host's input).
    void dropArrived();
    // Every byte the host has sent since construction, heard or not.
    std::uint64_t bytesReceived() const;
    // Every reply byte the mount has put on its line since construction.
    std::uint64_t bytesSent() const;
    // Waits (in real time) until the mount has been sent `total` bytes in all.
    bool awaitBytesReceived(std::uint64_t total, std::chrono::milliseconds timeout) const;
    // When the next queued byte arrives; empty when nothing is queued.
    std::optional<SimTime> nextArrival() const;

    // ---- the port itself ----
    bool portPresent() const;
    // Counts vanishings: a host end opened before the last one is dead.
    std::uint64_t portGeneration() const;
    // When a vanished port comes back on its own; empty: not vanished, or only by hand.
    std::optional<SimTime> portReturnsAt() const;
    void vanishPort(std::chrono::milliseconds comeBackAfter = std::chrono::milliseconds(-1));
    void restorePort();

    // ---- faults at run time ----
    void addFault(FaultRule rule);
    void clearFaults();

    // ---- the mount ----
    // A copy of the mount's state, moved to now.
    MountState state() const;
    // Runs change(model) under the lock, the model moved to now first.
    template <typename Change>
    auto alter(Change&& change) {
        std::lock_guard<std::mutex> hold(mutex_);
        model_.advanceTo(clock_->now());
        return change(model_);
    }

private:
    struct QueuedByte {
        SimTime arrival;
        char byte;
    };

    bool hearsLine() const;
    void answer(const std::string& command, SimTime now);
    void queueReply(const std::string& bytes, SimTime start);
    bool portPresentLocked(SimTime now) const;
    void vanishLocked(SimTime now, std::chrono::milliseconds comeBackAfter);
    SimTime sinceStart(SimTime now) const { return now - started_; }

    SimOptions options_;
    std::shared_ptr<SimClock> clock_;
    SimTime started_;
    mutable std::mutex mutex_;
    mutable std::condition_variable received_;
    std::uint64_t bytesReceived_ = 0;
    std::uint64_t bytesSent_ = 0;
    mutable MountModel model_;
    FaultPlan faults_;
    WireLog wireLog_;
    CommandFramer framer_;
    std::deque<QueuedByte> queued_;
    int lineBaud_ = 0;
    bool lineOpen_ = false;
    bool portGone_ = false;
    std::uint64_t portGeneration_ = 0;
    std::optional<SimTime> portReturnsAt_;
};

}  // namespace tolvane::sim
