/*
 * Tests the controller's read-only queries against a scripted serial line and a clock moved by
 * hand. A test scripts replies, calls the controller, then compares the outputs, the cached state
 * and the recorded traffic. Whether a query reaches the line depends on elapsed time and earlier
 * commands, so the order of clock steps, calls and record clearing matters within a test. A failed
 * query hands back its error code and leaves the last decoded values in the state.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "tests/protocol/controller_on_scripted_line.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ScriptedReply;

// Longitude takes nine characters and latitude eight, in hundredths of an arcsecond: +07200000 is
// 20 degrees, and 12960000 is 36 degrees, less an offset of 90 gives -54. Positions 17, 18, 19 and
// 21 hold GPS state 2, system state 1, rate code 0 and time source 1.
constexpr char HealthyStatus[] = "+0720000012960000210511#";
// Nine characters of declination, nine of right ascension, then the pier side: 32400000 is 90
// degrees, and 064800000 is 180 degrees, which at 15 degrees an hour makes 12 h.
constexpr char PierEastAtPole[] = "+3240000006480000010#";

using StatusQueries = ControllerOnScriptedLine;

// In the second row positions 17 to 22 read 1, 6, 0, 9, 3, 9, so a field taken one place off gives
// a wrong number. The last two rows hold the ends of the latitude range: 64800000 less 90 degrees
// is 90, and a field of zeros is -90.
TEST_F(StatusQueries, StatusDecodesEveryFieldByPosition) {
    const struct {
        const char* reply;
        float longitude;
        float latitude;
        int gps;
        int system;
        int rate;
        int timeSource;
        bool parked;
    } cases[] = {
        // positions 20 and 22 carry digits that must be ignored
        {HealthyStatus, 20.0f, -54.0f, 2, 1, 0, 1, false},
        // latitude field 32400000 is the equator
        {"-0720000032400000160939#", -20.0f, 0.0f, 1, 6, 0, 3, true},
        {"+0000000064800000073420#", 0.0f, 90.0f, 0, 7, 3, 2, false},
        {"-6480000000000000054400#", -180.0f, -90.0f, 0, 5, 4, 0, false},
    };
    for (const auto& c : cases) {
        serial.answer(":GLS#", c.reply);
        serial.clearRecord();
        ASSERT_EQ(controller.getStatus(), result::Ok) << c.reply;
        EXPECT_EQ(serial.sequence(), exchangeOf(":GLS#", 24));
        EXPECT_FLOAT_EQ(controller.state().longitude, c.longitude) << c.reply;
        EXPECT_FLOAT_EQ(controller.state().latitude, c.latitude) << c.reply;
        EXPECT_EQ(controller.state().gpsState, c.gps) << c.reply;
        EXPECT_EQ(controller.state().systemState, c.system) << c.reply;
        EXPECT_EQ(controller.state().trackingRateCode, c.rate) << c.reply;
        EXPECT_EQ(controller.state().timeSource, c.timeSource) << c.reply;
        EXPECT_EQ(controller.state().parkedFlag, c.parked) << c.reply;
    }
}

// The system state digit is 6 in the first reply and 5 in the second. The flag is worked out anew
// from each status, so it also clears when no unpark command was sent.
TEST_F(StatusQueries, ParkedStateSetsAndAnyOtherStateClearsTheFlag) {
    serial.answerNext(":GLS#", "+0720000012960000260511#");
    serial.answerNext(":GLS#", "+0720000012960000250511#");
    ASSERT_EQ(controller.getStatus(), result::Ok);
    EXPECT_TRUE(controller.state().parkedFlag);
    ASSERT_EQ(controller.getStatus(), result::Ok);
    EXPECT_FALSE(controller.state().parkedFlag);
}

// A healthy reply fills the state first, so that a bad one decoded by mistake shows: the failing
// texts say longitude -20, latitude 0 and parked, against 20, -54 and not parked.
TEST_F(StatusQueries, FailedStatusQueryStoresNothing) {
    serial.answer(":GLS#", HealthyStatus);
    ASSERT_EQ(controller.getStatus(), result::Ok);
    // A scripted reply holds the bytes, a write error and a read error, in that order. The first
    // row stops after 21 of 24 characters; the last two carry complete text, yet the line's error
    // code must win and come back unchanged.
    const struct {
        ScriptedReply reply;
        int code;
    } failures[] = {
        {{"-07200000324000001603", 0, 0}, result::ReplyTooShort},
        {{"", 0, 0}, result::ReplyTooShort},
        {{"-0720000032400000160395#", 0, 4711}, 4711},
        {{"-0720000032400000160395#", 5150, 0}, 5150},
    };
    for (const auto& f : failures) {
        serial.answerNext(":GLS#", f.reply);
        EXPECT_EQ(controller.getStatus(), f.code);
        EXPECT_FLOAT_EQ(controller.state().longitude, 20.0f);
        EXPECT_FLOAT_EQ(controller.state().latitude, -54.0f);
        EXPECT_EQ(controller.state().gpsState, 2);
        EXPECT_EQ(controller.state().systemState, 1);
        EXPECT_EQ(controller.state().trackingRateCode, 0);
        EXPECT_EQ(controller.state().timeSource, 1);
        EXPECT_FALSE(controller.state().parkedFlag);
    }
}

// A status under a second old serves refreshStatus, unless a command that may
// change what it says went out since: a guide pulse's or jog's move does not.
TEST_F(StatusQueries, RefreshStatusServesAFreshStatusUntilACommandChangesTheMount) {
    serial.answer(":GLS#", "+0720000012960000210511#");
    serial.answer(":ST0#", "1");
    serial.answer(":GEP#", "+3240000006480000010#");
    serial.answer(":SR1#", "1");
    serial.answer(":SR7#", "1");
    serial.answer(":qD#", "1");
    serial.answer(":qR#", "1");
    // The rows form one timeline and cannot be reordered. After the first row's read, exactly 1.0
    // s is still served from the cache and one more millisecond asks the mount. The later rows add
    // no time, so only their commands can cause a read.
    const struct {
        const char* name;
        std::function<void()> before;
        bool reads;
    } cases[] = {
        {"never read", [] {}, true},
        {"just read", [] {}, false},
        {"a second later", [&] { counter.advanceSeconds(1.0); }, false},
        {"past a second", [&] { counter.advanceMs(1); }, true},
        {"after a query", [&] {
             double ra = 0.0, dec = 0.0;
             controller.getRaDec(ra, dec, true);
         }, false},
        {"after a guide pulse north", [&] {
             controller.startAxisJog(move_direction::North, 0);
             controller.stopAxisJog(jog::DecAxis);
         }, false},
        {"after a jog west", [&] {
             controller.startAxisJog(move_direction::West, 6);
             controller.stopAxisJog(jog::RaAxis);
         }, false},
        {"after a command", [&] { controller.stopTracking(); }, true},
    };
    for (const auto& c : cases) {
        c.before();
        serial.clearRecord();
        EXPECT_EQ(controller.refreshStatus(), result::Ok) << c.name;
        EXPECT_EQ(serial.sequence(), c.reads ? exchangeOf(":GLS#", 24) : Lines{}) << c.name;
    }
}

// GPS state 2 makes the site valid whatever the coordinates, NaN included. Otherwise latitude must
// lie within -90 to 90 and longitude within -180 to 180, ends included, and the two may not both
// be zero. The nextafter rows use the very next float beyond a limit, the smallest possible
// overshoot.
TEST_F(StatusQueries, SiteValidityFollowsTheCachedSiteAndGps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float latitude;
        float longitude;
        int gps;
        bool valid;
    } cases[] = {
        {-54.0f, 20.0f, 0, true},
        {0.0f, 0.0f, 1, false},   // the mount before any site was given
        {0.0f, 20.0f, 1, true},   // on the equator
        {-54.0f, 0.0f, 1, true},  // on the prime meridian
        {0.0f, 0.0f, 2, true},
        {90.0f, 20.0f, 0, true},
        {std::nextafter(90.0f, 100.0f), 20.0f, 0, false},
        {-90.0f, 20.0f, 0, true},
        {std::nextafter(-90.0f, -100.0f), 20.0f, 0, false},
        {45.0f, -180.0f, 0, true},
        {45.0f, 180.0f, 1, true},
        {45.0f, std::nextafter(-180.0f, -200.0f), 0, false},
        {nan, 20.0f, 0, false},
        {45.0f, nan, 1, false},
        {nan, nan, 2, true},
    };
    for (const auto& c : cases) {
        tolvane::testing::presetState(controller).latitude = c.latitude;
        tolvane::testing::presetState(controller).longitude = c.longitude;
        tolvane::testing::presetState(controller).gpsState = c.gps;
        // Starting from the opposite of the expected answer proves that the call wrote its output.
        bool valid = !c.valid;
        EXPECT_EQ(controller.isLocationValid(valid), result::Ok);
        EXPECT_EQ(valid, c.valid) << c.latitude << " " << c.longitude << " gps " << c.gps;
    }
    EXPECT_TRUE(serial.sequence().empty());
}

// The sign belongs to the declination alone: -16380000 is -45.5 degrees. A right ascension of
// 129599999 is one unit short of 24 h, and a unit is 0.01 / 54000 h, about 1.9e-7 h, which the
// 1e-9 tolerance can still tell apart.
TEST_F(StatusQueries, PositionDecodesDecRaAndPierSide) {
    const struct {
        const char* reply;
        double dec;
        double ra;
        int pierSide;
    } cases[] = {
        {PierEastAtPole, 90.0, 12.0, 1},
        {"-1620000000000000000#", -45.0, 0.0, 0},
        {"-1638000012959999900#", -45.5, 23.99999981481, 0},
    };
    for (const auto& c : cases) {
        serial.answer(":GEP#", c.reply);
        serial.clearRecord();
        double ra = -1.0;
        double dec = -1.0;
        ASSERT_EQ(controller.getRaDec(ra, dec, true), result::Ok) << c.reply;
        EXPECT_EQ(serial.sequence(), exchangeOf(":GEP#", 21));
        EXPECT_NEAR(dec, c.dec, 1e-9) << c.reply;
        EXPECT_NEAR(ra, c.ra, 1e-9) << c.reply;
        EXPECT_EQ(controller.state().pierSide, c.pierSide) << c.reply;
        EXPECT_EQ(controller.state().cachedRa, ra);
        EXPECT_EQ(controller.state().cachedDec, dec);
    }
}

// One wire unit near 24 h is below single precision's step there.
TEST_F(StatusQueries, TheCachedPositionIsTheFreshOneExactly) {
    serial.answer(":GEP#", "-0000000112959999900#");
    double ra = 0.0;
    double dec = 0.0;
    ASSERT_EQ(controller.getRaDec(ra, dec, true), result::Ok);
    const double freshRa = ra;
    const double freshDec = dec;
    // The steps are written out because the comparison is exact: grouping the factors differently
    // could change the last bit of the double.
    EXPECT_EQ(freshRa, 129599999.0 * 0.01 * 24.0 / 360.0 / 60.0 / 60.0);
    ASSERT_EQ(controller.getRaDec(ra, dec, false), result::Ok);
    EXPECT_EQ(ra, freshRa);
    EXPECT_EQ(dec, freshDec);
    EXPECT_EQ(serial.writes().size(), 1u);
}

// A cache that never held a reply would hand the host 0/0 as if the mount said so.
TEST_F(StatusQueries, UnforcedPositionBeforeAnyReplyAsksTheMount) {
    // The clock has not moved since construction, so age alone would not call for a query; the
    // missing first reply does.
    serial.answer(":GEP#", PierEastAtPole);
    double ra = -1.0;
    double dec = -1.0;
    ASSERT_EQ(controller.getRaDec(ra, dec, false), result::Ok);
    EXPECT_EQ(serial.writes(), (std::vector<std::string>{":GEP#"}));
    EXPECT_EQ(dec, 90.0);
}

// A failed exchange does not count as a first reply, so the second call goes to the mount as well,
// and the caller's value stays at -1.
TEST_F(StatusQueries, FailedFirstPositionQueryIsNotAnsweredFromTheEmptyCache) {
    serial.silence(":GEP#");
    double ra = -1.0;
    double dec = -1.0;
    EXPECT_EQ(controller.getRaDec(ra, dec, false), result::ReplyTooShort);
    EXPECT_EQ(controller.getRaDec(ra, dec, false), result::ReplyTooShort);
    EXPECT_EQ(ra, -1.0);
    EXPECT_EQ(serial.writes().size(), 2u);
}

// A forced query opens each row and restarts the window, so a row's time counts from its own
// query. At 0.099999 s the cache answers, at 0.1 s the mount is asked, and force asks even at 0 s.
TEST_F(StatusQueries, PositionCacheLastsStrictlyLessThanATenthOfASecond) {
    serial.answer(":GEP#", PierEastAtPole);
    const struct {
        double secondsAfterLastQuery;
        bool force;
        bool queries;
    } cases[] = {
        {0.0, false, false}, {0.05, false, false}, {0.099999, false, false},
        {0.1, false, true},  {2.0, false, true},   {0.0, true, true},
    };
    for (const auto& c : cases) {
        double ra = 0.0;
        double dec = 0.0;
        ASSERT_EQ(controller.getRaDec(ra, dec, true), result::Ok);
        serial.clearRecord();
        counter.advanceSeconds(c.secondsAfterLastQuery);
        // Without this reset the values of the forced query would hide a cached answer that wrote
        // nothing.
        ra = -1.0;
        dec = -1.0;
        ASSERT_EQ(controller.getRaDec(ra, dec, c.force), result::Ok);
        EXPECT_EQ(serial.writes().size(), c.queries ? 1u : 0u)
            << c.secondsAfterLastQuery << " s, force " << c.force;
        EXPECT_FLOAT_EQ(static_cast<float>(ra), 12.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(dec), 90.0f);
    }
}

TEST_F(StatusQueries, TwoUnforcedQueriesFiftyMillisecondsApartSendOneQuery) {
    serial.answer(":GEP#", PierEastAtPole);
    counter.advanceSeconds(1.0);
    double ra = 0.0;
    double dec = 0.0;
    ASSERT_EQ(controller.getRaDec(ra, dec, false), result::Ok);
    counter.advanceMs(50);
    ASSERT_EQ(controller.getRaDec(ra, dec, false), result::Ok);
    EXPECT_EQ(serial.writes(), (Lines{":GEP#"}));
}

// The failing texts would decode to -45.5 degrees and pier side 0, so anything stored before the
// error check would show against the cached 90 degrees and pier side 1.
TEST_F(StatusQueries, FailedPositionQueryLeavesCacheAndOutputsAlone) {
    serial.answer(":GEP#", PierEastAtPole);
    double ra = 0.0;
    double dec = 0.0;
    ASSERT_EQ(controller.getRaDec(ra, dec, true), result::Ok);
    const ScriptedReply failures[] = {
        {"-163800001295999990#", 0, 0},  // 20 of 21 characters
        {"-1638000012959999900#", 0, 4711},
        {"-1638000012959999900#", 5150, 0},
    };
    const int codes[] = {result::ReplyTooShort, 4711, 5150};
    for (int i = 0; i < 3; ++i) {
        serial.answerNext(":GEP#", failures[i]);
        ra = -1.0;
        dec = -1.0;
        EXPECT_EQ(controller.getRaDec(ra, dec, true), codes[i]);
        EXPECT_EQ(ra, -1.0);
        EXPECT_EQ(dec, -1.0);
        EXPECT_FLOAT_EQ(controller.state().cachedRa, 12.0f);
        EXPECT_FLOAT_EQ(controller.state().cachedDec, 90.0f);
        EXPECT_EQ(controller.state().pierSide, 1);
    }
}

// Since the watch restarts before the exchange, time spent on the line counts towards the 0.1 s
// window. The two failures below cost different times and so lead to opposite behaviour of the
// next call.
TEST_F(StatusQueries, PositionWatchRestartsBeforeTheExchange) {
    serial.answer(":GEP#", PierEastAtPole);
    double ra = 0.0;
    double dec = 0.0;
    ASSERT_EQ(controller.getRaDec(ra, dec, true), result::Ok);

    // A failed query that costs no time still starts a new 0.1 s window.
    counter.advanceSeconds(0.5);
    serial.answerNext(":GEP#", ScriptedReply{"", 4711, 0});
    EXPECT_EQ(controller.getRaDec(ra, dec, false), 4711);
    serial.clearRecord();
    // The failure restarted the window but did not empty the cache, so this call succeeds with the
    // older position.
    counter.advanceMs(50);
    ASSERT_EQ(controller.getRaDec(ra, dec, false), result::Ok);
    EXPECT_TRUE(serial.sequence().empty());
    EXPECT_FLOAT_EQ(static_cast<float>(ra), 12.0f);

    // A time-out spends the read's 1000 ms after the restart, so the next call asks again.
    counter.advanceSeconds(0.5);
    serial.silence(":GEP#");
    EXPECT_EQ(controller.getRaDec(ra, dec, false), result::ReplyTooShort);
    serial.answer(":GEP#", PierEastAtPole);
    serial.clearRecord();
    ASSERT_EQ(controller.getRaDec(ra, dec, false), result::Ok);
    EXPECT_EQ(serial.writes(), (Lines{":GEP#"}));
}

// The first digit of a meridian reply is the treatment and the next two are the degrees: 114#
// splits into 1 and 14. An altitude limit is a three-character number whose first place may be a
// sign or a digit, so -05# is -5 and 085# is 85.
TEST_F(StatusQueries, MeridianTreatmentAndAltitudeLimitDecode) {
    const struct {
        const char* reply;
        int treatment;
        int degrees;
    } meridian[] = {{"114#", 1, 14}, {"005#", 0, 5}};
    for (const auto& c : meridian) {
        serial.answer(":GMT#", c.reply);
        serial.clearRecord();
        int treatment = -1;
        int degrees = -1;
        ASSERT_EQ(controller.getMeridianTreatment(treatment, degrees), result::Ok);
        EXPECT_EQ(treatment, c.treatment) << c.reply;
        EXPECT_EQ(degrees, c.degrees) << c.reply;
        EXPECT_EQ(serial.sequence(), exchangeOf(":GMT#", 4));
    }
    const struct {
        const char* reply;
        int limit;
    } altitude[] = {{"+30#", 30}, {"-05#", -5}, {"085#", 85}};
    for (const auto& c : altitude) {
        serial.answer(":GAL#", c.reply);
        serial.clearRecord();
        int limit = -99;
        ASSERT_EQ(controller.getAltitudeLimit(limit), result::Ok);
        EXPECT_EQ(limit, c.limit) << c.reply;
        EXPECT_EQ(serial.sequence(), exchangeOf(":GAL#", 4));
    }
}

// One query fails by length, two characters of four, the other by a read error behind a complete
// reply. The leading 1 that did arrive may not be handed out as a treatment.
TEST_F(StatusQueries, FailedMeridianOrAltitudeQueryWritesNoOutput) {
    serial.answer(":GMT#", "11");
    serial.answer(":GAL#", ScriptedReply{"+30#", 0, 5150});
    int treatment = -1;
    int degrees = -1;
    int limit = -99;
    EXPECT_EQ(controller.getMeridianTreatment(treatment, degrees), result::ReplyTooShort);
    EXPECT_EQ(controller.getAltitudeLimit(limit), 5150);
    EXPECT_EQ(treatment, -1);
    EXPECT_EQ(degrees, -1);
    EXPECT_EQ(limit, -99);
    EXPECT_EQ(controller.state().meridianDegrees, 0);
}

// The times are steps added to the clock, and a refresh restarts the count: after the third row,
// 1.5 s is served from the cache and 1.5 + 0.6 = 2.1 s asks again.
TEST_F(StatusQueries, ParkedQueryRefreshesOnlyAfterMoreThanTwoSeconds) {
    serial.answer(":GLS#", "+0720000012960000260511#");
    const struct {
        double secondsLater;
        bool refreshes;
    } cases[] = {
        {0.0, false},      // just constructed: the start value, no traffic
        {2.0, false},      // exactly 2 s is not more than 2 s
        {0.000001, true},  // now past 2 s
        {1.5, false},     {0.6, true},
    };
    bool refreshedYet = false;
    for (const auto& c : cases) {
        serial.clearRecord();
        counter.advanceSeconds(c.secondsLater);
        if (c.refreshes) refreshedYet = true;
        bool parked = !refreshedYet;
        ASSERT_EQ(controller.isParked(parked), result::Ok);
        EXPECT_EQ(serial.sequence(), c.refreshes ? exchangeOf(":GLS#", 24) : Lines{})
            << "after " << c.secondsLater << " s";
        EXPECT_EQ(parked, refreshedYet) << "after " << c.secondsLater << " s";
    }
}

// The failing call returns its error with the output false, although the cached flag stays true.
// It has also restarted the watch, so a call 1.9 s later succeeds without traffic and hands out
// the cached flag.
TEST_F(StatusQueries, FailedParkedRefreshIsNotRetriedForTwoSeconds) {
    serial.answer(":GLS#", "+0720000012960000260511#");
    counter.advanceSeconds(2.1);
    bool parked = false;
    ASSERT_EQ(controller.isParked(parked), result::Ok);
    ASSERT_TRUE(parked);

    counter.advanceSeconds(2.1);
    serial.answerNext(":GLS#", ScriptedReply{"", 4711, 0});
    parked = true;
    EXPECT_EQ(controller.isParked(parked), 4711);
    EXPECT_FALSE(parked);
    EXPECT_TRUE(controller.state().parkedFlag);

    serial.clearRecord();
    counter.advanceSeconds(1.9);
    ASSERT_EQ(controller.isParked(parked), result::Ok);
    EXPECT_TRUE(parked) << "the last decoded flag";
    EXPECT_TRUE(serial.sequence().empty());
}

// If the watch restarted after the refresh instead, the second call would count only 1.5 s and
// send nothing.
TEST_F(StatusQueries, ParkWatchRestartsBeforeTheRefresh) {
    counter.advanceSeconds(2.1);
    serial.silence(":GLS#");
    bool parked = true;
    EXPECT_EQ(controller.isParked(parked), result::ReplyTooShort);  // costs 1 s
    serial.answer(":GLS#", "+0720000012960000260511#");
    serial.clearRecord();
    counter.advanceSeconds(1.5);  // 2.5 s since the restart, 1.5 s since the time-out
    ASSERT_EQ(controller.isParked(parked), result::Ok);
    EXPECT_EQ(serial.writes(), (Lines{":GLS#"}));
    EXPECT_TRUE(parked);
}

}  // namespace
}  // namespace tolvane
