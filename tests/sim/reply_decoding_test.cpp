// What the mount is told reads back the same through its replies: the
// simulator's replies, decoded by the driver's own decoders.
#include "sim_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "protocol/reply_decoding.h"
#include "protocol/status_codes.h"

namespace tolvane::sim::testing {
namespace {

// A reply as the driver's exchange hands it to the decoders: its closing '#' removed.
std::string_view body(const std::string& reply) {
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns one.
    EXPECT_FALSE(reply.empty());
    EXPECT_EQ(reply.back(), '#') << reply;
    // The view points into the caller's string and copies nothing. Where a test passes
    // rig.reply(...) straight in, that temporary lives until the end of the full expression, which
    // covers the decoder call but not a view kept for later.
    std::string_view text(reply);
    if (!text.empty() && text.back() == '#') text.remove_suffix(1);
    return text;
}

// Angles in the commands count hundredths of an arcsecond, 360000 to the degree: 45.5 x 360000 =
// 16380000, and -71.25 x 360000 = -25650000. The two doubles are what the decoder must give back,
// with north and east positive.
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
    // Each site gets a rig of its own, so no setting is left over from the row before. The rows
    // cover both signs of each angle, the pole with longitude -180, and zero.
    for (const SiteCase& site : cases) {
        SimRig rig;
        ASSERT_EQ(rig.reply(site.latitudeCommand, 1), "1");
        ASSERT_EQ(rig.reply(site.longitudeCommand, 1), "1");
        const std::string status = rig.reply(":GLS#", 24);
        ASSERT_EQ(status.size(), 24u);
        const auto decoded = decodeStatus(body(status));
        ASSERT_TRUE(decoded) << status;
        EXPECT_DOUBLE_EQ(decoded->longitudeDegrees, site.longitude) << status;
        EXPECT_DOUBLE_EQ(decoded->latitudeDegrees, site.latitude) << status;
    }
}

// The mount copies its starting state from the options at construction, so they are filled in
// before the rig is made. The rate is then chosen over the line while the mount is parked: parking
// does not refuse :RT1#, though it refuses slews and tracking.
TEST(ReplyDecoding, StatusDigitsFollowTheMount) {
    SimOptions options = fixtureOptions();
    options.mount.gpsState = 2;
    options.mount.timeSource = 3;
    options.mount.startParked = true;
    SimRig rig(options);
    ASSERT_EQ(rig.reply(":RT1#", 1), "1");
    auto status = decodeStatus(body(rig.reply(":GLS#", 24)));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->gpsState, gps_state::DataValid);
    EXPECT_EQ(status->systemState, system_state::Parked);
    EXPECT_EQ(status->trackingRateCode, 1);  // lunar rate
    EXPECT_EQ(status->timeSource, 3);        // GPS controller
    // Setting the clock over the line makes the line the time source.
    ASSERT_EQ(rig.reply(":SUT0730555200000#", 1), "1");
    // The time sent equals FixtureMillis and the test has not moved the clock, so the digit to
    // watch is the source, which goes from 3 to 1.
    status = decodeStatus(body(rig.reply(":GLS#", 24)));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->timeSource, 1);
}

// A sync sets the position at once, without a slew, so no clock time has to pass before the query.
// The reply holds a signed declination of 8 digits, a right ascension of 9, the pier side, one
// more digit and '#', 21 characters in all.
TEST(ReplyDecoding, PositionReadsBackASyncedTarget) {
    SimRig rig;
    // RA 9 h stands 26.9 degrees west of the meridian: the tube on the east side.
    ASSERT_EQ(rig.reply(":SRA048600000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    const std::string east = rig.reply(":GEP#", 21);
    EXPECT_EQ(east, "+1080000004860000000#");
    // 048600000 / 360000 = 135 degrees, and at 15 degrees to the hour that is 9 h. The declination
    // is 10800000 / 360000 = 30 degrees.
    auto position = decodePosition(body(east));
    ASSERT_TRUE(position);
    EXPECT_DOUBLE_EQ(position->decDegrees, 30.0);
    EXPECT_DOUBLE_EQ(position->raHours, 9.0);
    EXPECT_EQ(position->pierSide, 0);
    // RA 13 h stands east of the meridian: the tube looks east, beyond the pole.
    ASSERT_EQ(rig.reply(":SRA070200000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd-16200000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    const std::string west = rig.reply(":GEP#", 21);
    EXPECT_EQ(west, "-1620000007020000010#");
    // The digit after the right ascension has turned from 0 to 1. 070200000 / 360000 = 195
    // degrees, or 13 h, about 33 degrees east of the fixture's sidereal time of 161.85.
    position = decodePosition(body(west));
    ASSERT_TRUE(position);
    EXPECT_DOUBLE_EQ(position->decDegrees, -45.0);
    EXPECT_DOUBLE_EQ(position->raHours, 13.0);
    EXPECT_EQ(position->pierSide, 1);
}

// The two commands set azimuth and altitude separately, and the reply gives altitude first: 8
// digits, then 9 for azimuth. The decoder turns azimuth into hours: 64800000 / 360000 = 180
// degrees = 12 h.
TEST(ReplyDecoding, ParkPositionReadsBack) {
    SimRig rig;
    ASSERT_EQ(rig.reply(":SPA064800000#", 1), "1");
    ASSERT_EQ(rig.reply(":SPH10800000#", 1), "1");
    const std::string park = rig.reply(":GPC#", 18);
    EXPECT_EQ(park, "10800000064800000#");
    auto decoded = decodeParkPosition(body(park));
    ASSERT_TRUE(decoded);
    EXPECT_DOUBLE_EQ(decoded->altitudeDegrees, 30.0);
    EXPECT_DOUBLE_EQ(decoded->azimuthHours, 12.0);
    // 24 hours is the full circle: azimuth 0.
    ASSERT_EQ(rig.reply(":SPA129600000#", 1), "1");
    // The altitude of 30 degrees must survive, since just the azimuth was set again.
    const std::string north = rig.reply(":GPC#", 18);
    EXPECT_EQ(north, "10800000000000000#");
    decoded = decodeParkPosition(body(north));
    ASSERT_TRUE(decoded);
    EXPECT_DOUBLE_EQ(decoded->azimuthHours, 0.0);
}

// The reply packs four characters of offset, one daylight saving digit, 13 digits of milliseconds
// and '#'. Here -300, 1 and 0000000001000 run together.
TEST(ReplyDecoding, UtcOffsetDaylightSavingAndClockReadBack) {
    SimRig rig;
    ASSERT_EQ(rig.reply(":SG-300#", 1), "1");
    ASSERT_EQ(rig.reply(":SDS1#", 1), "1");
    ASSERT_EQ(rig.reply(":SUT0000000001000#", 1), "1");
    const std::string zone = rig.reply(":GUT#", 19);
    EXPECT_EQ(zone, "-30010000000001000#");
    auto decoded = decodeTimeZone(body(zone));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->utcOffset, "-300");
    EXPECT_TRUE(decoded->daylightSaving);
    // The mount's clock runs on.
    rig.advance(2.5);
    // 1000 ms as set plus 2.5 s on the hand-moved clock makes 3500. Offset and daylight digit stay
    // as they were.
    EXPECT_EQ(rig.reply(":GUT#", 19), "-30010000000003500#");
    // Short offsets are padded to four characters.
    ASSERT_EQ(rig.reply(":SG+60#", 1), "1");
    ASSERT_EQ(rig.reply(":SDS0#", 1), "1");
    const std::string padded = rig.reply(":GUT#", 19);
    // Five characters take in the daylight digit too: "+060" followed by 0, not an offset of 600.
    EXPECT_EQ(padded.substr(0, 5), "+0600");
    decoded = decodeTimeZone(body(padded));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->utcOffset, "+060");
    EXPECT_FALSE(decoded->daylightSaving);
}

// One mount, each setting over the last.
TEST(ReplyDecoding, LimitsAndMeridianReadBack) {
    SimRig rig;
    const struct {
        const char* command;
        const char* reply;
        int limit;
    } limits[] = {{":SAL-05#", "-05#", -5}, {":SAL+30#", "+30#", 30}};
    // The text of the reply is checked before its decoding, so a failure shows whether the mount
    // or the decoder is at fault.
    for (const auto& limit : limits) {
        ASSERT_EQ(rig.reply(limit.command, 1), "1");
        const std::string reply = rig.reply(":GAL#", 4);
        EXPECT_EQ(reply, limit.reply);
        EXPECT_EQ(decodeAltitudeLimit(body(reply)), limit.limit) << reply;
    }
    // The first digit is the treatment and the next two are degrees past the meridian: 114 is
    // treatment 1 at 14 degrees. The row of zeros must replace both earlier values.
    const struct {
        const char* command;
        const char* reply;
        int treatment;
        int degrees;
    } meridians[] = {{":SMT114#", "114#", 1, 14}, {":SMT000#", "000#", 0, 0}};
    for (const auto& meridian : meridians) {
        ASSERT_EQ(rig.reply(meridian.command, 1), "1");
        const std::string reply = rig.reply(":GMT#", 4);
        EXPECT_EQ(reply, meridian.reply);
        const auto decoded = decodeMeridianTreatment(body(reply));
        ASSERT_TRUE(decoded) << reply;
        EXPECT_EQ(decoded->treatment, meridian.treatment);
        EXPECT_EQ(decoded->degreesPastMeridian, meridian.degrees);
    }
}

// The model goes to its decoder whole, not through body(), which would report the missing '#' as a
// failure. The firmware reply is the 12 configured characters plus '#', hence 13.
TEST(ReplyDecoding, ModelAndFirmwareComeFromTheConfiguration) {
    SimOptions options = fixtureOptions();
    options.mount.modelCode = "0061";
    options.mount.mainboardFirmware = "ABCDEFGHIJKL";
    SimRig rig(options);
    // The model's reply has no closing '#'.
    const std::string model = rig.reply(":MountInfo#", 4);
    EXPECT_EQ(model, "0061");
    EXPECT_EQ(decodeModelCode(model), "0061");
    EXPECT_EQ(rig.reply(":FW1#", 13), "ABCDEFGHIJKL#");
}

}  // namespace
}  // namespace tolvane::sim::testing
