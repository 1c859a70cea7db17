#include "host/standstill.h"

#include <algorithm>
#include <cmath>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::host {
namespace {

// Half the slowest move (1x, the sidereal rate): an axis turning, not a rounding
// or the difference between two tracking rates.
constexpr double MovingArcsecondsPerSecond = SiderealRate / 2.0;
constexpr double ArcsecondsPerHourOfRa = 15.0 * 3600.0;
constexpr double ArcsecondsPerDegree = 3600.0;
constexpr double HoursPerDay = 24.0;

// RA hours from first to second, the short way round.
double raHoursBetween(double first, double second) {
    double hours = std::fmod(second - first, HoursPerDay);
    if (hours >= HoursPerDay / 2.0) hours -= HoursPerDay;
    if (hours < -HoursPerDay / 2.0) hours += HoursPerDay;
    return hours;
}

}  // namespace

bool slewsAfterStop(const StandstillSample& first) {
    return reported_state::isSlewing(first.read.systemState);
}

bool turnsBeyondTheSky(const StandstillSample& first, const StandstillSample& second) {
    const double seconds = std::chrono::duration<double>(second.at - first.at).count();
    if (seconds <= 0.0) return false;
    const double raRate =
        raHoursBetween(first.read.rightAscension, second.read.rightAscension) *
        ArcsecondsPerHourOfRa / seconds;
    const double decRate =
        std::fabs(second.read.declination - first.read.declination) * ArcsecondsPerDegree /
        seconds;
    // The rates the sky explains: held, the full sidereal drift, and the shortfall the
    // mount reports (the sidereal rate itself when it does not track).
    const double explained[] = {0.0, SiderealRate, first.read.raRate};
    double raBeyond = std::fabs(raRate);
    for (const double rate : explained) raBeyond = std::min(raBeyond, std::fabs(raRate - rate));
    return std::max(raBeyond, decRate) > MovingArcsecondsPerSecond;
}

}  // namespace tolvane::host
