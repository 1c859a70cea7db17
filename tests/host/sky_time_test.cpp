// Julian dates, Terrestrial Time and the sidereal time, against published values.
#include "host/sky_time.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

using std::chrono::system_clock;

system_clock::time_point atUnix(long long seconds) {
    return system_clock::time_point(std::chrono::seconds(seconds));
}

double hms(double hours, double minutes, double seconds) {
    return hours + minutes / 60.0 + seconds / 3600.0;
}

constexpr double Millisecond = 1e-3;

TEST(JulianDate, OfKnownInstantsAndBack) {
    const struct {
        long long unixSeconds;
        double julianDate;
    } cases[] = {
        {-386310816, 2436116.31},     // 1957 October 4.81, before the Unix epoch
        {545080860, 2446896.30625},   // 1987 April 10, 19:21 UT
        {946728000, 2451545.0},       // 2000 January 1, 12:00 UT
        {1483272000, 2457755.0},      // 2017 January 1, 12:00 UT
    };
    for (const auto& c : cases) {
        const JulianDateParts parts = julianDatePartsOf(atUnix(c.unixSeconds));
        EXPECT_NEAR(parts.days(), c.julianDate, 1e-9) << c.unixSeconds;
        EXPECT_EQ(parts.midnight - std::floor(parts.midnight), 0.5) << c.unixSeconds;
        EXPECT_GE(parts.fraction, 0.0) << c.unixSeconds;
        EXPECT_LT(parts.fraction, 1.0) << c.unixSeconds;
        EXPECT_DOUBLE_EQ(julianDateOf(atUnix(c.unixSeconds)), parts.days());
        const auto back = instantOfJulianDate(c.julianDate) - atUnix(c.unixSeconds);
        EXPECT_LT(std::chrono::abs(back), std::chrono::milliseconds(1)) << c.unixSeconds;
    }
}

TEST(JulianDate, ItsFractionKeepsAMicrosecond) {
    // One double holding the whole date resolves only some 40 microseconds.
    const auto instant = atUnix(1767225600) + std::chrono::hours(13);
    const double step = julianDatePartsOf(instant + std::chrono::microseconds(1)).fraction -
                        julianDatePartsOf(instant).fraction;
    EXPECT_NEAR(step * 86400.0, 1e-6, 1e-9);
}

TEST(TerrestrialTime, IsUtcPlusTheLeapSecondsAnd32Point184) {
    const struct {
        long long unixSeconds;
        double ttMinusUtc;
    } cases[] = {
        {545080860, 55.184},   // 1987: TAI − UTC 23 s
        {1483185600, 68.184},  // the day before the leap second of 2016
        {1483272000, 69.184},  // the day after
        {1767225600, 69.184},  // 2026
    };
    for (const auto& c : cases) {
        const JulianDateParts tt = terrestrialTimeOf(atUnix(c.unixSeconds));
        const JulianDateParts utc = julianDatePartsOf(atUnix(c.unixSeconds));
        const double seconds =
            ((tt.midnight - utc.midnight) + (tt.fraction - utc.fraction)) * 86400.0;
        EXPECT_NEAR(seconds, c.ttMinusUtc, 1e-6) << c.unixSeconds;
    }
}

// The almanac's apparent sidereal times: 1987 April 10, 0h UT, 13h10m46.1351s at
// Greenwich (Meeus, example 12.a), 8h34m56.853s at 19:21 UT (example 13.b); at
// 2000 January 1, 12:00 UT, the mean 18h41m50.548s less 0.851 s of nutation.
TEST(SiderealTime, IsTheAlmanacsAtTheLongitude) {
    const double washington = -hms(77, 3, 56);
    const struct {
        long long unixSeconds;
        double eastLongitude;
        double hours;
    } cases[] = {
        {545011200, 0.0, hms(13, 10, 46.1351)},
        {545080860, 0.0, hms(8, 34, 56.853)},
        {545080860, washington, hms(8, 34, 56.853) + washington / 15.0},
        // INDI counts the longitude 0 to 360 east.
        {545080860, washington + 360.0, hms(8, 34, 56.853) + washington / 15.0},
        {946728000, 0.0, hms(18, 41, 49.697)},
        // Past 24 h it starts again from 0.
        {946728000, 90.0, hms(18, 41, 49.697) + 6.0 - 24.0},
        {946728000, -7.25, hms(18, 41, 49.697) - 7.25 / 15.0},
    };
    for (const auto& c : cases) {
        const double hours = localSiderealHours(atUnix(c.unixSeconds), c.eastLongitude);
        EXPECT_NEAR(hours, c.hours, 10 * Millisecond / 3600.0)
            << c.unixSeconds << " at " << c.eastLongitude;
        EXPECT_GE(hours, 0.0);
        EXPECT_LT(hours, 24.0);
    }
    // One sidereal day is 23h56m4.0905s of the clock.
    const auto j2000 = atUnix(946728000);
    const auto later = j2000 + std::chrono::milliseconds(86164091);
    EXPECT_NEAR(localSiderealHours(later, 0.0), localSiderealHours(j2000, 0.0),
                10 * Millisecond / 3600.0);
}

}  // namespace
}  // namespace tolvane::host
