/*
 * Checks the calls that set up the mount, from time zone, date and site to park position, limits
 * and flats. A table row typically scripts its answers, clears the record, calls the controller
 * and compares result and traffic. Values are checked before anything is sent; an operation of
 * several commands then stops at the first failed one, except that a site's status refresh follows
 * even a failed longitude. Two parts of the cached state are watched: the site, filled by that
 * refresh, and the meridian degrees, changed by a successful set or read.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/protocol/controller_on_scripted_line.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ScriptedReply;

using Operation = std::function<int(MountController&)>;

// One table row: a call on the controller and the commands it must send, in order. The call is
// stored as a function, so a test can run the same row again after changing the scripted answers.
struct WireCase {
    const char* name;
    Operation operation;
    std::vector<std::string> commands;  // each reads one reply character
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

using SetupCommands = ControllerOnScriptedLine;

TEST_F(SetupCommands, SendsTheExactCommandTexts) {
    // Numbers are zero padded to their field, except the UTC offset, which goes out as typed. The
    // date counts milliseconds from J2000: 2460000.5 - 2451545 = 8455.5 days, times 86400000 =
    // 730555200000, sent in 13 digits. Park azimuth is hours * 5400000 and altitude degrees *
    // 360000, so 12 h and 30 degrees give 064800000 and 10800000. An azimuth of 24 h stays
    // 129600000 instead of wrapping to zero. The meridian command joins one treatment digit and
    // two degree digits, 1 and 5 giving 105.
    const WireCase cases[] = {
        {"daylight saving on",
         [](MountController& c) { return c.setDaylightSaving(true); },
         {":SDS1#"}},
        {"daylight saving off",
         [](MountController& c) { return c.setDaylightSaving(false); },
         {":SDS0#"}},
        {"utc offset east",
         [](MountController& c) { return c.setUtcOffset("+480"); },
         {":SG+480#"}},
        {"utc offset west",
         [](MountController& c) { return c.setUtcOffset("-300"); },
         {":SG-300#"}},
        {"utc offset one digit",
         [](MountController& c) { return c.setUtcOffset("+0"); },
         {":SG+0#"}},
        {"utc offset far west",
         [](MountController& c) { return c.setUtcOffset("-720"); },
         {":SG-720#"}},
        {"utc offset far east",
         [](MountController& c) { return c.setUtcOffset("+780"); },
         {":SG+780#"}},
        {"date at J2000",
         [](MountController& c) { return c.setDateTime(2451545.0); },
         {":SUT0000000000000#"}},
        {"date 2460000.5",
         [](MountController& c) { return c.setDateTime(2460000.5); },
         {":SUT0730555200000#"}},
        {"date with 13 digits",
         [](MountController& c) { return c.setDateTime(2451545.0 + 115740.0); },
         {":SUT9999936000000#"}},
        {"park 12 h, 30 deg",
         [](MountController& c) { return c.setParkPosition(12.0, 30.0); },
         {":SPA064800000#", ":SPH10800000#"}},
        {"park 24 h, 0 deg",
         [](MountController& c) { return c.setParkPosition(24.0, 0.0); },
         {":SPA129600000#", ":SPH00000000#"}},
        {"park 0 h, 90 deg",
         [](MountController& c) { return c.setParkPosition(0.0, 90.0); },
         {":SPA000000000#", ":SPH32400000#"}},
        {"zero position", [](MountController& c) { return c.gotoZeroPosition(); }, {":MH#"}},
        {"mechanical zero", [](MountController& c) { return c.searchMechanicalZero(); }, {":MSH#"}},
        {"flats",
         [](MountController& c) { return c.gotoFlatsPosition(); },
         {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"}},
        {"altitude limit 10",
         [](MountController& c) { return c.setAltitudeLimit(10); },
         {":SAL+10#"}},
        {"altitude limit 5",
         [](MountController& c) { return c.setAltitudeLimit(5); },
         {":SAL+05#"}},
        {"altitude limit 0",
         [](MountController& c) { return c.setAltitudeLimit(0); },
         {":SAL+00#"}},
        {"altitude limit -5",
         [](MountController& c) { return c.setAltitudeLimit(-5); },
         {":SAL-05#"}},
        {"altitude limit 99",
         [](MountController& c) { return c.setAltitudeLimit(99); },
         {":SAL+99#"}},
        {"altitude limit -99",
         [](MountController& c) { return c.setAltitudeLimit(-99); },
         {":SAL-99#"}},
        {"flip at 5",
         [](MountController& c) { return c.setMeridianTreatment(1, 5); },
         {":SMT105#"}},
        {"stop at 10",
         [](MountController& c) { return c.setMeridianTreatment(0, 10); },
         {":SMT010#"}},
        {"stop at 0",
         [](MountController& c) { return c.setMeridianTreatment(0, 0); },
         {":SMT000#"}},
        {"flip at 99",
         [](MountController& c) { return c.setMeridianTreatment(1, 99); },
         {":SMT199#"}},
    };
    for (const WireCase& c : cases) {
        answerOne(c.commands);
        serial.clearRecord();
        EXPECT_EQ(c.operation(controller), result::Ok) << c.name;
        EXPECT_EQ(serial.sequence(), oneCharacterExchangesOf(c.commands)) << c.name;
    }
}

TEST_F(SetupCommands, RefusesValuesThatDoNotFitTheirFieldBeforeSendingAnything) {
    // An offset is a sign and one to three digits, from -720 to +780. A '#' ends a command, so an
    // offset containing one would put a second command on the line. The date limit is the 13-digit
    // field: 115741 days are 10000022400000 ms, 14 digits, while the 115740 days accepted above
    // still fit. The date a hair before J2000 is about 0.04 ms early and would round to zero, so
    // the sign is tested before rounding. Limits and degrees stop at 99 because their fields hold
    // two digits.
    const struct {
        const char* name;
        Operation operation;
    } cases[] = {
        {"offset with minutes", [](MountController& c) { return c.setUtcOffset("+05:30"); }},
        {"offset carrying a command",
         [](MountController& c) { return c.setUtcOffset("+480#:MP1"); }},
        {"empty offset", [](MountController& c) { return c.setUtcOffset(""); }},
        {"offset without sign", [](MountController& c) { return c.setUtcOffset("480"); }},
        {"no offset text", [](MountController& c) { return c.setUtcOffset(nullptr); }},
        {"sign alone", [](MountController& c) { return c.setUtcOffset("+"); }},
        {"four digits", [](MountController& c) { return c.setUtcOffset("+0480"); }},
        {"offset past +780", [](MountController& c) { return c.setUtcOffset("+781"); }},
        {"offset past -720", [](MountController& c) { return c.setUtcOffset("-721"); }},
        {"leading space", [](MountController& c) { return c.setUtcOffset(" +480"); }},
        {"trailing letter", [](MountController& c) { return c.setUtcOffset("+48a"); }},
        {"double sign", [](MountController& c) { return c.setUtcOffset("+-48"); }},
        {"date before J2000", [](MountController& c) { return c.setDateTime(2451544.9); }},
        {"date a hair before J2000",
         [](MountController& c) { return c.setDateTime(std::nextafter(2451545.0, 0.0)); }},
        {"date with 14 digits",
         [](MountController& c) { return c.setDateTime(2451545.0 + 115741.0); }},
        {"date NaN", [](MountController& c) { return c.setDateTime(NaN); }},
        {"date infinite", [](MountController& c) { return c.setDateTime(Infinity); }},
        {"date huge", [](MountController& c) { return c.setDateTime(1e300); }},
        {"park azimuth negative",
         [](MountController& c) { return c.setParkPosition(-0.01, 30.0); }},
        {"park azimuth past 24 h",
         [](MountController& c) { return c.setParkPosition(24.01, 30.0); }},
        {"park azimuth NaN", [](MountController& c) { return c.setParkPosition(NaN, 30.0); }},
        {"park azimuth infinite",
         [](MountController& c) { return c.setParkPosition(Infinity, 30.0); }},
        {"park altitude negative",
         [](MountController& c) { return c.setParkPosition(12.0, -1.0); }},
        {"park altitude past 90",
         [](MountController& c) { return c.setParkPosition(12.0, 90.01); }},
        {"park altitude NaN", [](MountController& c) { return c.setParkPosition(12.0, NaN); }},
        {"altitude limit 150", [](MountController& c) { return c.setAltitudeLimit(150); }},
        {"altitude limit 100", [](MountController& c) { return c.setAltitudeLimit(100); }},
        {"altitude limit -100", [](MountController& c) { return c.setAltitudeLimit(-100); }},
        {"treatment 2", [](MountController& c) { return c.setMeridianTreatment(2, 5); }},
        {"treatment -1", [](MountController& c) { return c.setMeridianTreatment(-1, 5); }},
        {"degrees 100", [](MountController& c) { return c.setMeridianTreatment(1, 100); }},
        {"degrees -1", [](MountController& c) { return c.setMeridianTreatment(1, -1); }},
    };
    // A value that no row uses, so a refused meridian call that still stored its degrees would
    // show.
    tolvane::testing::presetState(controller).meridianDegrees = 7;
    for (const auto& c : cases) {
        serial.clearRecord();
        EXPECT_EQ(c.operation(controller), result::Refused) << c.name;
        EXPECT_TRUE(serial.calls().empty()) << c.name;
        EXPECT_EQ(controller.state().meridianDegrees, 7) << c.name;
    }
}

TEST_F(SetupCommands, DateTimeSucceedsOnlyWhenTheMountAnswersOne) {
    // Silence is a refusal here, where the commands in ExchangeFailuresPassUpUnchanged report
    // ReplyTooShort. Port errors still keep their own number, and a read error wins over a reply
    // text of "1".
    const struct {
        const char* name;
        ScriptedReply reply;
        int expected;
    } cases[] = {
        {"one", {"1"}, result::Ok},
        {"zero", {"0"}, result::Refused},
        {"hash", {"#"}, result::Refused},
        {"no reply", {""}, result::Refused},
        {"write error", {"", 42}, 42},  // a failed port is told as itself
        {"read error", {"1", 0, 43}, 43},
    };
    for (const auto& c : cases) {
        serial.answer(":SUT0730555200000#", c.reply);
        serial.clearRecord();
        EXPECT_EQ(controller.setDateTime(2460000.5), c.expected) << c.name;
        EXPECT_EQ(serial.writes(), std::vector<std::string>{":SUT0730555200000#"}) << c.name;
    }
}

TEST_F(SetupCommands, ParkPositionStopsAtTheFailingExchange) {
    serial.answer(":SPA064800000#", ScriptedReply{"", 42});
    EXPECT_EQ(controller.setParkPosition(12.0, 30.0), 42);
    EXPECT_EQ(serial.writes(), std::vector<std::string>{":SPA064800000#"});

    serial.answer(":SPA064800000#", "1");
    // Now the azimuth is accepted and the altitude gets no answer: the call fails although its
    // first command has already been accepted, and nothing is sent to take it back.
    serial.silence(":SPH10800000#");
    serial.clearRecord();
    EXPECT_EQ(controller.setParkPosition(12.0, 30.0), result::ReplyTooShort);
    EXPECT_EQ(serial.writes(), (std::vector<std::string>{":SPA064800000#", ":SPH10800000#"}));
}

TEST_F(SetupCommands, FlatsSequenceStopsAtTheFirstFailure) {
    answerOne({":Sa+32400000#", ":Sz000000000#"});
    // The third of four commands stays silent, so :ST0# must not follow: it is sent only once
    // :MSS# has been accepted.
    serial.silence(":MSS#");
    EXPECT_EQ(controller.gotoFlatsPosition(), result::ReplyTooShort);
    EXPECT_EQ(serial.writes(),
              (std::vector<std::string>{":Sa+32400000#", ":Sz000000000#", ":MSS#"}));

    serial.answer(":Sa+32400000#", ScriptedReply{"", 42});
    serial.clearRecord();
    EXPECT_EQ(controller.gotoFlatsPosition(), 42);
    EXPECT_EQ(serial.writes(), std::vector<std::string>{":Sa+32400000#"});
}

// "1" is the mount's yes; any other reply refuses the command, and nothing after it goes out.
TEST_F(SetupCommands, EveryOneCharacterCommandNeedsTheMountsOne) {
    const WireCase cases[] = {
        {"utc offset", [](MountController& c) { return c.setUtcOffset("+480"); }, {":SG+480#"}},
        {"daylight saving",
         [](MountController& c) { return c.setDaylightSaving(true); },
         {":SDS1#"}},
        {"park position",
         [](MountController& c) { return c.setParkPosition(12.0, 30.0); },
         {":SPA064800000#", ":SPH10800000#"}},
        {"zero position", [](MountController& c) { return c.gotoZeroPosition(); }, {":MH#"}},
        {"zero search", [](MountController& c) { return c.searchMechanicalZero(); }, {":MSH#"}},
        {"flats",
         [](MountController& c) { return c.gotoFlatsPosition(); },
         {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"}},
        {"altitude limit", [](MountController& c) { return c.setAltitudeLimit(10); }, {":SAL+10#"}},
        {"meridian treatment",
         [](MountController& c) { return c.setMeridianTreatment(1, 5); },
         {":SMT105#"}},
    };
    for (const WireCase& c : cases) {
        // Each refusal is one full character, so the read itself succeeds and the value alone
        // decides; a '#' on its own counts as a refusal too.
        for (const char* refusal : {"0", "#", "2"}) {
            // All commands of the row are refused, yet only the front one may be written, which
            // shows that the first refusal ends the sequence.
            for (const std::string& command : c.commands) serial.answer(command, refusal);
            serial.clearRecord();
            EXPECT_EQ(c.operation(controller), result::Refused) << c.name << " " << refusal;
            EXPECT_EQ(serial.writes(), std::vector<std::string>{c.commands.front()}) << c.name;
        }
        for (const std::string& command : c.commands) serial.answer(command, "1");
        serial.clearRecord();
        EXPECT_EQ(c.operation(controller), result::Ok) << c.name;
        EXPECT_EQ(serial.writes(), c.commands) << c.name;
    }
}

TEST_F(SetupCommands, ExchangeFailuresPassUpUnchanged) {
    // Rows of one command each, since the test scripts and silences just the front one.
    // setDateTime would not fit here: it turns silence into Refused.
    const WireCase cases[] = {
        {"utc offset", [](MountController& c) { return c.setUtcOffset("+480"); }, {":SG+480#"}},
        {"daylight saving",
         [](MountController& c) { return c.setDaylightSaving(false); },
         {":SDS0#"}},
        {"zero position", [](MountController& c) { return c.gotoZeroPosition(); }, {":MH#"}},
        {"mechanical zero", [](MountController& c) { return c.searchMechanicalZero(); }, {":MSH#"}},
        {"altitude limit", [](MountController& c) { return c.setAltitudeLimit(-5); }, {":SAL-05#"}},
    };
    for (const WireCase& c : cases) {
        serial.answer(c.commands.front(), ScriptedReply{"", 42});
        EXPECT_EQ(c.operation(controller), 42) << c.name;
        // Silencing replaces the write error set above; the empty read then counts as a short
        // reply, which is a different result from the refusal a wrong character gives.
        serial.silence(c.commands.front());
        EXPECT_EQ(c.operation(controller), result::ReplyTooShort) << c.name;
    }
}

TEST_F(SetupCommands, MeridianDegreesChangeOnlyAfterTheMountAnswered) {
    // The cached degrees start at 7 and the call asks for 14. They may change only after the
    // mount's "1"; stored earlier, a failed call would leave the controller with a value the mount
    // never confirmed.
    tolvane::testing::presetState(controller).meridianDegrees = 7;
    serial.silence(":SMT114#");
    EXPECT_EQ(controller.setMeridianTreatment(1, 14), result::ReplyTooShort);
    EXPECT_EQ(controller.state().meridianDegrees, 7);

    serial.answer(":SMT114#", "1");
    EXPECT_EQ(controller.setMeridianTreatment(1, 14), result::Ok);
    EXPECT_EQ(controller.state().meridianDegrees, 14);
}

TEST_F(SetupCommands, ReadsTheParkPosition) {
    // The reply holds altitude first, in 8 digits, then azimuth in 9 and the '#', while the call
    // takes azimuth first. 10800000 / 360000 = 30 degrees and 064800000 / 5400000 = 12 hours.
    serial.answer(":GPC#", "10800000064800000#");
    double azimuth = -1.0;
    double altitude = -1.0;
    ASSERT_EQ(controller.getParkPosition(azimuth, altitude), result::Ok);
    EXPECT_DOUBLE_EQ(altitude, 30.0);
    EXPECT_DOUBLE_EQ(azimuth, 12.0);
    EXPECT_EQ(serial.sequence(), exchangeOf(":GPC#", 18));

    serial.answer(":GPC#", "10800000064800000");  // 17 of 18
    // Reset to -1, which no valid reply gives, so a partly decoded reply written to the outputs
    // would show. The missing character is only the '#', and the call still fails without touching
    // either value.
    azimuth = -1.0;
    altitude = -1.0;
    EXPECT_EQ(controller.getParkPosition(azimuth, altitude), result::ReplyTooShort);
    EXPECT_EQ(azimuth, -1.0);
    EXPECT_EQ(altitude, -1.0);
}

TEST_F(SetupCommands, ReadsTheUtcOffsetAndDaylightSaving) {
    // The fifth character is the daylight saving flag, and only '1' reads as true: the '2' in
    // +0002 gives false. The offset keeps its sign and leading zeros as text, so +000 stays +000.
    const struct {
        const char* start;  // the first 5 of 19 characters
        const char* offset;
        bool daylightSaving;
    } cases[] = {
        {"+4801", "+480", true},
        {"-3000", "-300", false},
        {"+0002", "+000", false},
    };
    for (const auto& c : cases) {
        serial.answer(":GUT#", std::string(c.start) + std::string(13, '0') + "#");
        serial.clearRecord();
        for (int time = 0; time < 2; ++time) {
            // Room for the sign, three digits and the terminating null; a caller's buffer needs at
            // least these 5 bytes.
            char offset[5] = "xxxx";
            bool daylightSaving = !c.daylightSaving;
            ASSERT_EQ(controller.getUtcOffsetAndDst(offset, daylightSaving), result::Ok)
                << c.start;
            EXPECT_STREQ(offset, c.offset);
            EXPECT_EQ(daylightSaving, c.daylightSaving) << c.start;
        }
        const Lines once = exchangeOf(":GUT#", 19);
        Lines twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(serial.sequence(), twice) << "each read asks the mount";
    }

    serial.answer(":GUT#", "+4801");
    // The short reply carries a readable offset and a daylight flag of 1, yet neither output may
    // change: the length is checked before anything is handed out.
    char offset[5] = "xxxx";
    bool daylightSaving = false;
    EXPECT_EQ(controller.getUtcOffsetAndDst(offset, daylightSaving), result::ReplyTooShort);
    EXPECT_STREQ(offset, "xxxx");
    EXPECT_FALSE(daylightSaving);
}

// A hand controller may change them at any time: every read asks the mount.
TEST_F(SetupCommands, TheZoneAndTheLimitsAreReadAfreshEachTime) {
    char offset[5] = {};
    bool daylightSaving = false;
    int limit = 0, treatment = 0, degrees = 0;
    // ASSERT macros return from the lambda alone, so after a failure in here the test body goes on
    // with its next line. The lambda must return void for them to compile.
    const auto readAll = [&](const char* zone, const char* altitudeLimit, const char* meridian) {
        serial.answer(":GUT#", std::string(zone) + std::string(13, '0') + "#");
        serial.answer(":GAL#", altitudeLimit);
        serial.answer(":GMT#", meridian);
        serial.clearRecord();
        ASSERT_EQ(controller.getUtcOffsetAndDst(offset, daylightSaving), result::Ok);
        ASSERT_EQ(controller.getAltitudeLimit(limit), result::Ok);
        ASSERT_EQ(controller.getMeridianTreatment(treatment, degrees), result::Ok);
        EXPECT_EQ(serial.writes(), (std::vector<std::string>{":GUT#", ":GAL#", ":GMT#"}));
    };
    readAll("+4801", "+30#", "114#");
    serial.answer(":SMT007#", "1");
    // A set between the two reads moves the cached degrees to 7; the second read must then replace
    // it with the mount's own 12.
    ASSERT_EQ(controller.setMeridianTreatment(0, 7), result::Ok);
    EXPECT_EQ(controller.state().meridianDegrees, 7) << "the flip's hour angle follows";
    readAll("+4800", "+05#", "012#");
    EXPECT_STREQ(offset, "+480");
    EXPECT_FALSE(daylightSaving);
    EXPECT_EQ(limit, 5);
    EXPECT_EQ(treatment, 0);
    EXPECT_EQ(degrees, 12);
    // Reading the treatment also updates the cached degrees, not only the caller's variable.
    EXPECT_EQ(controller.state().meridianDegrees, 12);
}

constexpr const char* StatusReply = "+0720000012960000210511#";  // longitude 20, latitude -54

// In double precision, to the nearest wire unit: a decimal site goes out as typed.
TEST_F(SetupCommands, SendsTheSiteThenRefreshesTheStatus) {
    // Each value is degrees * 360000, rounded, with a sign and eight digits. 51.4769444 gives
    // 18531699.984 and goes out as 18531700, where cutting off would give 18531699. 45.123456
    // needs the double: a float near 45 moves in steps of about 1.4 wire units. -0.0005 is -180
    // units and keeps its minus sign. Both ends of each range, 90 and 180 degrees, are accepted.
    const struct {
        double latitude;
        double longitude;
        const char* latitudeCommand;
        const char* longitudeCommand;
    } cases[] = {
        {45.5, -71.25, ":SLA+16380000#", ":SLO-25650000#"},
        {48.1, 11.6, ":SLA+17316000#", ":SLO+04176000#"},
        {45.123456, 0.0, ":SLA+16244444#", ":SLO+00000000#"},
        {33.3, 33.3, ":SLA+11988000#", ":SLO+11988000#"},
        {-33.3, -33.3, ":SLA-11988000#", ":SLO-11988000#"},
        {51.4769444, -0.0005, ":SLA+18531700#", ":SLO-00000180#"},
        {90.0, 180.0, ":SLA+32400000#", ":SLO+64800000#"},
        {-90.0, -180.0, ":SLA-32400000#", ":SLO-64800000#"},
    };
    serial.answer(":GLS#", StatusReply);
    for (const auto& c : cases) {
        answerOne({c.latitudeCommand, c.longitudeCommand});
        serial.clearRecord();
        EXPECT_EQ(controller.setLocation(c.latitude, c.longitude), result::Ok) << c.latitudeCommand;
        EXPECT_EQ(serial.sequence(),
                  exchangesOf({{c.latitudeCommand, 1}, {c.longitudeCommand, 1}, {":GLS#", 24}}))
            << c.latitudeCommand;
    }
    // The cache holds what the mount reported, -54 and 20, and not the last site sent, -90 and
    // -180.
    EXPECT_DOUBLE_EQ(controller.state().latitude, -54.0);
    EXPECT_DOUBLE_EQ(controller.state().longitude, 20.0);
}

// The mount's answer, or its silence, is a refusal of the site; a failed port is itself.
TEST_F(SetupCommands, SiteStopsWhenTheMountRejectsTheLatitude) {
    const struct {
        const char* name;
        ScriptedReply reply;
        int code;
    } cases[] = {
        {"zero", {"0"}, result::Refused},
        {"hash", {"#"}, result::Refused},
        {"no reply", {""}, result::Refused},
        {"write error", {"", 42}, 42},
        {"read error", {"1", 0, 43}, 43},
    };
    serial.answer(":GLS#", StatusReply);
    for (const auto& c : cases) {
        serial.answer(":SLA+16380000#", c.reply);
        serial.clearRecord();
        EXPECT_EQ(controller.setLocation(45.5, -71.25), c.code) << c.name;
        // After a failed latitude neither the longitude nor the status refresh goes out. Here the
        // mount's silence is Refused, while silence on the longitude is ReplyTooShort.
        EXPECT_EQ(serial.writes(), std::vector<std::string>{":SLA+16380000#"}) << c.name;
    }
}

TEST_F(SetupCommands, SiteRefreshesTheStatusWhateverTheLongitudeReply) {
    const struct {
        const char* name;
        ScriptedReply reply;
        int expected;
    } cases[] = {
        {"accepted", {"1"}, result::Ok},
        {"refused: the mount keeps its old longitude", {"0"}, result::Refused},
        {"no reply", {""}, result::ReplyTooShort},
        {"write error", {"", 42}, 42},
    };
    answerOne({":SLA+16380000#"});
    serial.silence(":GLS#");  // a failed refresh is ignored
    // By now the latitude has been accepted, so the refresh goes out even when the longitude
    // fails; the result stays that of the longitude.
    for (const auto& c : cases) {
        serial.answer(":SLO-25650000#", c.reply);
        serial.clearRecord();
        EXPECT_EQ(controller.setLocation(45.5, -71.25), c.expected) << c.name;
        EXPECT_EQ(serial.writes(),
                  (std::vector<std::string>{":SLA+16380000#", ":SLO-25650000#", ":GLS#"}))
            << c.name;
    }
}

TEST_F(SetupCommands, RefusesASiteThatIsNotFiniteOrOutOfRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // NaN is false in every ordered comparison, so a test of the form "below minimum or above
    // maximum" would let it through; the range check has to refuse it explicitly or ask for
    // "inside the range" instead.
    const struct {
        double latitude;
        double longitude;
    } cases[] = {
        {nan, 10.0},     {10.0, nan},     {infinity, 10.0}, {10.0, -infinity}, {90.01, 10.0},
        {-90.01, 10.0}, {10.0, 180.01}, {10.0, -180.01}, {1e300, 10.0},     {10.0, -1e300},
    };
    tolvane::testing::presetState(controller).latitude = 12.0;
    tolvane::testing::presetState(controller).longitude = 34.0;
    for (const auto& c : cases) {
        EXPECT_EQ(controller.setLocation(c.latitude, c.longitude), result::Refused)
            << c.latitude << " " << c.longitude;
    }
    // Checked once after the loop: the record is not cleared inside it, so this covers all the
    // rows.
    EXPECT_TRUE(serial.calls().empty());
    EXPECT_EQ(controller.state().latitude, 12.0);
    EXPECT_EQ(controller.state().longitude, 34.0);
}

}  // namespace
}  // namespace tolvane
