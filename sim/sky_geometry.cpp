/*
 * Wraps angles, computes sidereal time and turns directions between the equator and the horizon.
 * Both turns go through one rotation in degrees, which works in radians inside and wraps its
 * resulting angle to a full circle.
 */
#include "sim/sky_geometry.h"

#include <cmath>

namespace tolvane::sim {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double radians(double degrees) { return degrees * Pi / 180.0; }
constexpr double degrees(double radians) { return radians * 180.0 / Pi; }

double wrapInto(double value, double period) {
    double wrapped = std::fmod(value, period);
    if (wrapped < 0) wrapped += period;
    // A tiny negative remainder plus the period can round to the period itself, which lies outside
    // the half-open range; it becomes 0.
    return wrapped >= period ? 0.0 : wrapped;
}

}  // namespace

double wrapDegrees(double degrees) { return wrapInto(degrees, 360.0); }

double wrapUnits(double units) { return wrapInto(units, FullCircleUnits); }

double shortWayUnits(double units) {
    // For example 100,000,000 units come back as -29,600,000; exactly half a circle stays
    // positive.
    double wrapped = wrapUnits(units);
    return wrapped > FullCircleUnits / 2 ? wrapped - FullCircleUnits : wrapped;
}

double localSiderealDegrees(double millisSinceJ2000, double longitudeEastDegrees) {
    const double days = millisSinceJ2000 / 86400000.0;
    // At longitude 0 the epoch gives about 280.461 degrees, and one day later about 281.446, since
    // the sky gains nearly a degree a day.
    return wrapDegrees(280.46061837 + 360.98564736629 * days + longitudeEastDegrees);
}

namespace {

struct SphericalPair {
    double elevation;  // degrees
    double angle;      // degrees, wrapped to 0..360
};

// Hour angle/Dec and azimuth/altitude are each other's image under the same
// rotation about the east-west axis, so one formula serves both ways.
SphericalPair rotateAboutEastWest(double angleDegrees, double elevationDegrees,
                                  double latitudeDegrees) {
    const double angle = radians(angleDegrees);
    const double elevation = radians(elevationDegrees);
    const double lat = radians(latitudeDegrees);
    const double sinOut =
        std::sin(elevation) * std::sin(lat) + std::cos(elevation) * std::cos(lat) * std::cos(angle);
    // Rounding can push the sine just past 1, where asin would return NaN.
    const double out = std::asin(std::fmax(-1.0, std::fmin(1.0, sinOut)));
    // Check at latitude 45: hour angle 0 and declination 0 give altitude 45 and azimuth 180, due
    // south.
    const double outAngle = std::atan2(-std::sin(angle) * std::cos(elevation),
                                       std::sin(elevation) * std::cos(lat) -
                                           std::cos(elevation) * std::sin(lat) * std::cos(angle));
    return {degrees(out), wrapDegrees(degrees(outAngle))};
}

}  // namespace

HorizonDirection horizonOf(const EquatorialDirection& direction, double latitudeDegrees) {
    const SphericalPair horizon = rotateAboutEastWest(
        direction.hourAngleDegrees, direction.declinationDegrees, latitudeDegrees);
    return {horizon.elevation, horizon.angle};
}

EquatorialDirection equatorialOf(const HorizonDirection& direction, double latitudeDegrees) {
    const SphericalPair equatorial =
        rotateAboutEastWest(direction.azimuthDegrees, direction.altitudeDegrees, latitudeDegrees);
    return {equatorial.angle, equatorial.elevation};
}

}  // namespace tolvane::sim
