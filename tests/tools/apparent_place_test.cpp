// Catalogue (J2000) coordinates turned into the apparent place the mount points in.
#include <gtest/gtest.h>

#include <cmath>

#include "host/sky_geometry.h"
#include "tools/tolvane/apparent_place.h"
#include "tools/tolvane/sky_angles.h"

namespace tolvane::cli {
namespace {

constexpr double DegreesPerRadian = 180.0 / 3.14159265358979323846;

std::chrono::system_clock::time_point utc(int year) {
    // 1 January of the year, 12:00 UTC, counted in days of 365.2425.
    const double days = (year - 1970) * 365.2425 + 0.5;
    return std::chrono::system_clock::time_point(
        std::chrono::seconds(static_cast<long long>(days * 86400.0)));
}

// The almanac's first-order precession over the years (3.075 s + 1.336 s sin α tan δ,
// and 20.04" cos α, per year): good to about an arcminute over a few decades, which
// covers the nutation and aberration it leaves out.
EquatorialPlace precessedRoughly(EquatorialPlace place, double years) {
    const double ra = place.raHours * 15.0 / DegreesPerRadian;
    const double dec = place.decDegrees / DegreesPerRadian;
    const double raSeconds = (3.075 + 1.336 * std::sin(ra) * std::tan(dec)) * years;
    const double decArcseconds = 20.04 * std::cos(ra) * years;
    return {place.raHours + raSeconds / 3600.0, place.decDegrees + decArcseconds / 3600.0};
}

double arcminutesBetween(EquatorialPlace a, EquatorialPlace b) {
    return host::separationDegrees(a.raHours, a.decDegrees, b.raHours, b.decDegrees) * 60.0;
}

struct Star {
    const char* name;
    EquatorialPlace catalogue;
};

constexpr Star Stars[] = {
    {"M42", {5.0 + 35.0 / 60 + 17.3 / 3600, -(5.0 + 23.0 / 60 + 28.0 / 3600)}},
    {"Vega", {18.0 + 36.0 / 60 + 56.3 / 3600, 38.0 + 47.0 / 60 + 1.3 / 3600}},
    {"Sirius", {6.0 + 45.0 / 60 + 8.9 / 3600, -(16.0 + 42.0 / 60 + 58.0 / 3600)}},
};

TEST(ApparentPlace, MovesWithTheYearsAsPrecessionDoes) {
    for (const Star& star : Stars) {
        // At J2000 itself only nutation and aberration remain: well under an arcminute.
        const EquatorialPlace atJ2000 = apparentPlace(star.catalogue, utc(2000));
        EXPECT_LT(arcminutesBetween(atJ2000, star.catalogue), 1.0) << star.name;

        for (int year : {2026, 2050}) {
            const EquatorialPlace now = apparentPlace(star.catalogue, utc(year));
            const EquatorialPlace expected = precessedRoughly(star.catalogue, year - 2000);
            EXPECT_LT(arcminutesBetween(now, expected), 1.5)
                << star.name << " " << year << ": " << rightAscensionText(now.raHours) << " "
                << declinationText(now.decDegrees);
            // And far enough from the catalogue place that the date was taken.
            EXPECT_GT(arcminutesBetween(now, star.catalogue), 5.0) << star.name << " " << year;
        }
    }
}

TEST(ApparentPlace, StaysInsideTheRangesTheMountTakes) {
    // Just short of 24 h and at the pole: RA wraps into 0…24, Dec stays within ±90.
    const EquatorialPlace nearMidnight = apparentPlace({23.9999, 10.0}, utc(2026));
    EXPECT_GE(nearMidnight.raHours, 0.0);
    EXPECT_LT(nearMidnight.raHours, 1.0);
    const EquatorialPlace pole = apparentPlace({0.0, 90.0}, utc(2026));
    EXPECT_LE(pole.decDegrees, 90.0);
    EXPECT_GT(pole.decDegrees, 89.5);
}

}  // namespace
}  // namespace tolvane::cli
