/*
 * Works out where a target stands over the mount's site at this moment. The site is read from the
 * mount on each call rather than kept, and the computer's clock with that longitude gives the
 * local sidereal time from which a right ascension or an altitude follows. The explanation for a
 * rejected slew builds on the altitude and, above the horizon, on the mount's own limit. A value
 * that cannot be had gives an empty result, never a guessed one.
 */
#include "tools/tolvane/local_sky.h"

#include <chrono>
#include <cmath>

#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/apparent_place.h"
#include "tools/tolvane/sky_angles.h"

namespace tolvane::cli {
namespace {

// lround takes halves away from zero, so 12.5 shows as 13°.
std::string wholeDegrees(double degrees) {
    return std::to_string(static_cast<long>(std::lround(degrees))) + "°";
}

}  // namespace

std::optional<MountSite> readMountSite(MountSession& session, std::string& problem) {
    MountSite site;
    session.watchLine();
    const int read =
        session.mount().mountStatus().reportMountSite(site.latitude, site.eastLongitude);
    if (read == result::Ok) return site;
    problem = session.failure(read);
    return std::nullopt;
}

std::optional<double> rightAscensionAtHourAngle(MountSession& session, double hourAngleHours,
                                                std::string& problem) {
    const auto site = readMountSite(session, problem);
    if (!site) return std::nullopt;
    const auto sidereal =
        localSiderealHours(std::chrono::system_clock::now(), site->eastLongitude);
    if (!sidereal) {
        problem = "the system clock gives a date the sidereal time cannot be reckoned for";
        return std::nullopt;
    }
    // fmod keeps the sign of its first operand, so 24 is added and the sum reduced again to land
    // in 0 up to 24: sidereal time 2 h with hour angle 5 h gives -3, then 21 h.
    return std::fmod(std::fmod(*sidereal - hourAngleHours, 24.0) + 24.0, 24.0);
}

std::optional<LocalAltitude> altitudeNow(MountSession& session, double raHours, double decDegrees) {
    // The reason for a failed site read is dropped here: the caller only learns that there is no
    // altitude.
    std::string unknown;
    const auto site = readMountSite(session, unknown);
    if (!site) return std::nullopt;
    const auto sidereal =
        localSiderealHours(std::chrono::system_clock::now(), site->eastLongitude);
    if (!sidereal) return std::nullopt;
    return LocalAltitude{altitudeDegrees(raHours, decDegrees, site->latitude, *sidereal), *site};
}

namespace {

std::string whereNow(const MountSite& site) {
    return " at " + siteText(site.latitude, site.eastLongitude) + " now";
}

}  // namespace

std::string belowTheHorizonText(const LocalAltitude& altitude) {
    if (altitude.degrees >= 0.0) return "";
    return wholeDegrees(-altitude.degrees) + " below the horizon" + whereNow(altitude.site);
}

std::string belowTheHorizon(MountSession& session, double raHours, double decDegrees) {
    const auto altitude = altitudeNow(session, raHours, decDegrees);
    if (!altitude) return "";
    const std::string target = rightAscensionText(raHours) + " " + declinationText(decDegrees);
    if (altitude->degrees < 0.0) return target + " is " + belowTheHorizonText(*altitude);
    int limit = 0;
    if (session.mount().features().reportAltitudeLimit(limit) != 0) return "";
    // A target exactly at the limit counts as allowed: with a limit of 15, an altitude of 15.0
    // gives "" and 12.0 gives the sentence.
    if (altitude->degrees >= limit) return "";
    return target + " stands " + wholeDegrees(altitude->degrees) + " high" +
           whereNow(altitude->site) + ", under the mount's altitude limit of " +
           wholeDegrees(limit);
}

}  // namespace tolvane::cli
