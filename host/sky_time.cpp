#include "host/sky_time.h"

#include <erfa.h>
#include <erfam.h>

namespace tolvane::host {
namespace {

constexpr double UnixEpochJulianDate = 2440587.5;
constexpr double SecondsPerDay = 86400.0;
constexpr double HoursPerRadian = 12.0 / ERFA_DPI;

}  // namespace

JulianDateParts julianDatePartsOf(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    const auto sinceEpoch = utc.time_since_epoch();
    // Whole days apart from the rest: the fraction keeps its microseconds.
    const auto wholeDays = floor<duration<long long, std::ratio<86400>>>(sinceEpoch);
    const double fraction = duration<double>(sinceEpoch - wholeDays).count() / SecondsPerDay;
    return {UnixEpochJulianDate + static_cast<double>(wholeDays.count()), fraction};
}

double julianDateOf(std::chrono::system_clock::time_point utc) {
    return julianDatePartsOf(utc).days();
}

std::chrono::system_clock::time_point instantOfJulianDate(double julianDate) {
    using namespace std::chrono;
    const duration<double> sinceEpoch((julianDate - UnixEpochJulianDate) * SecondsPerDay);
    return system_clock::time_point(duration_cast<system_clock::duration>(sinceEpoch));
}

JulianDateParts terrestrialTimeOf(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    const JulianDateParts date = julianDatePartsOf(utc);
    // ERFA counts a day with a leap second as 86401 s: its UTC date comes from the
    // calendar and the clock, not from a fraction of 86400 s.
    int year = 0, month = 0, day = 0;
    double unused = 0.0;
    if (eraJd2cal(date.midnight, 0.0, &year, &month, &day, &unused) != 0) return date;
    const auto sinceEpoch = utc.time_since_epoch();
    const auto inDay = sinceEpoch - floor<duration<long long, std::ratio<86400>>>(sinceEpoch);
    const auto hour = floor<hours>(inDay);
    const auto minute = floor<minutes>(inDay - hour);
    const double second = duration<double>(inDay - hour - minute).count();
    JulianDateParts erfaUtc = date;
    JulianDateParts tai = date;
    JulianDateParts tt = date;
    // Status 1, a date outside the leap-second table: its nearest offset is the best there is.
    if (eraDtf2d("UTC", year, month, day, static_cast<int>(hour.count()),
                 static_cast<int>(minute.count()), second, &erfaUtc.midnight,
                 &erfaUtc.fraction) < 0 ||
        eraUtctai(erfaUtc.midnight, erfaUtc.fraction, &tai.midnight, &tai.fraction) < 0)
        return date;
    eraTaitt(tai.midnight, tai.fraction, &tt.midnight, &tt.fraction);
    return tt;
}

double localSiderealHours(std::chrono::system_clock::time_point utc, double eastLongitudeDegrees) {
    // UT1 runs on through a leap second: the plain count of days stands for it.
    const JulianDateParts ut = julianDatePartsOf(utc);
    const JulianDateParts tt = terrestrialTimeOf(utc);
    const double greenwich = eraGst06a(ut.midnight, ut.fraction, tt.midnight, tt.fraction);
    const double hours = eraAnp(greenwich + eastLongitudeDegrees * ERFA_DD2R) * HoursPerRadian;
    // An angle a hair under 2π can round to 24 h.
    return hours >= 24.0 ? hours - 24.0 : hours;
}

}  // namespace tolvane::host
