#include "tools/tolvane/motion_stop.h"

namespace tolvane::cli {

std::string stopCutShortMotion(MountSession& session, const InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const MotionStop& stop) {
    session.watchLine();
    const int stopped = stop.stop();
    const std::string what = "the " + action + " " + cause;
    if (stopped != result::Ok) {
        return what + ", and the stop failed: " + session.failure(stopped, "stop") +
               "; the mount may still be moving";
    }
    interrupt.endRunBySignal();
    return what + "; the mount acknowledged the stop" + (stop.leaves.empty() ? "" : ": " + stop.leaves);
}

std::string stopInterruptedMotion(MountSession& session, const InterruptWatch& interrupt,
                                  const std::string& action, const MotionStop& stop) {
    return stopCutShortMotion(session, interrupt, action, interrupt.endingText(), stop);
}

MotionStop abortMotionOf(MountSession& session) {
    return {[&session] { return session.driver().abortMotion(); },
            "the slew stopped; tracking is off (track sidereal starts it)"};
}

}  // namespace tolvane::cli
