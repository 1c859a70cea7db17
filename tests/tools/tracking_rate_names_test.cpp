// The tracking rate the driver reports, named for people and as one enum for scripts.
#include <gtest/gtest.h>

#include <string>

#include "tools/tolvane/tracking_rate_names.h"

namespace tolvane::cli {
namespace {

TEST(TrackingRateNames, OneNameForEachReportedRate) {
    struct RateCase {
        bool tracking;
        double raShortfall;
        const char* text;
        const char* jsonKey;
    };
    // The shortfall decides the name only while the mount tracks: 0.0 reads "sidereal or King"
    // when tracking but "off" when not. A shortfall that fits no known rate, such as 1.0, is
    // "custom".
    const RateCase cases[] = {
        {true, 0.0, "sidereal or King", "sidereal_or_king"},
        {true, 0.5490149, "lunar", "lunar"},
        {true, 0.0410681, "solar", "solar"},
        {true, 1.0, "custom", "custom"},
        {false, 15.0410681, "off", "off"},
        {false, 0.0, "off", "off"},
    };
    for (const RateCase& rate : cases) {
        const TrackingRateName name = trackingRateName(rate.tracking, rate.raShortfall);
        // Made into strings so that characters are compared, where two char pointers would compare
        // by address.
        EXPECT_EQ(std::string(name.text), rate.text) << rate.raShortfall;
        EXPECT_EQ(std::string(name.jsonKey), rate.jsonKey) << rate.raShortfall;
    }
}

}  // namespace
}  // namespace tolvane::cli
