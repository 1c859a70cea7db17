#pragma once
// The sky at a site and an instant: the local apparent sidereal time, and where
// an apparent RA and Dec stand above the horizon (ERFA, the IAU's routines).
#include <chrono>

namespace tolvane::alpaca {

// Hours, 0 to 24. UT1 is taken as UTC (within a second).
double localSiderealHours(std::chrono::system_clock::time_point utc, double eastLongitudeDegrees);

// The hour angle of RA at that sidereal time, -12 to +12 hours (positive: west of the meridian).
double hourAngleHours(double siderealHours, double raHours);

struct Horizontal {
    double altitudeDegrees = 0.0;
    double azimuthDegrees = 0.0;  // from north through east
};
Horizontal horizontalOf(double hourAngleHours, double decDegrees, double latitudeDegrees);

}  // namespace tolvane::alpaca
