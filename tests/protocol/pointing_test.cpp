/*
 * Runs the controller's target, slew, sync and abort calls against a scripted serial line and
 * checks the exact commands sent, the result code and the cached state. A target goes out as right
 * ascension, then declination; a slew puts a status refresh before it and a start command after
 * it, a sync only its own command after it. Script an answer first, clear the record, call the
 * controller, then compare, because the record grows with each call. One-shot answers fail a
 * single exchange, while standing answers keep the rest of the sequence going.
 */
#include <cmath>
#include <limits>

#include "tests/protocol/controller_on_scripted_line.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ScriptedReply;

// 24 characters with the '#': longitude +07200000 / 360000 = 20 degrees, latitude 12960000 /
// 360000 - 90 = -54, then GPS state 2 and system state 1.
constexpr char HealthyStatus[] = "+0720000012960000210511#";
// Latitude field 32400000 (0 degrees), GPS without data.
constexpr char SiteNeverSet[] = "+0000000032400000110010#";
// Latitude and longitude 0, GPS data valid.
constexpr char GpsOnlySite[] = "+0000000032400000210010#";

// Standing answers for one target, 12 h and -45.5 degrees; a test with other coordinates must
// script its own commands.
class Pointing : public ControllerOnScriptedLine {
protected:
    Pointing() {
        serial.answer(":GLS#", HealthyStatus);
        serial.answer(":SRA064800000#", "1");
        serial.answer(":Sd-16380000#", "1");
        serial.answer(":MS1#", "1");
        serial.answer(":CM#", "1");
        serial.answer(":Q#", "1");
        serial.answer(":ST0#", "1");
    }
};

// 12 h * 5400000 = 64800000 and -45.5 degrees * 360000 = -16380000, both in hundredths of an
// arcsecond.
const Lines TargetExchanges = exchangesOf({{":SRA064800000#", 1}, {":Sd-16380000#", 1}});

// The nearest wire unit, whichever side of it the double falls.
TEST_F(Pointing, TargetTravelsAsTheNearestHundredthOfAnArcsecond) {
    // Rounding happens on the wire units: 12.345678 h is 66666661.2 and goes out as 66666661,
    // while 23.99999999999 h rounds up to 129600000 and must wrap to zero. A declination that
    // rounds to zero takes the plus sign, as -0.0000001 degrees shows.
    const struct {
        double ra;
        double dec;
        const char* raCommand;
        const char* decCommand;
    } cases[] = {
        {12.0, -45.5, ":SRA064800000#", ":Sd-16380000#"},
        {12.345678, 33.3, ":SRA066666661#", ":Sd+11988000#"},
        {8.1, -48.1, ":SRA043740000#", ":Sd-17316000#"},
        {0.0, 0.0, ":SRA000000000#", ":Sd+00000000#"},
        {0.0, -0.0000001, ":SRA000000000#", ":Sd+00000000#"},
        {23.9999999, 90.0, ":SRA129599999#", ":Sd+32400000#"},
        {23.99999999999, 1e-7, ":SRA000000000#", ":Sd+00000000#"},  // the full circle is 0 h
        {6.0, -90.0, ":SRA032400000#", ":Sd-32400000#"},
    };
    for (const auto& c : cases) {
        serial.answer(c.raCommand, "1");
        serial.answer(c.decCommand, "1");
        serial.clearRecord();
        EXPECT_EQ(controller.setTarget(c.ra, c.dec), result::Ok) << c.ra << " " << c.dec;
        EXPECT_EQ(serial.sequence(), exchangesOf({{c.raCommand, 1}, {c.decCommand, 1}}))
            << c.ra << " " << c.dec;
    }
}

TEST_F(Pointing, TargetOutsideTheSkyIsRefusedWithoutTraffic) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The range is checked on the double, before rounding: -90.0000001 degrees and -1e-9 h would
    // both round to a valid wire value and are still refused. 24.0 h is outside too, although a
    // value just below it wraps to 0 h.
    const struct {
        double ra;
        double dec;
    } cases[] = {
        {-0.5, 0.0}, {25.0, 0.0}, {24.0, 0.0},  {-1e-9, 0.0}, {nan, 0.0},
        {inf, 0.0},  {-inf, 0.0}, {1e300, 0.0}, {12.0, 95.0}, {12.0, -90.0000001},
        {12.0, nan}, {12.0, inf}, {12.0, -inf}, {nan, nan},
    };
    struct Operation {
        const char* name;
        int (MountController::*run)(double, double);
    };
    const Operation operations[] = {{"setTarget", &MountController::setTarget},
                                    {"startSlew", &MountController::startSlew},
                                    {"syncTo", &MountController::syncTo}};
    // Connected, because an unconnected sync is refused for that reason alone and would hide the
    // range check.
    tolvane::testing::presetState(controller).connected = true;
    tolvane::testing::presetState(controller).systemState = 1;
    tolvane::testing::presetState(controller).latitude = -54.0f;
    counter.advanceSeconds(5.0);
    for (const Operation& operation : operations) {
        for (const auto& c : cases) {
            EXPECT_EQ((controller.*operation.run)(c.ra, c.dec), result::Refused)
                << operation.name << " " << c.ra << " " << c.dec;
        }
    }
    EXPECT_TRUE(serial.sequence().empty());
    EXPECT_EQ(controller.state().systemState, 1);
    EXPECT_FLOAT_EQ(controller.state().latitude, -54.0f);
    EXPECT_FLOAT_EQ(controller.state().slewWatch.elapsedSeconds(), 5.0f)
        << "slew watch not restarted";
}

TEST_F(Pointing, FailedRaStopsBeforeTheDecAndDecFailureIsReported) {
    // Reply fields are the text, a write error and a read error; a port error comes back as its
    // own number.
    serial.answerNext(":SRA064800000#", ScriptedReply{"", 4711, 0});
    EXPECT_EQ(controller.setTarget(12.0, -45.5), 4711);
    EXPECT_EQ(serial.writes(), (Lines{":SRA064800000#"}));

    serial.clearRecord();
    serial.answerNext(":SRA064800000#", "");
    EXPECT_EQ(controller.setTarget(12.0, -45.5), result::ReplyTooShort);
    EXPECT_EQ(serial.writes(), (Lines{":SRA064800000#"}));

    serial.clearRecord();
    serial.answerNext(":Sd-16380000#", ScriptedReply{"1", 0, 5150});
    EXPECT_EQ(controller.setTarget(12.0, -45.5), 5150);
    EXPECT_EQ(serial.sequence(), TargetExchanges);
}

TEST_F(Pointing, AcceptedSlewMarksTheMountSlewingAndRestartsTheSlewWatch) {
    counter.advanceSeconds(5.0);
    ASSERT_EQ(controller.startSlew(12.0, -45.5), result::Ok);
    EXPECT_EQ(serial.sequence(),
              exchangeOf(":GLS#", 24) + TargetExchanges + exchangeOf(":MS1#", 1));
    // The status just read said 1, so the 2 is set by the controller itself once :MS1# is
    // accepted.
    EXPECT_EQ(controller.state().systemState, 2);
    EXPECT_EQ(controller.state().slewWatch.elapsedSeconds(), 0.0f);
}

TEST_F(Pointing, OnlyAOneAcceptsTheSlewAndAZeroRejectsIt) {
    const struct {
        const char* reply;
        int code;
    } cases[] = {{"1", result::Ok},
                 {"5", result::Refused},
                 {"0", result::SlewRejected},
                 {"x", result::Refused}};
    for (const auto& c : cases) {
        serial.answer(":MS1#", c.reply);
        counter.advanceSeconds(5.0);
        EXPECT_EQ(controller.startSlew(12.0, -45.5), c.code) << c.reply;
        const bool accepted = c.code == result::Ok;
        // Each slew begins with a status refresh that puts the state back to 1, so a 2 from the
        // accepted case does not carry over.
        EXPECT_EQ(controller.state().systemState, accepted ? 2 : 1) << c.reply;
        EXPECT_EQ(controller.state().slewWatch.elapsedSeconds() == 0.0f, accepted) << c.reply;
    }
}

TEST_F(Pointing, SlewNeedsAValidSiteOrGpsData) {
    // Both sites read 0, 0; the GPS digit alone differs, 1 against 2, and only the 2 lets the slew
    // go on past the refresh.
    const struct {
        const char* status;
        int code;
        Lines sent;
    } cases[] = {
        {SiteNeverSet, result::LocationNotSet, {":GLS#"}},
        {GpsOnlySite, result::Ok, {":GLS#", ":SRA064800000#", ":Sd-16380000#", ":MS1#"}},
    };
    for (const auto& c : cases) {
        serial.answer(":GLS#", c.status);
        serial.clearRecord();
        EXPECT_EQ(controller.startSlew(12.0, -45.5), c.code) << c.status;
        EXPECT_EQ(serial.writes(), c.sent) << c.status;
    }
}

TEST_F(Pointing, FailedStatusRefreshLeavesTheCachedSiteToDecide) {
    // The refresh failure is not the result: the slew goes on to the site check, which here finds
    // latitude and longitude 0.
    serial.silence(":GLS#");
    EXPECT_EQ(controller.startSlew(12.0, -45.5), result::LocationNotSet) << "start values: no site";
    EXPECT_EQ(serial.writes(), (Lines{":GLS#"}));

    tolvane::testing::presetState(controller).latitude = -54.0f;
    tolvane::testing::presetState(controller).longitude = 20.0f;
    serial.clearRecord();
    EXPECT_EQ(controller.startSlew(12.0, -45.5), result::Ok);
    EXPECT_EQ(serial.writes(), (Lines{":GLS#", ":SRA064800000#", ":Sd-16380000#", ":MS1#"}));
}

TEST_F(Pointing, SlewExchangeFailuresStopTheSlewAndLeaveTheState) {
    const struct {
        const char* command;
        ScriptedReply reply;
        int code;
        Lines sent;
    } cases[] = {
        {":SRA064800000#", {"", 0, 0}, result::ReplyTooShort, {":GLS#", ":SRA064800000#"}},
        {":Sd-16380000#", {"", 4711, 0}, 4711, {":GLS#", ":SRA064800000#", ":Sd-16380000#"}},
        {":MS1#",
         {"", 0, 0},
         result::ReplyTooShort,
         {":GLS#", ":SRA064800000#", ":Sd-16380000#", ":MS1#"}},
    };
    for (const auto& c : cases) {
        serial.answerNext(c.command, c.reply);
        serial.clearRecord();
        counter.advanceSeconds(5.0);
        EXPECT_EQ(controller.startSlew(12.0, -45.5), c.code) << c.command;
        EXPECT_EQ(serial.writes(), c.sent) << c.command;
        EXPECT_EQ(controller.state().systemState, 1) << c.command;
        // At least, not exactly: nothing restarts the watch between cases, and time-outs move the
        // clock as well.
        EXPECT_GE(controller.state().slewWatch.elapsedSeconds(), 5.0f) << c.command;
    }
}

TEST_F(Pointing, SyncSendsTheTargetThenSyncAndNothingElse) {
    tolvane::testing::presetState(controller).connected = true;
    // State 4 and latitude 0 both differ from what :GLS# would bring, 1 and -54, so a refresh
    // would show.
    tolvane::testing::presetState(controller).systemState = 4;
    ASSERT_EQ(controller.syncTo(12.0, -45.5), result::Ok);
    EXPECT_EQ(serial.sequence(), TargetExchanges + exchangeOf(":CM#", 1));
    EXPECT_EQ(controller.state().systemState, 4);
    EXPECT_FLOAT_EQ(controller.state().latitude, 0.0f) << "no status refresh";
}

TEST_F(Pointing, SyncFailuresAndTheUnconnectedPort) {
    // The line is open, but sync goes by the controller's connected flag, which starts false; a
    // slew does not need it.
    EXPECT_EQ(controller.syncTo(12.0, -45.5), result::Refused);
    EXPECT_TRUE(serial.sequence().empty());

    tolvane::testing::presetState(controller).connected = true;
    serial.answerNext(":Sd-16380000#", "");
    EXPECT_EQ(controller.syncTo(12.0, -45.5), result::ReplyTooShort);
    EXPECT_EQ(serial.writes(), (Lines{":SRA064800000#", ":Sd-16380000#"}));

    serial.clearRecord();
    serial.answerNext(":CM#", ScriptedReply{"1", 0, 5150});
    EXPECT_EQ(controller.syncTo(12.0, -45.5), 5150);
    EXPECT_EQ(serial.writes(), (Lines{":SRA064800000#", ":Sd-16380000#", ":CM#"}));
}

TEST_F(Pointing, AbortStopsMotionThenTracking) {
    tolvane::testing::presetState(controller).systemState = 2;
    ASSERT_EQ(controller.abortSlew(), result::Ok);
    EXPECT_EQ(serial.sequence(), exchangesOf({{":Q#", 1}, {":ST0#", 1}}));
    EXPECT_EQ(controller.state().systemState, 2) << "until the next status refresh";

    // Every step is tried; the first failure is the result.
    const struct {
        const char* name;
        ScriptedReply stop;
        ScriptedReply trackingOff;
        int code;
    } cases[] = {
        {"stop unanswered", {""}, {"1"}, result::ReplyTooShort},
        {"stop write error", {"", 4711}, {"1"}, 4711},
        {"stop refused", {"0"}, {"1"}, result::Refused},
        {"tracking off unanswered", {"1"}, {""}, result::ReplyTooShort},
        {"tracking off refused", {"1"}, {"0"}, result::Refused},
        {"both fail", {"0"}, {""}, result::Refused},
    };
    // In the last case the refused stop hides the missing tracking reply: the result is Refused,
    // not ReplyTooShort.
    for (const auto& c : cases) {
        serial.answer(":Q#", c.stop);
        serial.answer(":ST0#", c.trackingOff);
        serial.clearRecord();
        EXPECT_EQ(controller.abortSlew(), c.code) << c.name;
        // A stop that fails must not keep the tracking command back, unlike a target, where a
        // failed first half ends the sequence.
        EXPECT_EQ(serial.writes(), (std::vector<std::string>{":Q#", ":ST0#"})) << c.name;
    }
}

}  // namespace
}  // namespace tolvane
