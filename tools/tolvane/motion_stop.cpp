/*
 * Runs a stop, reads back whether the mount is still moving, tries once more if it is, and turns
 * the result into one sentence. stopConfirmed yields an outcome and its detail; stopCutShortMotion
 * puts the motion and the cause in front. An interrupted motion takes the same path, with the
 * cause worded by the interrupt watch.
 */
#include "tools/tolvane/motion_stop.h"

#include "tools/tolvane/standstill_check.h"

namespace tolvane::cli {
namespace {

constexpr const char* StillMoving = "the mount acknowledged the stop but is still moving";

// The one retry, and what it did.
std::string stopOnceMore(MountSession& session, const std::function<int()>& stop,
                         const std::string& stopName) {
    // Clears what the first stop left behind, so a failure named here belongs to the second.
    session.watchLine();
    const int stopped = stop();
    if (stopped != result::Ok)
        return "a second stop failed: " + session.failure(stopped, stopName);
    bool moving = false;
    const std::string unread = readWhetherMoving(session, moving);
    if (!unread.empty()) return "whether a second stop stopped it could not be read: " + unread;
    return moving ? "it moves on after a second stop: stop it at the mount"
                  : "a second stop stopped it";
}

}  // namespace

ConfirmedStop stopConfirmed(MountSession& session, const std::function<int()>& stop,
                            const std::string& stopName) {
    session.watchLine();
    const int stopped = stop();
    if (stopped != result::Ok)
        return {StopOutcome::Failed, session.failure(stopped, stopName)};
    bool moving = false;
    const std::string unread = readWhetherMoving(session, moving);
    if (!unread.empty()) {
        return {StopOutcome::Unconfirmed,
                "the mount acknowledged the stop, but whether it stands could not be read: " +
                    unread};
    }
    // The default value means standing, with no detail.
    if (!moving) return {};
    // The outcome stays StillMoving even if the second stop works; the detail tells which it was.
    return {StopOutcome::StillMoving,
            std::string(StillMoving) + "; " + stopOnceMore(session, stop, stopName)};
}

std::string stopCutShortMotion(MountSession& session, const InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const std::function<int()>& stop, const std::string& leaves) {
    const ConfirmedStop result = stopConfirmed(session, stop, "stop");
    const std::string what = "the " + action + " " + cause;
    switch (result.outcome) {
    case StopOutcome::Standing:
        // Reached just when the first stop left the mount standing. After the other outcomes the
        // run is not marked as ended by the signal, so it exits as an ordinary failure.
        interrupt.endRunBySignal();
        return what + "; the mount acknowledged the stop" + (leaves.empty() ? "" : ": " + leaves);
    case StopOutcome::Failed:
        return what + ", and the stop failed: " + result.detail + "; the mount may still be moving";
    case StopOutcome::StillMoving:
    case StopOutcome::Unconfirmed:
        break;
    }
    return what + "; " + result.detail;
}

std::string stopInterruptedMotion(MountSession& session, const InterruptWatch& interrupt,
                                  const std::string& action, const std::function<int()>& stop,
                                  const std::string& leaves) {
    return stopCutShortMotion(session, interrupt, action, interrupt.endingText(), stop, leaves);
}

std::function<int()> abortMotionOf(MountSession& session) {
    // Holds the session by reference, so the returned function must not outlive it.
    return [&session] { return session.driver().abortMotion(); };
}

}  // namespace tolvane::cli
