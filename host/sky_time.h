#pragma once
// Time on the sky: the Julian date of an instant, and the sidereal time it makes
// at a longitude (ERFA, the IAU's routines).
#include <chrono>

namespace tolvane::host {

// A Julian date in the two parts ERFA takes: the midnight that begins the day
// (ending in .5) and the fraction since, which keeps the microseconds.
struct JulianDateParts {
    double midnight = 0.0;
    double fraction = 0.0;
    double days() const { return midnight + fraction; }
};

// The UTC Julian date of an instant: Unix seconds / 86400 + 2440587.5.
JulianDateParts julianDatePartsOf(std::chrono::system_clock::time_point utc);
double julianDateOf(std::chrono::system_clock::time_point utc);
// The instant of a UTC Julian date.
std::chrono::system_clock::time_point instantOfJulianDate(double julianDate);

// Terrestrial Time at a UTC instant, leap seconds from ERFA's table. A date ERFA
// cannot place at all takes TT as UTC.
JulianDateParts terrestrialTimeOf(std::chrono::system_clock::time_point utc);

// The local apparent sidereal time, hours 0 to 24, at an east-positive longitude:
// the RA on the meridian, in the true equator and equinox of the date (JNow). UTC
// stands for UT1 (under a second apart).
double localSiderealHours(std::chrono::system_clock::time_point utc, double eastLongitudeDegrees);

}  // namespace tolvane::host
