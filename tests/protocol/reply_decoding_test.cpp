// The decoders, fed with nothing but the reply's characters (its '#' removed).
#include <gtest/gtest.h>

#include <string>

#include "protocol/reply_decoding.h"

namespace tolvane {
namespace {

TEST(ReplyDecoders, StatusFieldsWithinTheirFormatsAndRanges) {
    const auto status = decodeStatus("+0720000012960000210511");
    ASSERT_TRUE(status);
    EXPECT_DOUBLE_EQ(status->longitudeDegrees, 20.0);
    EXPECT_DOUBLE_EQ(status->latitudeDegrees, -54.0);
    EXPECT_EQ(status->gpsState, 2);
    EXPECT_EQ(status->systemState, 1);
    EXPECT_EQ(status->trackingRateCode, 0);
    EXPECT_EQ(status->timeSource, 1);

    const auto edges = decodeStatus("-6480000064800000034x0x");
    ASSERT_TRUE(edges) << "positions 20 and 22 are not read";
    EXPECT_DOUBLE_EQ(edges->longitudeDegrees, -180.0);
    EXPECT_DOUBLE_EQ(edges->latitudeDegrees, 90.0);
    EXPECT_EQ(edges->systemState, 3);
    EXPECT_EQ(edges->trackingRateCode, 4);

    for (const char* garbled : {
             "ABCDEFGHIJKLMNOPQRSTUVW",  // garbage of the right length
             "07200000+12960000210511",  // the sign out of place
             " 0720000012960000210511",  // no sign
             "+0720000012960000x10511",  // GPS state not a digit
             "+07200000129600002x0511",  // system state
             "+072000001296000021x511",  // tracking rate
             "+07200000129600002105x1",  // time source
             "+6480000112960000210511",  // longitude past 180 degrees
             "+0720000064800001210511",  // latitude past 90 degrees
             "+072000001296000-210511",  // a sign inside the latitude
             "+072000001296000021051",   // one character short
             "",
         })
        EXPECT_FALSE(decodeStatus(garbled)) << '"' << garbled << '"';
}

TEST(ReplyDecoders, PositionWithinTheSky) {
    const auto position = decodePosition("+3240000006480000000");
    ASSERT_TRUE(position);
    EXPECT_DOUBLE_EQ(position->decDegrees, 90.0);
    EXPECT_DOUBLE_EQ(position->raHours, 12.0);
    EXPECT_EQ(position->pierSide, 0);
    const auto west = decodePosition("-162000001295999991x");
    ASSERT_TRUE(west);
    EXPECT_DOUBLE_EQ(west->decDegrees, -45.0);
    EXPECT_EQ(west->pierSide, 1);

    for (const char* garbled : {
             "ABCDEFGHIJKLMNOPQRS0",  // read as RA 0 h, Dec 0 degrees by atoi
             "+9999999999999999900",  // RA 185 h, Dec 277 degrees
             "+00000000-1234567800",  // RA -2.29 h
             "+3240000106480000000",  // Dec past the pole
             "+0000000012960000100",  // RA past 24 h
             "+00000000064800000x0",  // pier side not a digit
             " 0000000006480000000",  // Dec without its sign
             "+000000000648000000",   // one character short
         })
        EXPECT_FALSE(decodePosition(garbled)) << '"' << garbled << '"';
}

TEST(ReplyDecoders, TheSmallRepliesNeedDigitsWhereTheirNumbersAre) {
    const auto meridian = decodeMeridianTreatment("114");
    ASSERT_TRUE(meridian);
    EXPECT_EQ(meridian->treatment, 1);
    EXPECT_EQ(meridian->degreesPastMeridian, 14);
    for (const char* garbled : {"x14", "1 4", "1-4", "11", "1140"})
        EXPECT_FALSE(decodeMeridianTreatment(garbled)) << garbled;

    EXPECT_EQ(decodeAltitudeLimit("+30"), 30);
    EXPECT_EQ(decodeAltitudeLimit("-05"), -5);
    EXPECT_EQ(decodeAltitudeLimit("030"), 30);
    for (const char* garbled : {"+3x", "3+0", "+95", "++5", "+5"})
        EXPECT_FALSE(decodeAltitudeLimit(garbled)) << garbled;

    const auto park = decodeParkPosition("10800000064800000");
    ASSERT_TRUE(park);
    EXPECT_DOUBLE_EQ(park->altitudeDegrees, 30.0);
    EXPECT_DOUBLE_EQ(park->azimuthHours, 12.0);
    for (const char* garbled : {"1080000006480000A", "32400001064800000", "10800000129600001",
                                "-0800000064800000", "1080000006480000"})
        EXPECT_FALSE(decodeParkPosition(garbled)) << garbled;

    const auto zone = decodeTimeZone("+4801xxxxxxxxxxxxx");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->utcOffset, "+480");
    EXPECT_TRUE(zone->daylightSaving);
    const auto west = decodeTimeZone("-3000xxxxxxxxxxxxx");
    ASSERT_TRUE(west);
    EXPECT_EQ(west->utcOffset, "-300");
    EXPECT_FALSE(west->daylightSaving);
    // What the mount holds is read as it is, beyond the range an offset is sent in.
    for (const char* held : {"+840", "+781", "-721", "-999", "+000"}) {
        const auto zone = decodeTimeZone(std::string(held) + "0xxxxxxxxxxxxx");
        ASSERT_TRUE(zone) << held;
        EXPECT_EQ(zone->utcOffset, held);
    }
    for (const char* garbled : {"48001xxxxxxxxxxxxx", "+48x1xxxxxxxxxxxxx", "+480xxxxxxxxxxxxxx",
                                "*4801xxxxxxxxxxxxx", "+4801"})
        EXPECT_FALSE(decodeTimeZone(garbled)) << garbled;

    for (const char* code : {"0120", "1234", "AB12", " 120", "a~!?"})
        EXPECT_EQ(decodeModelCode(code), std::string(code));
    for (const char* garbled : {"012#", "012", "01200", "01\t2", "\x80" "123"})
        EXPECT_FALSE(decodeModelCode(garbled)) << garbled;
}

}  // namespace
}  // namespace tolvane
