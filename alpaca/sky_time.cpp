/*
 * Works out where a star stands for an observer, in steps that feed one another:
 * localSiderealHours turns the instant and longitude into sidereal time, hourAngleHours subtracts
 * the right ascension, and horizontalOf turns the result into altitude and azimuth. The functions
 * keep no state; they take and return hours and degrees, with radians used inside for ERFA.
 */
#include "alpaca/sky_time.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace tolvane::alpaca {
namespace {

constexpr double UnixEpochJulianDate = 2440587.5;
constexpr double SecondsPerDay = 86400.0;
constexpr double HoursPerRadian = 12.0 / ERFA_DPI;

}  // namespace

double localSiderealHours(std::chrono::system_clock::time_point utc, double eastLongitudeDegrees) {
    const double unixSeconds = std::chrono::duration<double>(utc.time_since_epoch()).count();
    const double days = unixSeconds / SecondsPerDay;
    // The date goes to ERFA as whole days plus a fraction, which keeps more precision than one
    // large number. Using floor keeps the fraction from 0 up to 1 even before 1970.
    const double utc1 = UnixEpochJulianDate + std::floor(days);
    const double utc2 = days - std::floor(days);
    double tai1 = utc1;
    double tai2 = utc2;
    double tt1 = utc1;
    double tt2 = utc2;
    // Outside ERFA's leap-second table TT is UTC less a minute: no matter here.
    if (eraUtctai(utc1, utc2, &tai1, &tai2) >= 0) eraTaitt(tai1, tai2, &tt1, &tt2);
    const double greenwich = eraGst06a(utc1, utc2, tt1, tt2);
    // East longitude adds to Greenwich's angle, and eraAnp brings the sum back into one turn, also
    // when a western longitude makes it negative.
    return eraAnp(greenwich + eastLongitudeDegrees * ERFA_DD2R) * HoursPerRadian;
}

double hourAngleHours(double siderealHours, double raHours) {
    // fmod keeps the sign of the difference, so one correction either way is enough: sidereal time
    // 1 and RA 23 give -22, which becomes +2 hours.
    double hours = std::fmod(siderealHours - raHours, 24.0);
    if (hours < -12.0) hours += 24.0;
    if (hours >= 12.0) hours -= 24.0;
    return hours;
}

Horizontal horizontalOf(double hourAngleHours, double decDegrees, double latitudeDegrees) {
    double azimuth = 0.0;
    double altitude = 0.0;
    eraHd2ae(hourAngleHours / HoursPerRadian, decDegrees * ERFA_DD2R, latitudeDegrees * ERFA_DD2R,
             &azimuth, &altitude);
    double azimuthDegrees = azimuth * ERFA_DR2D;
    // Rounding in the conversion can bring an azimuth just under a full turn to 360, which is
    // folded back to 0.
    if (azimuthDegrees >= 360.0) azimuthDegrees -= 360.0;
    return {altitude * ERFA_DR2D, azimuthDegrees};
}

}  // namespace tolvane::alpaca
