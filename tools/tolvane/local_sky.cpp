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
    auto* status = session.capability<MountStatusInterface>(capability::MountStatus);
    if (status == nullptr) {
        problem = "the plug-in at " + session.pluginPath() + " does not report the mount's site";
        return std::nullopt;
    }
    MountSite site;
    session.watchLine();
    const int read = status->reportMountSite(site.latitude, site.eastLongitude);
    if (read == result::Ok) return site;
    problem = session.failure(read, "site query");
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
    auto* features = session.capability<MountFeaturesInterface>(capability::MountFeatures);
    int limit = 0;
    if (features == nullptr || features->reportAltitudeLimit(limit) != 0) return "";
    if (altitude->degrees >= limit) return "";
    return target + " stands " + wholeDegrees(altitude->degrees) + " high" +
           whereNow(altitude->site) + ", under the mount's altitude limit of " +
           wholeDegrees(limit);
}

}  // namespace tolvane::cli
