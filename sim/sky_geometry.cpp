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
    return wrapped >= period ? 0.0 : wrapped;
}

}  // namespace

double wrapDegrees(double degrees) { return wrapInto(degrees, 360.0); }

double wrapUnits(double units) { return wrapInto(units, FullCircleUnits); }

double shortWayUnits(double units) {
    double wrapped = wrapUnits(units);
    return wrapped > FullCircleUnits / 2 ? wrapped - FullCircleUnits : wrapped;
}

double localSiderealDegrees(double millisSinceJ2000, double longitudeEastDegrees) {
    const double days = millisSinceJ2000 / 86400000.0;
    return wrapDegrees(280.46061837 + 360.98564736629 * days + longitudeEastDegrees);
}

HorizonDirection horizonOf(const EquatorialDirection& direction, double latitudeDegrees) {
    const double ha = radians(direction.hourAngleDegrees);
    const double dec = radians(direction.declinationDegrees);
    const double lat = radians(latitudeDegrees);
    const double sinAlt = std::sin(dec) * std::sin(lat) + std::cos(dec) * std::cos(lat) * std::cos(ha);
    const double alt = std::asin(std::fmax(-1.0, std::fmin(1.0, sinAlt)));
    const double az = std::atan2(-std::sin(ha) * std::cos(dec),
                                 std::sin(dec) * std::cos(lat) - std::cos(dec) * std::sin(lat) * std::cos(ha));
    return {degrees(alt), wrapDegrees(degrees(az))};
}

EquatorialDirection equatorialOf(const HorizonDirection& direction, double latitudeDegrees) {
    const double alt = radians(direction.altitudeDegrees);
    const double az = radians(direction.azimuthDegrees);
    const double lat = radians(latitudeDegrees);
    const double sinDec = std::sin(alt) * std::sin(lat) + std::cos(alt) * std::cos(lat) * std::cos(az);
    const double dec = std::asin(std::fmax(-1.0, std::fmin(1.0, sinDec)));
    const double ha = std::atan2(-std::sin(az) * std::cos(alt),
                                 std::sin(alt) * std::cos(lat) - std::cos(alt) * std::sin(lat) * std::cos(az));
    return {wrapDegrees(degrees(ha)), degrees(dec)};
}

}  // namespace tolvane::sim
