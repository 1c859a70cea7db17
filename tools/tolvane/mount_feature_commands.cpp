// The settings dialog's mount features, through the plug-in's own capabilities.
#include "host/mount_feature_values.h"
#include "host/text_sink.h"
#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

constexpr double DegreesPerHour = 15.0;

// The plug-in's own sentence for a refusal.
std::string refused(MountSession& session, const std::string& action) {
    auto* reasons = session.capability<RefusalReasonInterface>(capability::RefusalReason);
    host::TextSink reason;
    if (reasons != nullptr) reasons->reportLastRefusal(reason);
    return action +
           " failed: " + (reason.text().empty() ? "the plug-in gave no reason" : reason.text());
}

std::string runReadiness(MountFeaturesInterface& features, MountSession& session, Report& report) {
    SlewReadiness readiness;
    host::TextSink verdict;
    if (features.reportSlewReadiness(readiness, verdict) != 0)
        return refused(session, "reading the status");
    report.add("site_valid", readiness.siteValid);
    report.add("utc_offset_read", readiness.utcOffsetRead);
    report.add("daylight_saving_read", readiness.daylightSavingRead);
    report.add("zero_position_confirmed", readiness.zeroPositionConfirmed);
    report.add("verdict", verdict.text());
    return "";
}

std::string runParkPosition(MountFeaturesInterface& features, MountSession& session,
                            const MountFeatureRequest& feature, Report& report) {
    if (feature.change && features.storeParkPosition(feature.azimuthDegrees / DegreesPerHour,
                                                     feature.altitudeDegrees) != 0)
        return refused(session, "setting the park position");
    double azimuthHours = 0.0;
    double altitude = 0.0;
    if (features.reportParkPosition(azimuthHours, altitude) != 0)
        return refused(session, "reading the park position");
    report.add("park_azimuth_degrees", azimuthHours * DegreesPerHour, 4);
    report.add("park_altitude_degrees", altitude, 4);
    return "";
}

std::string runAltitudeLimit(MountFeaturesInterface& features, MountSession& session,
                             const MountFeatureRequest& feature, Report& report) {
    if (feature.change && features.storeAltitudeLimit(feature.degrees) != 0)
        return refused(session, "setting the altitude limit");
    int degrees = 0;
    if (features.reportAltitudeLimit(degrees) != 0)
        return refused(session, "reading the altitude limit");
    report.add("altitude_limit_degrees", static_cast<double>(degrees), 0);
    return "";
}

std::string runMeridian(MountFeaturesInterface& features, MountSession& session,
                        const MountFeatureRequest& feature, Report& report) {
    if (feature.change && features.storeMeridianTreatment(feature.treatment, feature.degrees) != 0)
        return refused(session, "setting the meridian treatment");
    int treatment = 0;
    int degrees = 0;
    if (features.reportMeridianTreatment(treatment, degrees) != 0)
        return refused(session, "reading the meridian treatment");
    report.add("meridian_treatment", treatment == 0 || treatment == 1
                                         ? host::MeridianTreatmentNames[treatment]
                                         : "unknown");
    report.add("degrees_past_meridian", static_cast<double>(degrees), 0);
    return "";
}

// One command with nothing to show but that it was done.
std::string runAction(MountSession& session, MountFeature which, Report& report) {
    auto* features = session.capability<MountFeaturesInterface>(capability::MountFeatures);
    auto* push = session.capability<ClockAndSitePushInterface>(capability::ClockAndSitePush);
    const struct {
        MountFeature feature;
        const char* action;
        const char* done;
        int (*run)(MountFeaturesInterface&, ClockAndSitePushInterface&);
    } actions[] = {
        {MountFeature::ZeroSearch, "searching for the zero position", "zero_search_started",
         [](MountFeaturesInterface& f, ClockAndSitePushInterface&) {
             return f.searchMechanicalZero();
         }},
        {MountFeature::ZeroGoto, "going to the zero position", "zero_goto_started",
         [](MountFeaturesInterface& f, ClockAndSitePushInterface&) {
             return f.gotoZeroPosition();
         }},
        {MountFeature::ZeroConfirm, "confirming the zero position", "zero_position_confirmed",
         [](MountFeaturesInterface& f, ClockAndSitePushInterface&) {
             return f.confirmZeroPosition();
         }},
        {MountFeature::Flats, "pointing straight up", "flats_position_started",
         [](MountFeaturesInterface& f, ClockAndSitePushInterface&) {
             return f.gotoFlatsPosition();
         }},
        {MountFeature::PushTime, "sending the time", "time_sent",
         [](MountFeaturesInterface&, ClockAndSitePushInterface& p) { return p.pushClockNow(); }},
        {MountFeature::PushSite, "sending the site", "site_sent",
         [](MountFeaturesInterface&, ClockAndSitePushInterface& p) { return p.pushSiteNow(); }},
    };
    for (const auto& entry : actions) {
        if (entry.feature != which) continue;
        if (entry.run(*features, *push) != 0) return refused(session, entry.action);
        report.add(entry.done, true);
        return "";
    }
    return "no mount feature was chosen";
}

}  // namespace

std::string runMountFeature(MountSession& session, const Request& request, Report& report,
                            Console&) {
    auto* features = session.capability<MountFeaturesInterface>(capability::MountFeatures);
    auto* push = session.capability<ClockAndSitePushInterface>(capability::ClockAndSitePush);
    if (features == nullptr || push == nullptr)
        return "the plug-in at " + session.pluginPath() +
               " does not offer its mount features; is it an older build?";
    const MountFeatureRequest& feature = request.feature;
    switch (feature.feature) {
    case MountFeature::Readiness:
        return runReadiness(*features, session, report);
    case MountFeature::ParkPosition:
        return runParkPosition(*features, session, feature, report);
    case MountFeature::AltitudeLimit:
        return runAltitudeLimit(*features, session, feature, report);
    case MountFeature::Meridian:
        return runMeridian(*features, session, feature, report);
    default:
        return runAction(session, feature.feature, report);
    }
}

}  // namespace tolvane::cli
