// goto, sync and abort.
#include <cstdio>

#include "host/change_readback.h"
#include "host/goto_arrival.h"
#include "host/sky_geometry.h"
#include "tools/tolvane/local_sky.h"
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

// Further than a mount's pointing drifts or is off after a slew: a sync this far is told.
constexpr double FarSyncDegrees = 10.0;

// What was typed, when it was not what went to the mount.
void addCatalogueTarget(const Request& request, Report& report) {
    if (request.hourAngle) {
        report.note("hour angle", hourAngleText(request.hourAngleHours));
        report.data("hour angle hours", request.hourAngleHours);
    }
    if (!request.j2000) return;
    report.note("catalogue", request.raText + " " + request.decText + " (J2000)");
    report.data("j2000 ra hours", request.catalogue.raHours);
    report.data("j2000 dec degrees", request.catalogue.decDegrees);
}

// The RA to send: as typed, or for an hour angle the one on it now. "" or one sentence.
std::string targetRightAscension(MountSession& session, const Request& request, double& ra) {
    ra = request.ra;
    if (!request.hourAngle) return "";
    std::string problem;
    const auto atHourAngle = rightAscensionAtHourAngle(session, request.hourAngleHours, problem);
    if (atHourAngle) ra = *atHourAngle;
    return problem;
}

void addPosition(Report& report, double ra, double dec) {
    report.note("position", rightAscensionText(ra) + " " + declinationText(dec));
    report.add("ra hours", rightAscensionShown(ra, 6), 6);
    report.add("dec degrees", dec, 6);
}

std::string degreesText(double degrees) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f°", degrees);
    return text;
}

}  // namespace

std::string runGoto(MountSession& session, const Request& request, Report& report,
                    Console& console) {
    // The driver refuses a goto on a mount without a site as any other failure: ask first.
    const std::string refused = session.startProblem(host::MotionKind::Goto);
    if (!refused.empty()) return refused;

    double targetRa = 0.0;
    const std::string noTarget = targetRightAscension(session, request, targetRa);
    if (!noTarget.empty()) return noTarget;
    // Watched before the slew command: a mount slow to answer it may be moving already.
    InterruptWatch interrupt;
    session.watchLine();
    const int started = session.host().startGoto(targetRa, request.dec);
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, "goto", SlewStopLeaves);
    if (started != result::Ok) {
        const std::string rejected = session.failure(started);
        // Where the site and the time show why, that is said instead of a guess.
        if (session.failedStep().code != result::SlewRejected) return rejected;
        const std::string sky = belowTheHorizon(session, targetRa, request.dec);
        return sky.empty() ? rejected : "the mount rejected the slew: " + sky;
    }

    const FollowedMotion motion{"goto",
                                [](const host::MotionLedger& ledger) { return ledger.slew; },
                                SkyTarget{targetRa, request.dec}};
    const std::string ended = followMotion(session, interrupt, motion, request.timeLimitSeconds,
                                           console.messages, console.terminal);
    if (!ended.empty()) return ended;

    double endRa = 0.0;
    double endDec = 0.0;
    session.watchLine();
    const int read = session.driver().reportRaDec(endRa, endDec);
    if (read != result::Ok) return session.failure(read);
    const double missedBy = host::separationDegrees(endRa, endDec, targetRa, request.dec);
    if (missedBy > host::ArrivalToleranceDegrees) {
        return "the goto ended " + degreesText(missedBy) + " from its target (" +
               rightAscensionText(endRa) + " " + declinationText(endDec) +
               "): the mount did not get there";
    }
    addCatalogueTarget(request, report);
    report.note("target", rightAscensionText(targetRa) + " " + declinationText(request.dec));
    report.data("target ra hours", targetRa);
    report.data("target dec degrees", request.dec);
    addPosition(report, endRa, endDec);
    return "";
}

std::string runSync(MountSession& session, const Request& request, Report& report,
                    Console& console) {
    // A parked mount's position is its park position, not a star.
    const std::string refused = session.startProblem(host::MotionKind::Sync);
    if (!refused.empty()) return refused;
    double ra = 0.0;
    const std::string noTarget = targetRightAscension(session, request, ra);
    if (!noTarget.empty()) return noTarget;
    double dec = request.dec;
    double mountRa = 0.0;
    double mountDec = 0.0;
    session.watchLine();
    const int read = session.driver().reportRaDec(mountRa, mountDec);
    if (read != result::Ok) return session.failure(read);
    const double movedBy = host::separationDegrees(mountRa, mountDec, ra, dec);
    const auto altitude = altitudeNow(session, ra, dec);
    const double targetRa = ra;
    session.watchLine();
    const int synced = session.host().sync(ra, dec);
    if (synced != result::Ok) return session.failure(synced);
    host::MountSnapshot after;
    session.watchLine();
    const int readBack = host::readBackSync(session.host(), ra, dec, after);
    if (host::change_problem::isChangeProblem(readBack))
        return session.failure(readBack) + " (" + rightAscensionText(after.rightAscension) + " " +
               declinationText(after.declination) + ")";
    if (readBack != result::Ok)
        return "the mount acknowledged the sync, but reading it back failed: " +
               session.failure(readBack);

    // The person's decision, so not refused; but a sync far off or under the horizon
    // is more often a typing slip than a mount that lost its way.
    const std::string low = altitude ? belowTheHorizonText(*altitude) : "";
    if (movedBy > FarSyncDegrees || !low.empty()) {
        const std::string warning =
            "the sync took " + rightAscensionText(targetRa) + " " + declinationText(request.dec) +
            ", " + degreesText(movedBy) + " from where the mount reported itself (" +
            rightAscensionText(mountRa) + " " + declinationText(mountDec) + ")" +
            (low.empty() ? "" : ", and " + low);
        console.messages << "tolvane: warning: " << warning << "\n";
        report.data("warning", warning);
    }
    report.data("sync distance degrees", movedBy);
    addCatalogueTarget(request, report);
    addPosition(report, after.rightAscension, after.declination);
    return "";
}

std::string runAbort(MountSession& session, const Request&, Report& report, Console&) {
    const ConfirmedStop stop = stopConfirmed(session, abortEverything(session));
    if (stop.outcome != StopOutcome::Standing) return stop.detail;
    report.add("stopped", true);
    return "";
}

}  // namespace tolvane::cli
