// zero goto: the slew to the zero position, refused on a parked mount (it would
// unpark it) and followed to its end as a goto is.
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {

// Returns an empty string on success and otherwise the message saying why the goto did not
// succeed; the report gets its entry only on success.
std::string runZeroGoto(MountSession& session, const Request& request, Report& report,
                        Console& console) {
    const std::string refused = session.startProblem(host::MotionKind::ZeroGoto);
    if (!refused.empty()) return refused;

    // Set up before the start call, so that an interrupt arriving during that call is seen by the
    // check right after it.
    InterruptWatch interrupt;
    session.watchLine();
    const int started = session.host().startZeroGoto();
    // Comes before the test of started, so an interrupt takes the stopping path whatever the start
    // returned.
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, "goto to zero", SlewStopLeaves);
    if (started != result::Ok) return session.failure(started);

    const FollowedMotion motion{
        "goto to zero", [](const host::MotionLedger& ledger) { return ledger.zeroGoto; },
        std::nullopt};
    const std::string ended = followMotion(session, interrupt, motion, request.timeLimitSeconds,
                                           console.messages, console.terminal);
    if (!ended.empty()) return ended;
    MountStatusReport after;
    session.watchLine();
    const int reported = session.mount().mountStatus().reportMountStatus(after);
    if (reported != result::Ok) return session.failure(reported);
    // An end without a message from followMotion is not taken as arrival: the status is read
    // afresh, and any state but StoppedAtZero is returned as a failure.
    if (after.systemState != reported_state::StoppedAtZero)
        return std::string("the goto to zero ended with the mount ") + after.systemStateWords +
               ", not at its zero position";
    report.add("at zero position", true);
    return "";
}

}  // namespace tolvane::cli
