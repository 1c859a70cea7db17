// The settings dialog's mount features, through the plug-in's own capabilities.
#include <optional>

#include "host/change_readback.h"
#include "host/mount_feature_values.h"
#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/slew_readiness_fix.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {


// The host's sentence for the failure the plug-in just reported.
std::string refused(MountSession& session, const std::string& action,
                    int code = result::CommandFailed) {
    // The capability calls below are only tested against 0, so they leave code at its default; a
    // call that answers a result code passes its own.
    return action + " failed: " + session.failure(code);
}

std::string runReadiness(MountFeaturesInterface& features, MountSession& session, Report& report) {
    SlewReadiness readiness;
    host::TextSink verdict;
    // The report is filled only after the read succeeded, so no row shows the defaults of
    // SlewReadiness.
    if (features.reportSlewReadiness(readiness, verdict) != 0)
        return refused(session, "reading the status");
    report.add("site valid", readiness.siteValid);
    report.add("UTC offset read", readiness.utcOffsetRead);
    report.add("daylight saving read", readiness.daylightSavingRead);
    report.add("zero position confirmed", readiness.zeroPositionConfirmed);
    report.add("verdict", verdict.text());
    const std::string fix = slewReadinessFix(readiness);
    // The row appears only when there is a step to name.
    if (!fix.empty()) report.add("to slew", fix);
    return "";
}

std::string runParkPosition(MountFeaturesInterface& features, MountSession& session,
                            const MountFeatureRequest& feature, Report& report) {
    // Nothing is stored unless a change was asked, but the position is read in either case, so the
    // report shows what the driver reports afterwards and not the numbers typed. A failed store
    // returns before that read. Azimuth crosses this interface in hours of 15 degrees: 180 degrees
    // is passed as 12.
    if (feature.change && features.storeParkPosition(feature.azimuthDegrees / DegreesPerHour,
                                                     feature.altitudeDegrees) != 0)
        return refused(session, "setting the park position");
    double azimuthHours = 0.0;
    double altitude = 0.0;
    if (features.reportParkPosition(azimuthHours, altitude) != 0)
        return refused(session, "reading the park position");
    // Turned back from hours, so the user sees the unit the request uses: 12 shows as 180.0000.
    report.add("park azimuth degrees", azimuthHours * DegreesPerHour, 4);
    report.add("park altitude degrees", altitude, 4);
    return "";
}

std::string runAltitudeLimit(MountFeaturesInterface& features, MountSession& session,
                             const MountFeatureRequest& feature, Report& report) {
    // The && keeps a plain query from storing anything: without a change the store is never
    // called, and the request's degrees play no part.
    if (feature.change && features.storeAltitudeLimit(feature.degrees) != 0)
        return refused(session, "setting the altitude limit");
    int degrees = 0;
    if (features.reportAltitudeLimit(degrees) != 0)
        return refused(session, "reading the altitude limit");
    // The limit comes as a whole number; the cast is for the report, which shows it without
    // decimals.
    report.add("altitude limit degrees", static_cast<double>(degrees), 0);
    return "";
}

std::string runMeridian(MountFeaturesInterface& features, MountSession& session,
                        const MountFeatureRequest& feature, Report& report) {
    // Treatment and degrees are stored in one call, so a change sets both together.
    if (feature.change && features.storeMeridianTreatment(feature.treatment, feature.degrees) != 0)
        return refused(session, "setting the meridian treatment");
    int treatment = 0;
    int degrees = 0;
    if (features.reportMeridianTreatment(treatment, degrees) != 0)
        return refused(session, "reading the meridian treatment");
    // Only 0 and 1 are used as an index into the names; any other answer, such as 2, shows as
    // "unknown" instead of being looked up.
    report.add("meridian treatment", treatment == 0 || treatment == 1
                                         ? host::MeridianTreatmentNames[treatment]
                                         : "unknown");
    report.add("degrees past meridian", static_cast<double>(degrees), 0);
    return "";
}

// The site the mount holds now, which must be the one sent.
std::string readBackSite(MountSession& session, Report& report) {
    // The comparison is with the site the driver's facade holds, as the request itself is not
    // passed in here.
    const host::ObservingSite sent = session.mount().facade().site();
    host::MountSnapshot read;
    session.watchLine();
    const int readBack = host::readBackSite(session.host(), sent, read);
    // Change problems are told apart first, because they differ from Ok too. Only their sentence
    // adds what the mount holds, or "no site", so the user can compare; the other failures mean
    // that the read-back itself went wrong.
    if (host::change_problem::isChangeProblem(readBack))
        return session.failure(readBack) + " (" +
               (read.siteKnown ? siteText(read.latitude, read.eastLongitude) : "no site") + ")";
    if (readBack != result::Ok)
        return "the mount acknowledged the site, but reading it back failed: " +
               session.failure(readBack);
    report.add("site", siteText(read.latitude, read.eastLongitude));
    return "";
}

// One command with nothing to show but that it was done.
std::string runAction(MountSession& session, MountFeature which, Report& report) {
    // Each row ties a feature to its words for a failure, its row in the report and the call that
    // does it. The lambdas capture nothing, which lets them convert to plain function pointers, so
    // the session comes in as an argument.
    const struct {
        MountFeature feature;
        const char* action;
        const char* done;
        int (*run)(MountSession&);
    } actions[] = {
        {MountFeature::ZeroConfirm, "confirming the zero position", "zero position confirmed",
         [](MountSession& s) { return s.mount().features().confirmZeroPosition(); }},
        {MountFeature::PushTime, "sending the time", "time sent",
         [](MountSession& s) { return s.mount().push().pushClockNow(); }},
        {MountFeature::PushSite, "sending the site", "site sent",
         [](MountSession& s) { return s.mount().push().pushSiteNow(); }},
    };
    for (const auto& entry : actions) {
        if (entry.feature != which) continue;
        session.watchLine();
        const int done = entry.run(session);
        // The call's own code is passed on, so the sentence fits this failure and not the general
        // CommandFailed.
        if (done != result::Ok) return refused(session, entry.action, done);
        report.add(entry.done, true);
        // For the site, an acknowledged send is not enough: a failed read-back is returned as the
        // problem, and main then leaves out the report with its "site sent" row.
        if (which == MountFeature::PushSite) return readBackSite(session, report);
        return "";
    }
    // Reached only by a feature that has neither a case in runMountFeature nor a row in the table.
    return "no mount feature was chosen";
}

}  // namespace

// Answers "" when done, else one sentence that main reports as the failure. The report counts only
// in the first case, so a helper may return a problem after it has added rows.
std::string runMountFeature(MountSession& session, const Request& request, Report& report,
                            Console& console) {
    MountFeaturesInterface& features = session.mount().features();
    const MountFeatureRequest& feature = request.feature;
    switch (feature.feature) {
    case MountFeature::Readiness:
        return runReadiness(features, session, report);
    case MountFeature::ParkPosition:
        return runParkPosition(features, session, feature, report);
    case MountFeature::AltitudeLimit:
        return runAltitudeLimit(features, session, feature, report);
    case MountFeature::Meridian:
        return runMeridian(features, session, feature, report);
    case MountFeature::ZeroGoto:
        return runZeroGoto(session, request, report, console);
    case MountFeature::ZeroSearch:
        return runZeroSearch(session, request, report, console);
    case MountFeature::Flats:
        return runFlats(session, request, report, console);
    // Whatever has no case above goes to the table in runAction. A new feature therefore needs a
    // case here or a row there; with neither it compiles and fails only when it is run.
    default:
        return runAction(session, feature.feature, report);
    }
}

}  // namespace tolvane::cli
