/*
 * Stops motions, reads back whether the mount stands, and words the outcome for the user or for
 * another tolvane that asked. A StopCalls pair carries what is to be stopped; stopConfirmed makes
 * its first call and turns to the second once, only if the mount is still moving. A motion cut
 * short picks its pair by whether a stop request is waiting, while a request served at the prompt
 * takes the stop of all motion. Both go through the same confirmation.
 */
#include "tools/tolvane/motion_stop.h"

#include <ostream>

namespace tolvane::cli {
namespace {

// Whether the mount stands, as the host reads it back: "" or why it could not be read.
std::string readWhetherMoving(MountSession& session, bool& moving) {
    session.watchLine();
    const int read = session.host().readWhetherMoving(moving);
    return read == result::Ok ? "" : session.failure(read);
}

constexpr const char* StillMoving = "the mount acknowledged the stop but is still moving";

// The one retry, and what it did.
std::string stopOnceMore(MountSession& session, const StopCalls& calls) {
    // Each text returned here is a clause that stopConfirmed puts after StillMoving, so none is a
    // sentence on its own.
    session.watchLine();
    const int stopped = calls.again();
    if (stopped != result::Ok) return "a second stop failed: " + session.failure(stopped);
    bool moving = false;
    const std::string unread = readWhetherMoving(session, moving);
    if (!unread.empty()) return "whether a second stop stopped it could not be read: " + unread;
    return moving ? "it moves on after a second stop: stop it at the mount"
                  : "a second stop stopped it";
}

// What a stop did, for the tolvane that asked for it.
StopAnswer answerOf(const ConfirmedStop& stop) {
    switch (stop.outcome) {
    case StopOutcome::Standing:
        return {true, "the mount acknowledged the stop"};
    case StopOutcome::Failed:
        return {false, "the stop failed: " + stop.detail + "; the mount may still be moving"};
    case StopOutcome::StillMoving:
    case StopOutcome::Unconfirmed:
        break;
    }
    return {false, stop.detail};
}

}  // namespace

StopCalls stopWhatIStarted(MountSession& session) {
    // Copied before the first stop, because the host's ledger may no longer list the motions
    // afterwards, and the retry must still know what to stop. The lambdas hold session by
    // reference, so it must outlive them.
    const host::MotionLedger before = session.host().ledger();
    const auto stop = [&session] { return session.host().stopWhatIStarted().code; };
    const auto again = [&session, before] {
        int stopped = result::Ok;
        if (before.slewing()) stopped = session.host().abort();
        for (int axis = 0; axis < host::AxisCount; ++axis) {
            if (!before.jog[axis]) continue;
            const int ended = session.host().endJog(axis);
            // The first failure is kept, yet the remaining axes are still ended: if the abort
            // fails and axis 0 ends well, the abort's code is returned.
            if (stopped == result::Ok) stopped = ended;
        }
        return stopped;
    };
    return {stop, again};
}

StopCalls abortEverything(MountSession& session) {
    const auto abort = [&session] { return session.host().abort(true); };
    return {abort, abort};
}

StopCalls endJog(MountSession& session, int axis) {
    const auto end = [&session, axis] { return session.host().endJog(axis); };
    return {end, end};
}

ConfirmedStop stopConfirmed(MountSession& session, const StopCalls& calls) {
    session.watchLine();
    const int stopped = calls.stop();
    if (stopped != result::Ok) return {StopOutcome::Failed, session.failure(stopped)};
    bool moving = false;
    const std::string unread = readWhetherMoving(session, moving);
    if (!unread.empty()) {
        return {StopOutcome::Unconfirmed,
                "the mount acknowledged the stop, but whether it stands could not be read: " +
                    unread};
    }
    // The default ConfirmedStop means Standing with an empty detail.
    if (!moving) return {};
    // The outcome stays StillMoving even when the second stop worked; only the detail tells the
    // two apart.
    return {StopOutcome::StillMoving,
            std::string(StillMoving) + "; " + stopOnceMore(session, calls)};
}

std::string stopCutShortMotion(MountSession& session, InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const std::string& leaves) {
    // Read once, so that the kind of stop, the answer and the sentence agree even if a request
    // arrives while the stop is under way.
    const bool asked = interrupt.stopAsked();
    const ConfirmedStop result =
        stopConfirmed(session, asked ? abortEverything(session) : stopWhatIStarted(session));
    // Answered for every outcome, so the asker also hears of a stop that failed or could not be
    // confirmed.
    if (asked) interrupt.answerStopRequest(answerOf(result));
    const std::string what = "the " + action + " " + cause;
    switch (result.outcome) {
    case StopOutcome::Standing:
        // Only a mount read back as standing lets the signal set the exit code; the other outcomes
        // end as ordinary failures.
        interrupt.endRunBySignal();
        // leaves is not added here: the stop of all motion also turns tracking off, so a text such
        // as SlewStopLeaves would be untrue.
        if (asked) return what + "; the mount acknowledged the stop of all motion";
        return what + "; the mount acknowledged the stop" + (leaves.empty() ? "" : ": " + leaves);
    case StopOutcome::Failed:
        return what + ", and the stop failed: " + result.detail + "; the mount may still be moving";
    case StopOutcome::StillMoving:
    case StopOutcome::Unconfirmed:
        break;
    }
    // For a goto that moved on at first, this reads "the goto CAUSE; the mount acknowledged the
    // stop but is still moving; a second stop stopped it".
    return what + "; " + result.detail;
}

std::string stopInterruptedMotion(MountSession& session, InterruptWatch& interrupt,
                                  const std::string& action, const std::string& leaves) {
    return stopCutShortMotion(session, interrupt, action, interrupt.endingText(), leaves);
}

void serveStopRequest(MountSession& session, std::ostream& notices) {
    std::optional<StopRequest> asked = takeStopRequest();
    if (!asked) return;
    const StopAnswer answer = answerOf(stopConfirmed(session, abortEverything(session)));
    notices << "tolvane: " << asked->askerText() << " asked for the stop of all motion: "
            << answer.sentence << "\n"
            << std::flush;
    asked->answer(answer);
}

}  // namespace tolvane::cli
