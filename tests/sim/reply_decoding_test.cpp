// What the mount is told reads back the same through its replies, decoded by
// character position the way the driver reads them.
#include "sim_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tolvane::sim::testing {
namespace {

double field(const std::string& reply, std::size_t from, std::size_t width) {
    return std::atof(reply.substr(from, width).c_str());
}
int digitAt(const std::string& reply, std::size_t at) { return reply[at] - '0'; }

struct SiteCase {
    const char* latitudeCommand;
    const char* longitudeCommand;
    double latitude;
    double longitude;
};

TEST(ReplyDecoding, StatusReadsBackTheSiteThatWasSet) {
    const SiteCase cases[] = {
        {":SLA+16380000#", ":SLO-25650000#", 45.5, -71.25},
        {":SLA-19440000#", ":SLO+07200000#", -54.0, 20.0},
        {":SLA+32400000#", ":SLO-64800000#", 90.0, -180.0},
        {":SLA+00000000#", ":SLO+00000000#", 0.0, 0.0},
    };
    for (const SiteCase& site : cases) {
        SimRig rig;
        ASSERT_EQ(rig.reply(site.latitudeCommand, 1), "1");
        ASSERT_EQ(rig.reply(site.longitudeCommand, 1), "1");
        const std::string status = rig.reply(":GLS#", 24);
        ASSERT_EQ(status.size(), 24u);
        EXPECT_DOUBLE_EQ(field(status, 0, 9) * 0.01 / 60 / 60, site.longitude) << status;
        EXPECT_DOUBLE_EQ((field(status, 9, 8) - 32400000) * 0.01 / 60 / 60, site.latitude) << status;
        EXPECT_EQ(status.back(), '#');
    }
}

TEST(ReplyDecoding, StatusDigitsFollowTheMount) {
    SimOptions options = fixtureOptions();
    options.mount.gpsState = 2;
    options.mount.timeSource = 3;
    options.mount.startParked = true;
    SimRig rig(options);
    ASSERT_EQ(rig.reply(":RT1#", 1), "1");
    std::string status = rig.reply(":GLS#", 24);
    EXPECT_EQ(digitAt(status, 17), 2);  // GPS data valid
    EXPECT_EQ(digitAt(status, 18), 6);  // parked
    EXPECT_EQ(digitAt(status, 19), 1);  // lunar rate
    EXPECT_EQ(digitAt(status, 21), 3);  // GPS controller
    // Setting the clock over the line makes the line the time source.
    ASSERT_EQ(rig.reply(":SUT0730555200000#", 1), "1");
    status = rig.reply(":GLS#", 24);
    EXPECT_EQ(digitAt(status, 21), 1);
}

TEST(ReplyDecoding, PositionReadsBackASyncedTarget) {
    SimRig rig;
    // RA 9 h stands 26.9 degrees west of the meridian: the tube on the east side.
    ASSERT_EQ(rig.reply(":SRA048600000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    EXPECT_EQ(rig.reply(":GEP#", 21), "+1080000004860000000#");
    // RA 13 h stands east of the meridian: the tube looks east, beyond the pole.
    ASSERT_EQ(rig.reply(":SRA070200000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd-16200000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    const std::string position = rig.reply(":GEP#", 21);
    EXPECT_EQ(position, "-1620000007020000010#");
    EXPECT_DOUBLE_EQ(std::atoi(position.substr(0, 9).c_str()) * 0.01 / 60 / 60, -45.0);
    EXPECT_DOUBLE_EQ(std::atoi(position.substr(9, 9).c_str()) * 0.01 * 24 / 360 / 60 / 60, 13.0);
}

TEST(ReplyDecoding, ParkPositionReadsBack) {
    SimRig rig;
    ASSERT_EQ(rig.reply(":SPA064800000#", 1), "1");
    ASSERT_EQ(rig.reply(":SPH10800000#", 1), "1");
    const std::string park = rig.reply(":GPC#", 18);
    EXPECT_EQ(park, "10800000064800000#");
    EXPECT_DOUBLE_EQ(std::atoi(park.substr(0, 8).c_str()) * 0.01 / 60 / 60, 30.0);
    EXPECT_DOUBLE_EQ(std::atoi(park.substr(8, 9).c_str()) * 0.01 * 24 / 360 / 60 / 60, 12.0);
    // 24 hours is the full circle: azimuth 0.
    ASSERT_EQ(rig.reply(":SPA129600000#", 1), "1");
    EXPECT_EQ(rig.reply(":GPC#", 18), "10800000000000000#");
}

TEST(ReplyDecoding, UtcOffsetDaylightSavingAndClockReadBack) {
    SimRig rig;
    ASSERT_EQ(rig.reply(":SG-300#", 1), "1");
    ASSERT_EQ(rig.reply(":SDS1#", 1), "1");
    ASSERT_EQ(rig.reply(":SUT0000000001000#", 1), "1");
    EXPECT_EQ(rig.reply(":GUT#", 19), "-30010000000001000#");
    // The mount's clock runs on.
    rig.advance(2.5);
    EXPECT_EQ(rig.reply(":GUT#", 19), "-30010000000003500#");
    // Short offsets are padded to four characters.
    ASSERT_EQ(rig.reply(":SG+60#", 1), "1");
    ASSERT_EQ(rig.reply(":SDS0#", 1), "1");
    EXPECT_EQ(rig.reply(":GUT#", 19).substr(0, 5), "+0600");
}

TEST(ReplyDecoding, LimitsAndMeridianReadBack) {
    SimRig rig;
    ASSERT_EQ(rig.reply(":SAL-05#", 1), "1");
    EXPECT_EQ(rig.reply(":GAL#", 4), "-05#");
    ASSERT_EQ(rig.reply(":SAL+30#", 1), "1");
    EXPECT_EQ(rig.reply(":GAL#", 4), "+30#");
    ASSERT_EQ(rig.reply(":SMT114#", 1), "1");
    EXPECT_EQ(rig.reply(":GMT#", 4), "114#");
    ASSERT_EQ(rig.reply(":SMT000#", 1), "1");
    EXPECT_EQ(rig.reply(":GMT#", 4), "000#");
}

TEST(ReplyDecoding, ModelAndFirmwareComeFromTheConfiguration) {
    SimOptions options = fixtureOptions();
    options.mount.modelCode = "0061";
    options.mount.mainboardFirmware = "ABCDEFGHIJKL";
    SimRig rig(options);
    EXPECT_EQ(rig.reply(":MountInfo#", 4), "0061");
    EXPECT_EQ(rig.reply(":FW1#", 13), "ABCDEFGHIJKL#");
}

}  // namespace
}  // namespace tolvane::sim::testing
