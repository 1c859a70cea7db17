#pragma once
// SIGINT (Ctrl-C), SIGTERM, SIGHUP (a closed terminal, a dropped ssh session,
// `timeout`, a service manager), SIGQUIT (Ctrl-\) and SIGPIPE (the reader of its output gone) while
// the mount moves are caught, so that the motion is stopped before the command
// ends; so is another tolvane's request to stop (tools/tolvane/stop_requests.h).
// Waits end at their deadline, at the signal or at the request.
#include <chrono>
#include <optional>
#include <string>

#include "tools/tolvane/caught_signals.h"
#include "tools/tolvane/stop_requests.h"

namespace tolvane::cli {

class InterruptWatch {
public:
    InterruptWatch();   // takes over SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE
    ~InterruptWatch();  // gives them back
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Sleeps until deadline; true when a signal or a stop request came (now or before).
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    bool interrupted() const;
    // The first signal caught, 0 when none.
    int signal() const;
    // Another tolvane asked for the stop: the mount's stop of all motion answers it.
    bool stopAsked() const { return stopAsked_.has_value(); }
    void answerStopRequest(const StopAnswer& answer);
    // "was interrupted" (Ctrl-C), "was ended by SIGTERM", "was stopped at the request
    // of tolvane (PID 4321)", …: what ended a motion.
    std::string endingText() const;
    // The caught signal ends the run once the motion is stopped: it exits 128 + the signal.
    void endRunBySignal() const;

private:
    std::optional<CaughtSignals> signals_;  // once the wake-up pipe is there
    std::optional<StopRequest> stopAsked_;
};

// The signal that ended a motion this run (the run's exit code is 128 + it), 0 when none.
int signalEndingTheRun();
// A signal caught outside a motion ends the run so too.
void endRunBySignal(int signal);
// The shell goes on after a Ctrl-C that stopped one line's motion.
void forgetSignalEnding();

}  // namespace tolvane::cli
