// park and unpark, each followed until the mount reports it done.
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {

std::string runPark(MountSession& session, const Request& request, Report& report,
                    Console& console) {
    ParkInterface* park = &session.mount().park();
    InterruptWatch interrupt;
    session.watchLine();
    const int begun = park->beginPark();
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, "park", abortMotionOf(session),
                                     AbortLeaves);
    if (begun != result::Ok) return session.failure(begun, "park");
    FollowedMotion motion{"park", [park](bool& done) { return park->queryParkDone(done); },
                          [park] { return park->finishPark(); }, std::nullopt};
    const std::string ended = followMotion(session, interrupt, motion, request.timeLimitSeconds,
                                           console.messages, console.terminal);
    if (!ended.empty()) return ended;
    report.add("parked", true);
    return "";
}

std::string runUnpark(MountSession& session, const Request& request, Report& report,
                      Console& console) {
    UnparkInterface* unpark = &session.mount().unpark();
    InterruptWatch interrupt;
    session.watchLine();
    const int begun = unpark->beginUnpark();
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, "unpark", abortMotionOf(session),
                                     AbortLeaves);
    if (begun != result::Ok) return session.failure(begun, "unpark");
    FollowedMotion motion{"unpark", [unpark](bool& done) { return unpark->queryUnparkDone(done); },
                          [unpark] { return unpark->finishUnpark(); }, std::nullopt};
    const std::string ended = followMotion(session, interrupt, motion, request.timeLimitSeconds,
                                           console.messages, console.terminal);
    if (!ended.empty()) return ended;
    report.add("parked", false);
    return "";
}

}  // namespace tolvane::cli
