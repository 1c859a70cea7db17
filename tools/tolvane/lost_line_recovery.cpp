/*
 * Tries to get a lost line back at the times the host schedules, until it answers, the time runs
 * out or the run is interrupted, and words the outcome for the motion that was running.
 */
#include "tools/tolvane/lost_line_recovery.h"

#include <ostream>

#include "tools/tolvane/progress_display.h"

namespace tolvane::cli {

LineRecovery recoverLine(MountSession& session, InterruptWatch& interrupt,
                         std::chrono::steady_clock::time_point giveUpAt, std::ostream& notices) {
    host::MountHost& host = session.host();
    LineRecovery recovery;
    // Taken before the first attempt, so the sentence tells the loss itself and not what a later
    // attempt met.
    recovery.loss = host.lossProblem();
    notices << "tolvane: lost the mount: " << recovery.loss << "; linking again\n" << std::flush;
    while (host.linkState() == host::LinkState::Lost) {
        const auto at = host.nextRelinkAt();
        // An attempt due after giveUpAt is not waited for: the function returns at once, with
        // relinked still false.
        if (at > giveUpAt || interrupt.waitUntil(at)) return recovery;
        session.watchLine();
        if (host.relink(recovery.stopped) == result::Ok) break;
    }
    // The loop also ends when the state is no longer Lost without a successful relink here, so the
    // host is asked.
    recovery.relinked = host.linked();
    return recovery;
}

std::string lostDuring(const std::string& action, const LineRecovery& recovery) {
    return "the line to the mount was lost during the " + action + ": " + recovery.loss;
}

std::string notRecovered(const std::string& action, const LineRecovery& recovery,
                         double limitSeconds) {
    return lostDuring(action, recovery) + "; it did not answer again within " +
           minutesText(limitSeconds) + ", so the " + action +
           " could not be stopped: the mount may still be moving";
}

}  // namespace tolvane::cli
