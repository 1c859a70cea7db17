#pragma once
// A motion is stopped, the mount is asked whether it stands, and the sentence
// says what the stop really did.
#include <functional>
#include <iosfwd>
#include <string>

#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

enum class StopOutcome {
    Standing,     // acknowledged, and the mount stands
    Failed,       // the stop itself failed
    StillMoving,  // acknowledged, but the mount moves on; stopped once more
    Unconfirmed,  // acknowledged, but whether the mount stands could not be read
};

struct ConfirmedStop {
    StopOutcome outcome = StopOutcome::Standing;
    // Failed: why; StillMoving and Unconfirmed: what the mount did, "the mount
    // acknowledged the stop but is still moving; …"; else "".
    std::string detail;
};

// A stop, and the one it is tried again with when the mount moves on: each
// answers a result code.
struct StopCalls {
    std::function<int()> stop;
    std::function<int()> again;
};

// What this run started and has not seen end, stopped as every way out stops
// it (the host's ledger: a slew by the mount's stop of all motion, tracking left
// as it was; a jog by its axis's stop).
StopCalls stopWhatIStarted(MountSession& session);
// abort: the mount's stop of all motion, tracking off too.
StopCalls abortEverything(MountSession& session);
// The end of this run's jog on axis.
StopCalls endJog(MountSession& session, int axis);

// Calls the stop, then reads back within a second whether the mount stands. A
// mount still moving is stopped once more.
ConfirmedStop stopConfirmed(MountSession& session, const StopCalls& calls);

// Stops what this run started, for a motion cut short, and answers one
// sentence: the motion and why it ended, then what the stop did. A caught
// signal whose stop left the mount standing ends the run with 128 + the signal.
// leaves: what a stop that left the mount standing leaves behind ("": nothing to say).
// Another tolvane's stop request is the mount's stop of all motion, as its abort
// would be, and is answered with what it did.
std::string stopCutShortMotion(MountSession& session, InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const std::string& leaves = "");

// The same, cut short by the signal or the stop request interrupt caught.
std::string stopInterruptedMotion(MountSession& session, InterruptWatch& interrupt,
                                  const std::string& action, const std::string& leaves = "");

// At the shell's prompt: a stop request that waits is taken, the mount's stop of all
// motion sent and the request answered; what it did goes to notices.
void serveStopRequest(MountSession& session, std::ostream& notices);

inline constexpr char SlewStopLeaves[] = "the slew stopped; tracking is left as it was";

}  // namespace tolvane::cli
