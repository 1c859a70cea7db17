/*
 * Relates sidereal time, RA and hour angle, and places a target over the horizon or against
 * another target. Hours and degrees become radians on the way into ERFA and are converted back on
 * the way out. Nothing is kept between calls, so they can come in any order.
 */
#include "host/sky_geometry.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace tolvane::host {
namespace {

constexpr double RadiansPerHour = ERFA_DPI / 12.0;

}  // namespace

double hourAngleHours(double siderealHours, double raHours) {
    // fmod keeps the sign and leaves less than 24 h either way, so one turn of correction is
    // enough: sidereal 1 h and RA 23 h give -22, then +2. Exactly +12 becomes -12.
    double hours = std::fmod(siderealHours - raHours, 24.0);
    if (hours < -12.0) hours += 24.0;
    if (hours >= 12.0) hours -= 24.0;
    return hours;
}

double rightAscensionAtHourAngle(double siderealHours, double hourAngleHours) {
    const double hours = eraAnp((siderealHours - hourAngleHours) * RadiansPerHour) / RadiansPerHour;
    // eraAnp stays below a full turn, but the division can still round up to 24.
    return hours >= 24.0 ? hours - 24.0 : hours;
}

Horizontal horizontalOf(double hourAngleHours, double decDegrees, double latitudeDegrees) {
    double azimuth = 0.0;
    double altitude = 0.0;
    eraHd2ae(hourAngleHours * RadiansPerHour, decDegrees * ERFA_DD2R, latitudeDegrees * ERFA_DD2R,
             &azimuth, &altitude);
    double azimuthDegrees = azimuth * ERFA_DR2D;
    if (azimuthDegrees >= 360.0) azimuthDegrees -= 360.0;
    return {altitude * ERFA_DR2D, azimuthDegrees};
}

double separationDegrees(double raHours1, double decDegrees1, double raHours2, double decDegrees2) {
    // From the cross and dot products: as exact for a few arcseconds as for half the sky.
    return eraSeps(raHours1 * RadiansPerHour, decDegrees1 * ERFA_DD2R, raHours2 * RadiansPerHour,
                   decDegrees2 * ERFA_DD2R) *
           ERFA_DR2D;
}

}  // namespace tolvane::host
