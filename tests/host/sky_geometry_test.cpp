// Hour angles, altitude and azimuth, and the angle between two places.
#include "host/sky_geometry.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

// Adds all three parts with their own signs, so a negative angle is negated outside: -dms(6, 43,
// 11.61) is -6.7199, while dms(-6, 43, 11.61) would be -5.2801.
double dms(double degrees, double minutes, double seconds) {
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

TEST(HourAngle, WrapsToHalfADayEitherSide) {
    // The range is -12 up to but not including 12: 18 - 6 = 12 becomes -12, and 1 - 23 = -22
    // becomes 2.
    const struct {
        double sidereal, ra, hourAngle;
    } cases[] = {
        {6.0, 6.0, 0.0},  {6.0, 4.5, 1.5},    {1.0, 23.0, 2.0},
        {23.0, 1.0, -2.0}, {18.0, 6.0, -12.0}, {6.0, 18.0, -12.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(hourAngleHours(c.sidereal, c.ra), c.hourAngle, 1e-12)
            << c.sidereal << " " << c.ra;
        // The way back, wrapped to 0 to 24 h: 18 - (-12) = 30 becomes 6.
        const double ra = rightAscensionAtHourAngle(c.sidereal, c.hourAngle);
        EXPECT_NEAR(ra, c.ra, 1e-12) << c.sidereal << " " << c.hourAngle;
    }
    EXPECT_NEAR(rightAscensionAtHourAngle(1.0, 3.0), 22.0, 1e-12);
    // Doubles near 24 are about 3.6e-15 apart, so this argument rounds to -24 exactly. The plain
    // difference is then 24, which has to come back as less than 24.
    EXPECT_LT(rightAscensionAtHourAngle(0.0, -24.0 + 1e-15), 24.0);
}

TEST(Horizontal, AltitudeAndAzimuthOfKnownPlaces) {
    const double washington = dms(38, 55, 17);
    // Azimuth runs from north through east, so west is 270 and the published 68.0337 from the
    // south becomes 248.0337. On the meridian the altitude is 90 less the distance from the
    // zenith: 90 - (45.5 - 40) = 84.5. Below the pole it is 45.5 + 60 - 90 = 15.5.
    const struct {
        const char* what;
        double hourAngle, dec, latitude, altitude, azimuth, tolerance;
    } cases[] = {
        // Venus from Washington, 1987 April 10, 19:21 UT (Meeus, example 13.b: azimuth
        // 68.0337° from the south).
        {"Venus", 64.352133 / 15.0, -dms(6, 43, 11.61), washington, 15.1249, 248.0337, 1e-4},
        {"on the meridian, south of the zenith", 0.0, 40.0, 45.5, 84.5, 180.0, 1e-9},
        {"on the meridian, north of the zenith", 0.0, 60.0, 45.5, 75.5, 0.0, 1e-9},
        {"twelve hours on, below the pole", 12.0, 60.0, 45.5, 15.5, 0.0, 1e-9},
        {"below the south pole", 12.0, -60.0, 45.5, -75.5, 180.0, 1e-9},
        {"setting in the west", 6.0, 0.0, 45.5, 0.0, 270.0, 1e-9},
        {"rising in the east", -6.0, 0.0, -33.5, 0.0, 90.0, 1e-9},
        {"the pole", 3.0, 90.0, 52.0, 52.0, 0.0, 1e-9},
    };
    for (const auto& c : cases) {
        const Horizontal where = horizontalOf(c.hourAngle, c.dec, c.latitude);
        EXPECT_NEAR(where.altitudeDegrees, c.altitude, c.tolerance) << c.what;
        // Folds the difference, so 359.9999999999 against 0 is a tiny error. It would also let 360
        // pass for 0, hence the range checks below.
        EXPECT_NEAR(std::remainder(where.azimuthDegrees - c.azimuth, 360.0), 0.0, c.tolerance)
            << c.what;
        EXPECT_GE(where.azimuthDegrees, 0.0) << c.what;
        EXPECT_LT(where.azimuthDegrees, 360.0) << c.what;
    }
}

TEST(Separation, IsTheAngleOnTheSky) {
    // RA is in hours and Dec in degrees: from 23.9 h to 0.1 h is 0.2 h, or 3 degrees. The
    // arcsecond case rules out a plain arccosine: the cosine is about 1 - 1.2e-11, too close to 1
    // for a double to give the angle to 1e-12 degrees.
    const struct {
        const char* what;
        double ra1, dec1, ra2, dec2, degrees, tolerance;
    } cases[] = {
        // Arcturus and Spica (Meeus, example 17.a).
        {"Arcturus to Spica", 213.9154 / 15, 19.1825, 201.2983 / 15, -11.1614, 32.7930, 1e-4},
        {"the same place", 5.0, 30.0, 5.0, 30.0, 0.0, 1e-12},
        {"a quarter of the equator", 0.0, 0.0, 6.0, 0.0, 90.0, 1e-9},
        {"across RA 0", 23.9, 0.0, 0.1, 0.0, 3.0, 1e-9},
        {"over the pole", 0.0, 89.0, 12.0, 89.0, 2.0, 1e-9},
        {"near the pole, RA counts little", 3.0, 90.0, 15.0, 89.0, 1.0, 1e-9},
        {"an arcsecond", 5.0, 1.0 / 3600, 5.0, 0.0, 1.0 / 3600, 1e-12},
        {"an arcsecond short of opposite", 0.0, 0.0, 12.0, 1.0 / 3600, 180.0 - 1.0 / 3600, 1e-9},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(separationDegrees(c.ra1, c.dec1, c.ra2, c.dec2), c.degrees, c.tolerance)
            << c.what;
        EXPECT_NEAR(separationDegrees(c.ra2, c.dec2, c.ra1, c.dec1), c.degrees, c.tolerance)
            << c.what << ", the other way";
    }
}

}  // namespace
}  // namespace tolvane::host
