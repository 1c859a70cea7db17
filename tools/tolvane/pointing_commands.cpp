// goto, sync and abort.
#include "plugin/capability_ids.h"
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/parked_check.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

// The driver refuses a goto or sync on a mount without a site with the same code as
// any other failure: ask the mount first, to say so plainly.
std::string siteProblem(MountSession& session, SyncMountInterface& sync) {
    session.watchLine();
    if (sync.querySynced()) return "";
    if (session.lineFailed()) return session.failure(driver_result::CommandFailed, "site query");
    return sentenceFor(driver_result::LocationNotSet, {session.port(), "goto"}) +
           " (give --site LAT LON with --push-time-site, or set it on the hand controller)";
}

void addPosition(MountSession& session, Report& report) {
    double ra = 0.0;
    double dec = 0.0;
    if (session.driver().reportRaDec(ra, dec) != driver_result::Ok) return;
    report.note("position", rightAscensionText(ra) + " " + declinationText(dec));
    report.add("ra hours", ra, 6);
    report.add("dec degrees", dec, 6);
}

}  // namespace

std::string runGoto(MountSession& session, const Request& request, Report& report,
                    Console& console) {
    auto* slew = session.capability<SlewToInterface>(capability::SlewTo);
    auto* sync = session.capability<SyncMountInterface>(capability::SyncMount);
    if (slew == nullptr || sync == nullptr) return "the driver cannot slew";
    const std::string parked = parkedProblem(session);
    if (!parked.empty()) return parked;
    const std::string noSite = siteProblem(session, *sync);
    if (!noSite.empty()) return noSite;

    double ra = request.ra;
    double dec = request.dec;
    session.watchLine();
    const int started = slew->startSlewTo(ra, dec);
    if (started != driver_result::Ok)
        return session.failure(started, "goto", driver_result::SlewRejected);

    FollowedMotion motion{"goto", [slew](bool& done) { return slew->querySlewDone(done); },
                          [slew] { return slew->finishSlew(); }, SkyTarget{request.ra, request.dec}};
    const std::string ended =
        followMotion(session, motion, request.timeLimitSeconds, console.messages, console.terminal);
    if (!ended.empty()) return ended;
    report.note("target", rightAscensionText(request.ra) + " " + declinationText(request.dec));
    report.data("target ra hours", request.ra);
    report.data("target dec degrees", request.dec);
    addPosition(session, report);
    return "";
}

std::string runSync(MountSession& session, const Request& request, Report& report, Console&) {
    auto* sync = session.capability<SyncMountInterface>(capability::SyncMount);
    if (sync == nullptr) return "the driver cannot sync";
    const std::string noSite = siteProblem(session, *sync);
    if (!noSite.empty()) return noSite;
    double ra = request.ra;
    double dec = request.dec;
    session.watchLine();
    const int synced = sync->syncPosition(ra, dec);
    if (synced != driver_result::Ok) return session.failure(synced, "sync");
    addPosition(session, report);
    return "";
}

std::string runAbort(MountSession& session, const Request&, Report& report, Console&) {
    session.watchLine();
    const int aborted = session.driver().abortMotion();
    if (aborted != driver_result::Ok) return session.failure(aborted, "abort");
    report.add("stopped", true);
    return "";
}

}  // namespace tolvane::cli
