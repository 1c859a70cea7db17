/*
 * Tests the tracking, rate, park and unpark commands against a scripted serial line and a clock
 * moved by hand. The fixture scripts accepting replies for common commands and puts values into
 * the rate fields that no command writes, so an untouched field can be told from a written one.
 * Tests then compare the exact order of traffic and check that the state follows what the mount
 * accepted or last reported. Rate reports come from a cached status, which goes out of date after
 * more than a second or after a command that switches tracking.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tests/protocol/controller_on_scripted_line.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ScriptedReply;

// Sidereal tracking (state 1, rate code 0); the next two differ only in state and rate digits.
constexpr const char* TrackingSidereal = "+0720000012960000210511#";
// Position 18 of a status is the system state and position 19 the rate code: here 1 and 4,
// tracking at the custom rate. The parked status has state 6, the standing ones state 0.
constexpr const char* TrackingCustom = "+0720000012960000214511#";
constexpr const char* Parked = "+0720000012960000260511#";
constexpr const char* StandingStill = "+0720000012960000200511#";
// Standing still with the solar rate chosen: the rate code no command here sends.
constexpr const char* StandingSolar = "+0720000012960000202511#";

// Field values no command of these tests writes.
constexpr int UntouchedRateCode = 9;
constexpr float UntouchedRatio = 0.25f;

// Every test starts with rate code 9 and ratio 0.25, put into the state without any command. Ratio
// commands such as :RR09335# and the :GLS# status have no scripted reply here, so a test that
// expects them scripts them itself.
class TrackingCommands : public ControllerOnScriptedLine {
protected:
    TrackingCommands() {
        answerOne({":RT0#", ":RT1#", ":RT2#", ":RT3#", ":RT4#", ":ST0#", ":ST1#", ":MP0#"});
        tolvane::testing::presetState(controller).trackingRateCode = UntouchedRateCode;
        tolvane::testing::presetState(controller).customRateRatio = UntouchedRatio;
    }

    struct Report {
        bool trackingOn = false;
        double raRate = -1.0;
        double decRate = -1.0;
    };
    // The call has to return Ok even when the status refresh behind it fails, because the rate
    // then comes from the last decoded state. The rates start at -1 so that an output left
    // unwritten shows.
    Report report() {
        Report r;
        EXPECT_EQ(controller.currentTrackingRate(r.trackingOn, r.raRate, r.decRate), result::Ok);
        return r;
    }
};

// A custom rate goes out as the ratio (SiderealRate - raRate) / SiderealRate, rounded to four
// decimals and sent as five digits. With a sidereal rate near 15.041, an RA rate of 1.0 gives
// 0.93351 and 09335, and -100 gives 7.64846 and 76485. The state keeps the ratio as a float
// without that rounding; a preset sets it to 1.
TEST_F(TrackingCommands, ChoosesTheRateFromTheHostsRates) {
    // The preset windows exclude their limits: RA 0.82 is still lunar, while 0.3 and 0.83 are
    // custom, and a Dec rate of 0.25 leaves the lunar window. No command carries the Dec rate; at
    // RA 0 it only turns the King rate into a custom ratio of 1. Between 15.0395 and 15.04 the
    // choice changes from a custom rate to tracking off.
    const struct {
        const char* name;
        double raRate;
        double decRate;
        std::vector<std::string> commands;
        int rateCode;
        float ratio;
    } cases[] = {
        {"sidereal is the King rate", 0.0, 0.0, {":RT3#"}, 3, 1.0f},
        {"lunar", 0.5490149, 0.0, {":RT1#"}, 1, 1.0f},
        {"solar", 0.0410681, 0.0, {":RT2#"}, 2, 1.0f},
        {"inside the lunar windows", 0.82, 0.24, {":RT1#"}, 1, 1.0f},
        {"inside the solar windows", 0.038, -0.016, {":RT2#"}, 2, 1.0f},
        {"lunar low bound is outside",
         0.3,
         0.0,
         {":RR09801#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate - 0.3) / SiderealRate)},
        {"lunar high bound is outside",
         0.83,
         0.0,
         {":RR09448#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate - 0.83) / SiderealRate)},
        {"lunar Dec bound is outside",
         0.5,
         0.25,
         {":RR09668#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate - 0.5) / SiderealRate)},
        {"sidereal RA bound is outside",
         0.00001,
         0.0,
         {":RR10000#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate - 0.00001) / SiderealRate)},
        {"sidereal with a Dec rate", 0.0, 0.5, {":RR10000#", ":RT4#"}, 4, 1.0f},
        {"custom 1 arcsecond",
         1.0,
         0.0,
         {":RR09335#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate - 1.0) / SiderealRate)},
        {"slowest custom",
         15.0395,
         0.0,
         {":RR00001#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate - 15.0395) / SiderealRate)},
        {"faster than sidereal",
         -100.0,
         0.0,
         {":RR76485#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate + 100.0) / SiderealRate)},
        {"fastest that fits",
         -135.3687,
         0.0,
         {":RR99999#", ":RT4#"},
         4,
         static_cast<float>((SiderealRate + 135.3687) / SiderealRate)},
        {"too slow: tracking off", 15.04, 0.0, {":ST0#"}, UntouchedRateCode, UntouchedRatio},
        {"standing still: tracking off",
         SiderealRate,
         0.0,
         {":ST0#"},
         UntouchedRateCode,
         UntouchedRatio},
        {"backwards: tracking off", 20.0, 0.0, {":ST0#"}, UntouchedRateCode, UntouchedRatio},
    };
    for (const auto& c : cases) {
        // Only a row's first command can lack a reply: a ratio command comes first, and the :RT4#
        // after it is scripted by the fixture.
        serial.answer(c.commands.front(), "1");
        // A tracking mount that took the rate: its status is read, no ":ST1#" follows.
        const bool trackingOff = c.commands.front() == std::string(":ST0#");
        std::string status = TrackingSidereal;
        // The status read after the rate command overwrites the cached rate code, so the scripted
        // mount has to report the code that was chosen. For a tracking-off row the digit does not
        // matter, as no status is read.
        status[19] = static_cast<char>('0' + c.rateCode);
        serial.answer(":GLS#", status);
        // The rows share one controller; without this reset a row that must leave the fields alone
        // would find the previous row's values.
        tolvane::testing::presetState(controller).trackingRateCode = UntouchedRateCode;
        tolvane::testing::presetState(controller).customRateRatio = UntouchedRatio;
        serial.clearRecord();
        EXPECT_EQ(controller.selectTrackingRate(true, false, c.raRate, c.decRate), result::Ok)
            << c.name;
        EXPECT_EQ(serial.sequence(), oneCharacterExchangesOf(c.commands) +
                                         (trackingOff ? Lines{} : exchangeOf(":GLS#", 24)))
            << c.name;
        EXPECT_EQ(controller.state().trackingRateCode, c.rateCode) << c.name;
        EXPECT_EQ(controller.state().customRateRatio, c.ratio) << c.name;
    }
}

// Our own hosts' custom rate: the ratio goes out even where a preset's window holds it.
TEST_F(TrackingCommands, ACustomRatioNearThePresetsIsStillTheCustomRate) {
    // The ratio is not compared with the preset windows: 0.9635 corresponds to an RA rate of about
    // 0.549, which selectTrackingRate sends as lunar. A ratio of 9.99996 rounds to 10.0000, one
    // digit too many for the command, and is refused before anything is sent.
    const struct {
        const char* name;
        double ratio;
        int result;
        std::vector<std::string> commands;
    } cases[] = {
        {"the lunar rate's ratio", 0.9635, result::Ok, {":RR09635#", ":RT4#"}},
        {"sidereal itself", 1.0, result::Ok, {":RR10000#", ":RT4#"}},
        {"below the slowest", 0.00004, result::Refused, {}},
        {"prints 10.0000", 9.99996, result::Refused, {}},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), result::Refused, {}},
    };
    for (const auto& c : cases) {
        serial.answer(":RR09635#", "1");
        serial.answer(":RR10000#", "1");
        serial.answer(":GLS#", TrackingCustom);
        serial.clearRecord();
        EXPECT_EQ(controller.startCustomTracking(c.ratio), c.result) << c.name;
        EXPECT_EQ(serial.sequence(), c.commands.empty()
                                         ? Lines{}
                                         : oneCharacterExchangesOf(c.commands) +
                                               exchangeOf(":GLS#", 24))
            << c.name;
        if (c.result == result::Ok) {
            EXPECT_EQ(controller.state().trackingRateCode, 4) << c.name;
        }
    }
}

// The second argument tells the controller to ignore the rates. With tracking on it then sends the
// King rate, although 0.5490149 would select lunar, and :ST1# follows because the mount stands
// still. With tracking off only :ST0# goes out, whatever the other arguments say.
TEST_F(TrackingCommands, IgnoredRatesAndTrackingOffChangeNoField) {
    serial.answer(":GLS#", StandingSolar);
    EXPECT_EQ(controller.selectTrackingRate(true, true, 0.5490149, 0.0), result::Ok);
    EXPECT_EQ(controller.selectTrackingRate(false, false, 0.5490149, 0.0), result::Ok);
    EXPECT_EQ(controller.selectTrackingRate(false, true, 1.0, 0.0), result::Ok);
    EXPECT_EQ(serial.sequence(), oneCharacterExchangesOf({":RT3#"}) + exchangeOf(":GLS#", 24) +
                                     oneCharacterExchangesOf({":ST1#", ":ST0#", ":ST0#"}));
    EXPECT_EQ(controller.state().trackingRateCode, 2) << "the mount's own, not the King rate";
    EXPECT_EQ(controller.state().customRateRatio, UntouchedRatio);
}

TEST_F(TrackingCommands, TrackingOffReportsTheStopFailure) {
    serial.silence(":ST0#");
    EXPECT_EQ(controller.selectTrackingRate(false, false, 0.0, 0.0), result::ReplyTooShort);
    serial.answer(":ST0#", ScriptedReply{"", 42});
    EXPECT_EQ(controller.selectTrackingRate(false, false, 0.0, 0.0), 42);
}

// The check comes before any traffic, so a refused rate leaves the mount and both fields as they
// were. The upper limit applies to the rounded ratio: 9.99995 becomes 10.0000. A Dec rate that is
// not finite is refused even where the RA rate alone would select a preset. A finite RA rate that
// is too slow or backwards is not refused but switches tracking off.
TEST_F(TrackingCommands, RefusesRatesThatCannotBeSent) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double raRate;
        double decRate;
    } cases[] = {
        {"ratio 9.99995 prints 10.0000", SiderealRate - 9.99995 * SiderealRate, 0.0},
        {"ratio far too large", -1000.0, 0.0},
        {"RA rate at the end of double", -std::numeric_limits<double>::max(), 0.0},
        {"RA NaN", nan, 0.0},
        {"RA infinite", infinity, 0.0},
        {"RA minus infinite", -infinity, 0.0},
        {"Dec NaN", 0.5490149, nan},
        {"Dec infinite", 0.0, infinity},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controller.selectTrackingRate(true, false, c.raRate, c.decRate), result::Refused)
            << c.name;
        EXPECT_TRUE(serial.calls().empty()) << c.name;
        EXPECT_EQ(controller.state().trackingRateCode, UntouchedRateCode) << c.name;
        EXPECT_EQ(controller.state().customRateRatio, UntouchedRatio) << c.name;
    }
}

// A rate the mount did not take is not reported as the mount's rate.
TEST_F(TrackingCommands, RateFieldsChangeOnlyOnceTheMountTookTheRate) {
    // The two custom commands are recorded one by one: the ratio once its :RR command is accepted,
    // the rate code only after :RT4# succeeds. When :RT4# fails, the new ratio therefore stands
    // beside the old rate code.
    const float customRatio = static_cast<float>((SiderealRate - 1.0) / SiderealRate);
    const struct {
        const char* name;
        double raRate;
        const char* failing;
        ScriptedReply reply;
        int code;
        std::vector<std::string> writes;
        float ratio;
    } cases[] = {
        {"lunar refused", 0.5490149, ":RT1#", {"0"}, result::Refused, {":RT1#"}, UntouchedRatio},
        {"lunar unanswered", 0.5490149, ":RT1#", {""}, result::ReplyTooShort, {":RT1#"},
         UntouchedRatio},
        {"ratio refused", 1.0, ":RR09335#", {"0"}, result::Refused, {":RR09335#"}, UntouchedRatio},
        {"ratio write error", 1.0, ":RR09335#", {"", 42}, 42, {":RR09335#"}, UntouchedRatio},
        {"custom rate refused after the ratio", 1.0, ":RT4#", {"0"}, result::Refused,
         {":RR09335#", ":RT4#"}, customRatio},
        {"custom rate unanswered after the ratio", 1.0, ":RT4#", {""}, result::ReplyTooShort,
         {":RR09335#", ":RT4#"}, customRatio},
    };
    for (const auto& c : cases) {
        // All replies go back to success before the failing one is scripted; in the other order
        // the failure would be overwritten.
        answerOne({":RT1#", ":RT4#", ":RR09335#"});
        serial.answer(c.failing, c.reply);
        tolvane::testing::presetState(controller).trackingRateCode = UntouchedRateCode;
        tolvane::testing::presetState(controller).customRateRatio = UntouchedRatio;
        serial.clearRecord();
        EXPECT_EQ(controller.selectTrackingRate(true, false, c.raRate, 0.0), c.code) << c.name;
        // A failed step ends the sequence, so neither :GLS# nor :ST1# appears among the writes.
        EXPECT_EQ(serial.writes(), c.writes) << c.name;
        EXPECT_EQ(controller.state().trackingRateCode, UntouchedRateCode) << c.name;
        EXPECT_EQ(controller.state().customRateRatio, c.ratio) << c.name;
    }
}

// A slew or a flip is left to finish; a mount that stands still is started; a
// parked one, or one whose status cannot be read, is never told to track. Sidereal
// on sends nothing during a slew: the host hears that the mount slews.
TEST_F(TrackingCommands, TrackingStartsOnlyOnAMountThatStandsStill) {
    constexpr const char* Slewing = "+0720000012960000220511#";
    constexpr const char* Flipping = "+0720000012960000240511#";
    constexpr const char* Standing = StandingStill;
    constexpr const char* Unreadable = "";
    using Operation = int (*)(MountController&);
    // The two operations read the status at different points. A rate choice sends the rate first
    // and then looks whether tracking has to be started; sidereal on looks first, and sends
    // nothing more to a mount that slews, flips, is parked or gives no readable status.
    const Operation lunar = [](MountController& c) {
        return c.selectTrackingRate(true, false, 0.5490149, 0.0);
    };
    const Operation sidereal = [](MountController& c) { return c.startSiderealTracking(); };
    const struct {
        const char* name;
        Operation operation;
        const char* status;
        ScriptedReply trackingOn;
        int code;
        std::vector<std::string> writes;
    } cases[] = {
        {"lunar while slewing", lunar, Slewing, {"1"}, result::Ok, {":RT1#", ":GLS#"}},
        {"lunar while flipping", lunar, Flipping, {"1"}, result::Ok, {":RT1#", ":GLS#"}},
        {"sidereal while slewing", sidereal, Slewing, {"1"}, result::MountSlewing, {":GLS#"}},
        {"sidereal while flipping", sidereal, Flipping, {"1"}, result::MountSlewing, {":GLS#"}},
        {"lunar standing", lunar, Standing, {"1"}, result::Ok, {":RT1#", ":GLS#", ":ST1#"}},
        {"sidereal standing", sidereal, Standing, {"1"}, result::Ok,
         {":GLS#", ":RT0#", ":ST1#"}},
        {"lunar parked", lunar, Parked, {"1"}, result::MountParked, {":RT1#", ":GLS#"}},
        {"sidereal parked", sidereal, Parked, {"1"}, result::MountParked, {":GLS#"}},
        {"lunar, status unreadable", lunar, Unreadable, {"1"}, result::ReplyTooShort,
         {":RT1#", ":GLS#"}},
        {"sidereal, status unreadable", sidereal, Unreadable, {"1"}, result::ReplyTooShort,
         {":GLS#"}},
        {"standing, no answer", sidereal, Standing, {""}, result::ReplyTooShort,
         {":GLS#", ":RT0#", ":ST1#"}},
        {"standing, refused", lunar, Standing, {"0"}, result::Refused, {":RT1#", ":GLS#", ":ST1#"}},
    };
    for (const auto& c : cases) {
        serial.answer(":GLS#", c.status);
        serial.answer(":ST1#", c.trackingOn);
        serial.clearRecord();
        EXPECT_EQ(c.operation(controller), c.code) << c.name;
        EXPECT_EQ(serial.writes(), c.writes) << c.name;
    }
}

// System states 1 and 5 count as tracking. A custom rate is worked back as SiderealRate - ratio *
// SiderealRate, so 0.5 gives half the sidereal rate and 1 gives 0. The other states listed, and
// rate codes outside 0 to 4, report tracking off with the full sidereal rate, the speed at which
// the sky passes a mount that stands still.
TEST_F(TrackingCommands, ReportsTheRateOfTheCachedState) {
    const struct {
        int systemState;
        int rateCode;
        float ratio;
        bool trackingOn;
        double raRate;
    } cases[] = {
        {1, 0, 1.0f, true, 0.0},
        {5, 1, 1.0f, true, 0.5490149},
        {1, 2, 1.0f, true, 0.0410681},
        {5, 3, 1.0f, true, 0.0},
        {1, 4, 1.0f, true, 0.0},  // custom code with no custom rate set
        {1, 4, 0.5f, true, SiderealRate / 2},
        {6, 0, 1.0f, false, SiderealRate},  // parked
        {2, 0, 1.0f, false, SiderealRate},  // slewing
        {0, 4, 0.5f, false, SiderealRate},
        {7, 0, 1.0f, false, SiderealRate},
        {1, 5, 1.0f, false, SiderealRate},  // unknown rate code: not tracking
        {5, -1, 1.0f, false, SiderealRate},
    };
    for (const auto& c : cases) {
        tolvane::testing::presetState(controller).systemState = c.systemState;
        tolvane::testing::presetState(controller).trackingRateCode = c.rateCode;
        tolvane::testing::presetState(controller).customRateRatio = c.ratio;
        const Report r = report();
        EXPECT_EQ(r.trackingOn, c.trackingOn) << c.systemState << "/" << c.rateCode;
        EXPECT_DOUBLE_EQ(r.raRate, c.raRate) << c.systemState << "/" << c.rateCode;
        EXPECT_EQ(r.decRate, 0.0);
    }
    EXPECT_TRUE(serial.calls().empty()) << "within a second of construction nothing is refreshed";
}

// The C locale belongs to the host: a Qt host on Linux takes it from the
// user's environment, so printf may write a decimal comma. Switches LC_NUMERIC
// to a locale with one for the scope, where the machine has such a locale.
class DecimalCommaLocale {
public:
    // A null name only asks for the current locale. The returned string may be overwritten by a
    // later setlocale call, so it is copied before the loop below tries names.
    DecimalCommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
#if defined(TOLVANE_TEST_LOCPATH)
        // On glibc this names the directory searched for locales, so it has to be set before the
        // loop below asks for one by name.
        setenv("LOCPATH", TOLVANE_TEST_LOCPATH, 1);
#endif
        // Locale names differ between systems, so several are tried. A name that is accepted still
        // counts only if its decimal point really is a comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de-DE", "German"}) {
            if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
            if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
        }
        // A locale without a comma may have been set by the loop, so the old one is put back
        // before giving up with active_ still false.
        std::setlocale(LC_NUMERIC, previous_.c_str());
    }
    ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    // A copy would put the old locale back when it is destroyed, possibly while the original's
    // scope still needs the comma.
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

// The locale holds for the whole process, so the object has to live until the calls are done; its
// destructor also runs when the test is skipped. The command must stay 09335, where printf under
// this locale would write the ratio as 0,9335.
TEST_F(TrackingCommands, ACustomRateIsSentWhateverTheHostsDecimalPoint) {
    const DecimalCommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    serial.answer(":RR09335#", "1");
    serial.answer(":GLS#", TrackingCustom);
    EXPECT_EQ(controller.selectTrackingRate(true, false, 1.0, 0.0), result::Ok);
    EXPECT_EQ(serial.sequence(),
              oneCharacterExchangesOf({":RR09335#", ":RT4#"}) + exchangeOf(":GLS#", 24));
    EXPECT_EQ(controller.state().trackingRateCode, 4);
}

// The ratio for 1.0 is stored as a float, so the rate worked back from it comes out near
// 0.99999985. The last check pins that loss down: keeping the ratio in double precision would make
// it fail.
TEST_F(TrackingCommands, ACustomRateTravelsThroughSinglePrecision) {
    serial.answer(":GLS#", TrackingCustom);
    serial.answer(":RR09335#", "1");
    ASSERT_EQ(controller.selectTrackingRate(true, false, 1.0, 0.0), result::Ok);
    Report r = report();
    EXPECT_TRUE(r.trackingOn);
    EXPECT_NEAR(r.raRate, 0.99999985, 1e-8);
    EXPECT_NE(r.raRate, 1.0);

}

// The preset state 6 makes an answer from the cache show as not tracking, while the scripted
// status says tracking. Exactly 1.0 s is served from the cache; a microsecond more asks the mount.
TEST_F(TrackingCommands, RefreshesTheStatusOnlyAfterMoreThanOneSecond) {
    serial.answer(":GLS#", TrackingCustom);
    tolvane::testing::presetState(controller).systemState = 6;

    counter.advanceSeconds(1.0);
    EXPECT_FALSE(report().trackingOn);
    EXPECT_TRUE(serial.calls().empty()) << "exactly one second is not past the limit";

    counter.advanceSeconds(0.000001);
    const Report r = report();
    EXPECT_EQ(serial.sequence(), exchangeOf(":GLS#", 24));
    EXPECT_TRUE(r.trackingOn);
    EXPECT_EQ(controller.state().trackingRateCode, 4);
    // A status carries the rate code but no ratio, so the report uses the 0.25 already in the
    // state and gives three quarters of the sidereal rate.
    EXPECT_DOUBLE_EQ(r.raRate, SiderealRate - static_cast<double>(UntouchedRatio) * SiderealRate);

    serial.clearRecord();
    counter.advanceSeconds(0.999);
    report();
    EXPECT_TRUE(serial.calls().empty());
}

// The plug-in's own ":ST1#" or ":ST0#" outdates the cached status: the next
// report asks the mount, once, even within the second.
TEST_F(TrackingCommands, ReportAfterTrackingWasSwitchedAsksTheMount) {
    constexpr const char* Standing = "+0720000012960000200511#";
    answerOne({":Q#", ":Sa+32400000#", ":Sz000000000#", ":MSS#"});
    const struct {
        const char* name;
        const char* statusBefore;
        int (*switchTracking)(MountController&);
        const char* statusAfter;
        bool on;
    } cases[] = {
        {"sidereal on", Standing, [](MountController& c) { return c.startSiderealTracking(); },
         TrackingSidereal, true},
        {"off", TrackingSidereal, [](MountController& c) { return c.stopTracking(); }, Standing,
         false},
        {"lunar on a standing mount", Standing,
         [](MountController& c) { return c.selectTrackingRate(true, false, 0.5490149, 0.0); },
         TrackingSidereal, true},
        {"abort", TrackingSidereal, [](MountController& c) { return c.abortSlew(); }, Standing,
         false},
        {"a custom rate too slow to track", TrackingSidereal,
         [](MountController& c) { return c.selectTrackingRate(true, false, 15.04, 0.0); },
         Standing, false},
        {"flats position", TrackingSidereal,
         [](MountController& c) { return c.gotoFlatsPosition(); }, Standing, false},
    };
    for (const auto& c : cases) {
        serial.answer(":GLS#", c.statusBefore);
        // After 1.5 s this step's report refreshes the status and restarts the watch. The report
        // that follows the switch then falls within the second, so only the command can make it
        // ask the mount.
        counter.advanceSeconds(1.5);
        report();
        ASSERT_EQ(c.switchTracking(controller), result::Ok) << c.name;
        serial.answer(":GLS#", c.statusAfter);
        serial.clearRecord();
        EXPECT_EQ(report().trackingOn, c.on) << c.name;
        EXPECT_EQ(serial.writes(), std::vector<std::string>{":GLS#"}) << c.name;
        serial.clearRecord();
        report();
        EXPECT_TRUE(serial.calls().empty()) << c.name;
    }
}

// Unlike the position and parked watches, this one restarts after the refresh attempt, so the
// second spent on the silent line does not count. If it did, the report 0.5 s later would already
// be at 1.5 s and ask again; instead the next query goes out at 0.5 + 0.6 = 1.1 s.
TEST_F(TrackingCommands, RestartsTheTrackingWatchAfterAFailedRefresh) {
    serial.answer(":GLS#", TrackingSidereal);
    counter.advanceSeconds(1.5);
    EXPECT_TRUE(report().trackingOn);

    // The silent line costs a second of the manual clock; the watch starts after it.
    serial.silence(":GLS#");
    counter.advanceSeconds(1.5);
    serial.clearRecord();
    const Report stale = report();
    EXPECT_EQ(serial.sequence(), exchangeOf(":GLS#", 24));
    EXPECT_TRUE(stale.trackingOn) << "the last decoded state stays in use";
    EXPECT_DOUBLE_EQ(stale.raRate, 0.0);

    serial.answer(":GLS#", Parked);
    serial.clearRecord();
    counter.advanceSeconds(0.5);
    EXPECT_TRUE(report().trackingOn);
    EXPECT_TRUE(serial.calls().empty()) << "half a second after the failed refresh";

    counter.advanceSeconds(0.6);
    const Report parked = report();
    EXPECT_EQ(serial.writes(), std::vector<std::string>{":GLS#"});
    EXPECT_FALSE(parked.trackingOn);
    EXPECT_DOUBLE_EQ(parked.raRate, SiderealRate);
}

// The status is read first, then the rate is set, and tracking starts last; a failure ends the
// sequence. With :RT0# unanswered no :ST1# goes out, so the mount is not started at the solar rate
// its status reports.
TEST_F(TrackingCommands, SiderealTrackingSetsTheRateThenStarts) {
    serial.answer(":GLS#", StandingSolar);
    EXPECT_EQ(controller.startSiderealTracking(), result::Ok);
    EXPECT_EQ(serial.sequence(),
              exchangeOf(":GLS#", 24) + oneCharacterExchangesOf({":RT0#", ":ST1#"}));

    serial.silence(":RT0#");
    serial.clearRecord();
    EXPECT_EQ(controller.startSiderealTracking(), result::ReplyTooShort);
    EXPECT_EQ(serial.writes(), (std::vector<std::string>{":GLS#", ":RT0#"}));

    serial.answer(":RT0#", "1");
    serial.answer(":ST1#", ScriptedReply{"", 42});
    EXPECT_EQ(controller.startSiderealTracking(), 42);
    EXPECT_EQ(controller.state().trackingRateCode, 2) << "the mount's own, not sidereal";
}

// Stopping reads no status beforehand: it is one command with one reply character.
TEST_F(TrackingCommands, StopTrackingSendsTrackingOff) {
    EXPECT_EQ(controller.stopTracking(), result::Ok);
    EXPECT_EQ(serial.sequence(), exchangeOf(":ST0#", 1));
    serial.silence(":ST0#");
    EXPECT_EQ(controller.stopTracking(), result::ReplyTooShort);
}

// A reply of 0 or # gives CommandFailed, while a missing reply and a line error keep their own
// codes. The command does not set the parked flag even on success; a later status with system
// state 6 does.
TEST_F(TrackingCommands, ParkNeedsTheMountToAnswerOne) {
    const struct {
        const char* name;
        ScriptedReply reply;
        int expected;
    } cases[] = {
        {"one", {"1"}, result::Ok},
        {"zero", {"0"}, result::CommandFailed},
        {"hash", {"#"}, result::CommandFailed},
        {"no reply", {""}, result::ReplyTooShort},
        {"write error", {"", 42}, 42},
        {"read error", {"1", 0, 43}, 43},
    };
    for (const auto& c : cases) {
        serial.answer(":MP1#", c.reply);
        serial.clearRecord();
        EXPECT_EQ(controller.parkMount(), c.expected) << c.name;
        EXPECT_EQ(serial.writes(), std::vector<std::string>{":MP1#"}) << c.name;
        EXPECT_FALSE(controller.state().parkedFlag) << "the mount's next status says";
    }
}

// A mount that was not parked may answer "0"; its status tells the truth.
TEST_F(TrackingCommands, UnparkTakesAnyOneCharacterReply) {
    // What counts is that a character arrives, not which one; a missing reply and line errors
    // still fail with their own codes.
    const struct {
        ScriptedReply reply;
        int expected;
    } cases[] = {
        {{"1"}, result::Ok},  {{"0"}, result::Ok},           {{"#"}, result::Ok},
        {{"x"}, result::Ok},  {{""}, result::ReplyTooShort}, {{"", 42}, 42},
        {{"1", 0, 43}, 43},
    };
    // The flag starts true because a false one could not show that unparking leaves it alone.
    tolvane::testing::presetState(controller).parkedFlag = true;
    for (const auto& c : cases) {
        serial.answer(":MP0#", c.reply);
        serial.clearRecord();
        EXPECT_EQ(controller.unparkMount(), c.expected) << c.reply.bytes;
        EXPECT_EQ(serial.writes(), std::vector<std::string>{":MP0#"}) << c.reply.bytes;
        EXPECT_TRUE(controller.state().parkedFlag) << "the mount's next status says";
    }
}

}  // namespace
}  // namespace tolvane
