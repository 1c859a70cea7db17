// Positions, sites and hour angles as printed.
#include <gtest/gtest.h>

#include "tools/tolvane/coordinate_parser.h"
#include "tools/tolvane/sky_angles.h"

namespace tolvane::cli {
namespace {

TEST(SkyAngles, PrintInTheFormTheParserReadsBack) {
    EXPECT_EQ(rightAscensionText(5.0 + 35.0 / 60 + 17.0 / 3600), "05h35m17.0s");
    EXPECT_EQ(declinationText(-(5.0 + 23.0 / 60 + 28.0 / 3600)), "-05d23m28s");
    EXPECT_EQ(declinationText(-0.5), "-00d30m00s");
    // Rounding carries into the minutes instead of printing 60 seconds.
    EXPECT_EQ(rightAscensionText(23.0 + 59.0 / 60 + 59.97 / 3600), "00h00m00.0s");
    EXPECT_EQ(declinationText(10.0 + 59.0 / 60 + 59.7 / 3600), "+11d00m00s");
    const double ra = 13.123456;
    EXPECT_NEAR(readRightAscension(rightAscensionText(ra)).value, ra, 0.05 / 3600);
}

TEST(SkyAngles, SiteAndHourAngle) {
    EXPECT_EQ(siteText(45.5, 7.25), "45.5N 7.25E");
    EXPECT_EQ(siteText(-33.5, -70.25), "33.5S 70.25W");
    EXPECT_EQ(hourAngleText(-0.5), "-0.50h");
}

}  // namespace
}  // namespace tolvane::cli
