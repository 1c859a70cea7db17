#include "tools/tolvane/local_sky.h"

#include <chrono>
#include <cmath>

#include "host/sky_geometry.h"
#include "host/sky_time.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/sky_angles.h"

namespace tolvane::cli {
namespace {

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
    const double sidereal =
        host::localSiderealHours(std::chrono::system_clock::now(), site->eastLongitude);
    return host::rightAscensionAtHourAngle(sidereal, hourAngleHours);
}

std::optional<LocalAltitude> altitudeNow(MountSession& session, double raHours, double decDegrees) {
    std::string unknown;
    const auto site = readMountSite(session, unknown);
    if (!site) return std::nullopt;
    const double sidereal =
        host::localSiderealHours(std::chrono::system_clock::now(), site->eastLongitude);
    const host::Horizontal where =
        host::horizontalOf(host::hourAngleHours(sidereal, raHours), decDegrees, site->latitude);
    return LocalAltitude{where.altitudeDegrees, *site};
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
    if (altitude->degrees >= limit) return "";
    return target + " stands " + wholeDegrees(altitude->degrees) + " high" +
           whereNow(altitude->site) + ", under the mount's altitude limit of " +
           wholeDegrees(limit);
}

}  // namespace tolvane::cli
