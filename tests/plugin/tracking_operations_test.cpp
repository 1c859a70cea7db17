/*
 * Checks how host requests for tracking become rate, status and start commands, and how the
 * mount's status becomes the rates reported back. A rate request first selects the rate, then
 * reads the status, and sends the start command only to a mount that stands still; sidereal
 * tracking instead reads the status before it sends anything. The tests script the status and
 * start replies and compare the exact order of writes. Failures reach the host as one general
 * code, while the precise reason is kept beside it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::statusReply;
using testing::Writes;

class Tracking : public testing::LinkedDriverTest {
protected:
    // The rates are offsets from sidereal, so 0.0 asks for ordinary tracking. With ignore set the
    // passed rates have no effect, and a request for 1.0 selects the same ":RT3#" as one for 0.0.
    int apply(bool on, bool ignore, double raRate, double decRate) {
        return mount().applyTrackingRates(on, ignore, raRate, decRate);
    }
};

TEST_F(Tracking, RequestedRatesBecomeTheMountsRates) {
    // A custom rate is sent as a ratio to the sidereal rate of about 15.041 arcseconds a second,
    // in ten-thousandths: 1 - 1.0 / 15.041 = 0.9335 becomes ":RR09335#". The ratio goes out before
    // ":RT4#" selects it. Switching off needs neither a rate nor a status.
    const struct {
        bool on, ignore;
        double raRate, decRate;
        Writes expected;
    } cases[] = {
        // The mount already tracks: its status is read, and no ":ST1#" follows.
        {true, false, 0.0, 0.0, {":RT3#", ":GLS#"}},
        {true, false, 0.5490149, 0.0, {":RT1#", ":GLS#"}},
        {true, false, 0.0410681, 0.0, {":RT2#", ":GLS#"}},
        {true, false, 1.0, 0.0, {":RR09335#", ":RT4#", ":GLS#"}},
        {true, true, 1.0, 0.0, {":RT3#", ":GLS#"}},
        {false, false, 0.0, 0.0, {":ST0#"}},
    };
    // The counter never moves in this loop, yet each "on" case shows a ":GLS#": a rate change asks
    // the mount and does not rely on a cached status.
    for (const auto& c : cases) {
        forget();
        EXPECT_EQ(apply(c.on, c.ignore, c.raRate, c.decRate), result::Ok) << c.expected.front();
        EXPECT_EQ(writes(), c.expected);
    }
}

TEST_F(Tracking, AFailedTrackingOffIsReported) {
    // Both ways of switching off pass through ":ST0#", so one silent command has to fail both
    // calls.
    rig.serial->silence(":ST0#");
    EXPECT_EQ(apply(false, false, 0.0, 0.0), result::CommandFailed);
    EXPECT_EQ(mount().haltTracking(), result::CommandFailed);
}

TEST_F(Tracking, RatesTheMountCannotTakeAreRefusedBeforeTheWire) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The finite case fails on the width of the ratio: 1 + 200 / 15.041 is about 14.297, which in
    // ten-thousandths takes six digits where ":RR" carries five.
    const struct {
        const char* name;
        double raRate, decRate;
    } cases[] = {
        {"RA rate not a number", nan, 0.0},
        {"RA rate infinite", -infinity, 0.0},
        {"ratio too large for the field", -200.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply(true, false, c.raRate, c.decRate), result::CommandFailed) << c.name;
        // Nothing may have been sent, not even the ratio, or the mount would be left with half of
        // a rate change.
        EXPECT_TRUE(writes().empty()) << c.name;
    }
}

TEST_F(Tracking, HaltAndSiderealOnHaveTheirOwnCommands) {
    EXPECT_EQ(mount().haltTracking(), result::Ok);
    EXPECT_EQ(writes(), Writes{":ST0#"});
    forget();
    EXPECT_EQ(mount().resumeSiderealTracking(), result::Ok);
    // The status comes first here, because a parked or slewing mount must get none of the commands
    // that follow. ":ST1#" is sent although the mount already tracks, which a rate change would
    // not do.
    EXPECT_EQ(writes(), (Writes{":GLS#", ":RT0#", ":ST1#"}));
    // The rate command is a required step: when it goes unanswered the whole call fails.
    rig.serial->silence(":RT0#");
    EXPECT_EQ(mount().resumeSiderealTracking(), result::CommandFailed);
}

// Choosing a rate does not start a mount: its status decides whether ":ST1#"
// follows. A slew or a flip is left to finish; a parked mount is not told to track.
TEST_F(Tracking, TrackingOnStartsAMountThatIsNotTracking) {
    // '0' and '7' are the standing states and get ":ST1#". '1', '3' and '5' track already, '2' and
    // '4' are in motion and are left alone, and '6' is parked, the one state here that turns the
    // request into a failure.
    const struct {
        char systemState;
        bool started;
    } cases[] = {{'0', true},  {'6', false}, {'7', true},  {'2', false},
                 {'4', false}, {'1', false}, {'3', false}, {'5', false}};
    for (const auto& c : cases) {
        rig.serial->answer(":GLS#", statusReply(c.systemState, '1'));
        forget();
        // In the parked case the call fails after ":RT1#" has gone out, since the status is read
        // behind the rate command. The selected rate therefore stays with the mount.
        EXPECT_EQ(apply(true, false, 0.5490149, 0.0),
                  c.systemState == '6' ? result::CommandFailed : result::Ok)
            << c.systemState;
        const Writes expected =
            c.started ? Writes{":RT1#", ":GLS#", ":ST1#"} : Writes{":RT1#", ":GLS#"};
        EXPECT_EQ(writes(), expected) << c.systemState;
    }
    // A custom rate and the host's "tracking on, any rate" start it the same way.
    rig.serial->answer(":GLS#", statusReply('0', '4'));
    forget();
    EXPECT_EQ(apply(true, false, 1.0, 0.0), result::Ok);
    EXPECT_EQ(writes(), (Writes{":RR09335#", ":RT4#", ":GLS#", ":ST1#"}));
    forget();
    EXPECT_EQ(apply(true, true, 0.0, 0.0), result::Ok);
    EXPECT_EQ(writes(), (Writes{":RT3#", ":GLS#", ":ST1#"}));
}

TEST_F(Tracking, AMountThatWillNotStartTrackingFailsTheRateChange) {
    rig.serial->answer(":GLS#", statusReply('0', '1'));
    // A refusal and a missing answer to ":ST1#" are treated alike.
    for (const char* reply : {"0", ""}) {
        rig.serial->answer(":ST1#", reply);
        EXPECT_EQ(apply(true, false, 0.5490149, 0.0), result::CommandFailed) << reply;
    }
    // Without the status nobody knows whether the mount is parked: it is not started.
    rig.serial->answer(":ST1#", "1");
    // The start command would succeed again, so the failure below can come only from the silent
    // status query.
    rig.serial->silence(":GLS#");
    forget();
    EXPECT_EQ(apply(true, false, 0.5490149, 0.0), result::CommandFailed);
    EXPECT_EQ(writes(), (Writes{":RT1#", ":GLS#"}));
}

// The host hears CommandFailed; our own hosts hear why. A parked mount is never
// told to track, even one that would take it; sidereal on sends nothing during a
// slew or a park.
TEST_F(Tracking, NoTrackingIsSentToAParkedOrSlewingMount) {
    // The case holds the call itself, so rate changes and sidereal requests share one loop. The
    // parked cases script "1" for ":ST1#" on purpose: the mount would accept, and the refusal has
    // to come from the driver.
    const struct {
        const char* name;
        std::function<int(X2Mount&)> call;
        char systemState;
        const char* trackingOnReply;
        int refusal;
        Writes writes;
    } cases[] = {
        {"rate on a parked mount",
         [this](X2Mount&) { return apply(true, false, 0.5490149, 0.0); }, '6', "1",
         result::MountParked, {":RT1#", ":GLS#"}},
        {"sidereal on a parked mount", [](X2Mount& m) { return m.resumeSiderealTracking(); },
         '6', "1", result::MountParked, {":GLS#"}},
        {"sidereal during a slew or a park",
         [](X2Mount& m) { return m.resumeSiderealTracking(); }, '2', "1", result::MountSlewing,
         {":GLS#"}},
        {"rate on a standing mount that refuses",
         [this](X2Mount&) { return apply(true, false, 0.5490149, 0.0); }, '0', "0",
         result::Refused, {":RT1#", ":GLS#", ":ST1#"}},
    };
    for (const auto& c : cases) {
        rig.serial->answer(":GLS#", statusReply(c.systemState, '1'));
        rig.serial->answer(":ST1#", c.trackingOnReply);
        forget();
        EXPECT_EQ(c.call(mount()), result::CommandFailed) << c.name;
        // The host's code is the same for all four cases; the reason kept here tells parked,
        // slewing and refused apart.
        EXPECT_EQ(mount().refusalReason.lastRefusalCode(), c.refusal) << c.name;
        EXPECT_EQ(writes(), c.writes) << c.name;
    }
}

TEST_F(Tracking, TheReportFollowsTheMountsStateOncePerSecond) {
    // A mount that does not track reports the sidereal rate as its RA rate, because the sky drifts
    // past it at that speed. While tracking, the rate code gives the offset, and codes '0' and '3'
    // both report 0.0.
    const struct {
        char systemState, rateCode;
        bool trackingOn;
        double raRate;
    } cases[] = {
        {'6', '0', false, SiderealRate},  // parked
        {'2', '0', false, SiderealRate},  // slewing
        {'1', '1', true, 0.5490149},
        {'5', '2', true, 0.0410681},
        {'1', '3', true, 0.0},
        {'5', '0', true, 0.0},
        {'3', '1', true, 0.5490149},  // guiding rides on the tracking rate
        {'3', '0', true, 0.0},
        {'0', '0', false, SiderealRate},  // stopped
        {'7', '0', false, SiderealRate},  // stopped at zero
    };
    for (const auto& c : cases) {
        rig.serial->answer(":GLS#", statusReply(c.systemState, c.rateCode));
        // One millisecond past the second for which a status serves, so each case reads its own
        // reply.
        rig.counter.advanceSeconds(1.001);
        forget();
        // Wrong starting values on purpose: a report that skips one of its outputs cannot pass.
        bool on = !c.trackingOn;
        double raRate = -1.0, decRate = -1.0;
        EXPECT_EQ(mount().reportTrackingRates(on, raRate, decRate), result::Ok);
        EXPECT_EQ(on, c.trackingOn) << c.systemState << c.rateCode;
        EXPECT_DOUBLE_EQ(raRate, c.raRate) << c.systemState << c.rateCode;
        EXPECT_DOUBLE_EQ(decRate, 0.0);
        EXPECT_EQ(writes(), Writes{":GLS#"});

        // Half a second later the cached status still answers, so the record keeps its single
        // ":GLS#".
        rig.counter.advanceSeconds(0.5);
        EXPECT_EQ(mount().reportTrackingRates(on, raRate, decRate), result::Ok);
        EXPECT_EQ(writes(), Writes{":GLS#"}) << "within the second";
    }
}

}  // namespace
}  // namespace tolvane
