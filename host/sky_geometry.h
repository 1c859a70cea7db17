#pragma once
// Where a place on the sky stands: its hour angle, its altitude and azimuth at a
// site, and the angle between two places (ERFA, the IAU's routines). RA and hour
// angles in hours, the rest in degrees.

namespace tolvane::host {

// The hour angle of RA at a sidereal time, -12 to +12 hours (positive: west of the meridian).
double hourAngleHours(double siderealHours, double raHours);
// The RA that stands at that hour angle, 0 to 24 hours.
double rightAscensionAtHourAngle(double siderealHours, double hourAngleHours);

struct Horizontal {
    double altitudeDegrees = 0.0;
    double azimuthDegrees = 0.0;  // 0 to 360, from north through east
};
// Geometric: no refraction.
Horizontal horizontalOf(double hourAngleHours, double decDegrees, double latitudeDegrees);

// The great-circle angle between two places, 0 to 180 degrees.
double separationDegrees(double raHours1, double decDegrees1, double raHours2, double decDegrees2);

}  // namespace tolvane::host
