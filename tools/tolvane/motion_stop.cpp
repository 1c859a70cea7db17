#include "tools/tolvane/motion_stop.h"

namespace tolvane::cli {

std::string stopCutShortMotion(MountSession& session, const InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const std::function<int()>& stop) {
    session.watchLine();
    const int stopped = stop();
    const std::string what = "the " + action + " " + cause;
    if (stopped != result::Ok) {
        return what + ", and the stop failed: " + session.failure(stopped, "stop") +
               "; the mount may still be moving";
    }
    interrupt.endRunBySignal();
    return what + "; the mount acknowledged the stop";
}

std::string stopInterruptedMotion(MountSession& session, const InterruptWatch& interrupt,
                                  const std::string& action, const std::function<int()>& stop) {
    return stopCutShortMotion(session, interrupt, action, interrupt.endingText(), stop);
}

std::function<int()> abortMotionOf(MountSession& session) {
    return [&session] { return session.driver().abortMotion(); };
}

}  // namespace tolvane::cli
