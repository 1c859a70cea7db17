/*
 * Polls the mount after a change and compares the fresh snapshot with the request. The three
 * read-backs share one order: a failed poll returns its own code before anything is compared, then
 * the first mismatch gives a change problem. Tracking is compared by state and rate code, sync and
 * site by angles within the header's tolerances. The codes become sentences through one table,
 * which the host's failure texts also use. Nothing is kept between calls.
 */
#include "host/change_readback.h"

#include <cmath>
#include <optional>

#include "host/sky_geometry.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

struct ChangeWords {
    int code;
    const char* sentence;
};

// A new code needs a row here, or sentence() gives nullptr for it, and a number inside the range
// isChangeProblem tests.
constexpr ChangeWords ChangeProblemWords[] = {
    {change_problem::RateNotTaken,
     "the mount acknowledged the tracking rate but reports another"},
    {change_problem::TrackingNotOn, "the mount acknowledged the tracking but does not track"},
    {change_problem::TrackingStillOn,
     "the mount acknowledged the stop of tracking but still tracks"},
    {change_problem::SyncNotTaken,
     "the mount acknowledged the sync but reports itself elsewhere"},
    {change_problem::SiteNotTaken, "the mount acknowledged the site but holds another"},
};

// A shortfall this close to a preset's is that preset.
constexpr double PresetShortfallTolerance = 1e-6;

// The rate code the mount must report; none where the plug-in's windows choose
// between a preset and the custom rate.
std::optional<int> expectedRateCode(const TrackingRequest& asked) {
    switch (asked.rate) {
    case TrackingRequest::Rate::Sidereal:
        return tracking_rate_code::Sidereal;
    case TrackingRequest::Rate::PluginsChoice:
        return tracking_rate_code::King;
    case TrackingRequest::Rate::CustomRatio:
        return tracking_rate_code::Custom;
    // Only a shortfall goes on to the preset table; the other rates name their code outright.
    case TrackingRequest::Rate::Shortfall:
        break;
    }
    // A shortfall of zero stands for King here, not Sidereal.
    const struct {
        double shortfall;
        int code;
    } presets[] = {{0.0, tracking_rate_code::King},
                   {LunarShortfall, tracking_rate_code::Lunar},
                   {SolarShortfall, tracking_rate_code::Solar}};
    // A shortfall of 0.0000005 is 5e-7 from the first row, under 1e-6, and so expects King;
    // 0.000002 does not match that row.
    for (const auto& preset : presets)
        if (std::fabs(asked.value - preset.shortfall) < PresetShortfallTolerance) return preset.code;
    // With no code to expect, readBackTracking accepts whatever rate the mount reports.
    return std::nullopt;
}

// The shorter way round the circle: 359.9995 and 0.0003 differ by 359.9992, which gives 0.0008.
// Longitudes of -10 and 350 come out as 0 apart.
double angleApart(double a, double b) {
    const double apart = std::fmod(std::fabs(a - b), 360.0);
    return std::fmin(apart, 360.0 - apart);
}

}  // namespace

const char* change_problem::sentence(int code) {
    for (const ChangeWords& entry : ChangeProblemWords)
        if (entry.code == code) return entry.sentence;
    return nullptr;
}

int readBackTracking(MountHost& host, const TrackingRequest& asked, MountSnapshot& read) {
    const int polled = host.poll(read);
    if (polled != result::Ok) return polled;
    // Comes before the slewing test, so a stop of tracking is judged even during a slew.
    if (!asked.on) return read.tracking ? change_problem::TrackingStillOn : result::Ok;
    // A slewing mount tracks once the slew ends.
    if (read.slewing || reported_state::isSlewing(read.systemState)) return result::Ok;
    if (!read.tracking) return change_problem::TrackingNotOn;
    const std::optional<int> code = expectedRateCode(asked);
    // Reached only when the mount tracks and does not slew, so a rate reported during a slew is
    // not held against the request.
    if (code && read.rateCode != *code) return change_problem::RateNotTaken;
    return result::Ok;
}

int readBackSync(MountHost& host, double rightAscension, double declination,
                 MountSnapshot& read) {
    const int polled = host.poll(read);
    if (polled != result::Ok) return polled;
    const double apart =
        separationDegrees(read.rightAscension, read.declination, rightAscension, declination);
    // A separation of exactly the tolerance, one arcminute, still passes.
    return apart > SyncReadBackToleranceDegrees ? change_problem::SyncNotTaken : result::Ok;
}

int readBackSite(MountHost& host, const ObservingSite& site, MountSnapshot& read) {
    const int polled = host.poll(read);
    if (polled != result::Ok) return polled;
    // Without a known site the coordinates are not looked at. Longitude goes through angleApart
    // because it wraps; latitude does not.
    const bool held = read.siteKnown &&
                      std::fabs(read.latitude - site.latitude) <= SiteReadBackToleranceDegrees &&
                      angleApart(read.eastLongitude, site.eastLongitude) <=
                          SiteReadBackToleranceDegrees;
    return held ? result::Ok : change_problem::SiteNotTaken;
}

}  // namespace tolvane::host
