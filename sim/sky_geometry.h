#pragma once
// The sky as the mount sees it: angle units, sidereal time and the turn between
// the horizon (altitude/azimuth) and the equator (hour angle/declination).
namespace tolvane::sim {

// The mount counts angles in 0.01 arcsecond.
inline constexpr double UnitsPerDegree = 360000.0;
inline constexpr double FullCircleUnits = 360.0 * UnitsPerDegree;    // 129,600,000
inline constexpr double QuarterCircleUnits = 90.0 * UnitsPerDegree;  // 32,400,000
// Sidereal rate: how fast the sky turns, arcseconds per second.
inline constexpr double SiderealArcsecPerSecond = 15.0410681;

struct HorizonDirection {
    double altitudeDegrees;
    double azimuthDegrees;  // from north through east
};

struct EquatorialDirection {
    double hourAngleDegrees;  // positive west of the meridian
    double declinationDegrees;
};

// Into [0, 360).
double wrapDegrees(double degrees);
// Into [0, FullCircleUnits).
double wrapUnits(double units);
// Into (-FullCircleUnits/2, FullCircleUnits/2]: the short way round.
double shortWayUnits(double units);

// Local sidereal time in degrees for a UTC instant in ms since J2000 (2000-01-01 12:00)
// at a longitude counted east-positive.
double localSiderealDegrees(double millisSinceJ2000, double longitudeEastDegrees);

HorizonDirection horizonOf(const EquatorialDirection& direction, double latitudeDegrees);
EquatorialDirection equatorialOf(const HorizonDirection& direction, double latitudeDegrees);

}  // namespace tolvane::sim
