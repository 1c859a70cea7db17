// zero goto: the slew to the zero position, refused on a parked mount (it would
// unpark it) and followed to its end as a goto is.
#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/parked_check.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

// MountStatusReport's system state once the mount stands at its zero position.
constexpr int StoppedAtZero = 7;

}  // namespace

std::string runZeroGoto(MountSession& session, const Request& request, Report& report,
                        Console& console) {
    MountFeaturesInterface* features = &session.mount().features();
    SlewToInterface* slew = &session.mount().slew();
    const std::string parked = parkedProblem(session);
    if (!parked.empty()) return parked;

    InterruptWatch interrupt;
    session.watchLine();
    const int started = features->gotoZeroPosition();
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, "goto to zero", abortMotionOf(session),
                                     AbortLeaves);
    if (started != result::Ok) return session.failure(started, "goto to zero");
    // A fresh status, so that the follow starts from the slew, not from the state before it.
    SlewReadiness readiness;
    host::TextSink verdict;
    session.watchLine();
    const int read = features->reportSlewReadiness(readiness, verdict);
    if (read != result::Ok)
        return stopCutShortMotion(session, interrupt, "goto to zero",
                                  "could not be followed: " + session.failure(read, "goto to zero"),
                                  abortMotionOf(session), AbortLeaves);

    FollowedMotion motion{"goto to zero", [slew](bool& done) { return slew->querySlewDone(done); },
                          [] { return result::Ok; }, std::nullopt};
    const std::string ended = followMotion(session, interrupt, motion, request.timeLimitSeconds,
                                           console.messages, console.terminal);
    if (!ended.empty()) return ended;
    MountStatusReport after;
    session.watchLine();
    const int reported = session.mount().mountStatus().reportMountStatus(after);
    if (reported != result::Ok) return session.failure(reported, "status after the goto");
    if (after.systemState != StoppedAtZero)
        return std::string("the goto to zero ended with the mount ") + after.systemStateWords +
               ", not at its zero position";
    report.add("at zero position", true);
    return "";
}

}  // namespace tolvane::cli
