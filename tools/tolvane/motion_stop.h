#pragma once
// A motion is stopped, the mount is asked whether it stands, and the sentence
// says what the stop really did.
#include <functional>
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
    // Failed: why, as a failure of stopName; StillMoving and Unconfirmed: what the
    // mount did, "the mount acknowledged the stop but is still moving; …"; else "".
    std::string detail;
};

// Calls stop (abortMotion, or the end of a jog), then reads back within a second
// whether the mount stands. A mount still moving is stopped once more.
ConfirmedStop stopConfirmed(MountSession& session, const std::function<int()>& stop,
                            const std::string& stopName);

// Stops a motion cut short and answers one sentence: the motion and why it ended,
// then what the stop did. A caught signal whose stop left the mount standing ends
// the run with 128 + the signal.
// leaves: what a stop that left the mount standing leaves behind ("": nothing to say).
std::string stopCutShortMotion(MountSession& session, const InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const std::function<int()>& stop, const std::string& leaves = "");

// The same, cut short by the signal interrupt caught.
std::string stopInterruptedMotion(MountSession& session, const InterruptWatch& interrupt,
                                  const std::string& action, const std::function<int()>& stop,
                                  const std::string& leaves = "");

// The stop of a goto, park or unpark: abortMotion, which turns tracking off too.
std::function<int()> abortMotionOf(MountSession& session);
inline constexpr char AbortLeaves[] =
    "the slew stopped; tracking is off (track sidereal starts it)";

}  // namespace tolvane::cli
