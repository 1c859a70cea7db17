/*
 * Drives gotos, syncs, aborts, position reports and site checks through the driver's host calls,
 * against a scripted serial line and a counter moved by hand. A typical test scripts a reply,
 * advances the counter, makes a host call and compares the recorded writes, so a cached answer
 * shows as missing traffic. The caches are shared between calls: a status read for one call can
 * answer another, so tests clear the record with forget() and, where a new reading is needed,
 * expire the watches. The slew failure cases build a new rig each, because they compare lock and
 * log counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::statusReply;
using testing::TargetDec;
using testing::TargetRa;
using testing::Writes;

// A goto reads the status first, since an unset site must stop it before a target is sent. Angles
// travel in hundredths of an arcsecond: 12 h is 180 degrees, 180 * 3600 * 100 = 64800000, and
// -45.5 degrees gives -16380000.
const Writes SlewWrites = {":GLS#", ":SRA064800000#", ":Sd-16380000#", ":MS1#"};

class Pointing : public testing::LinkedDriverTest {
protected:
    int slewTo(double ra, double dec) { return mount().startSlewTo(ra, dec); }
    int syncTo(double ra, double dec) { return mount().syncPosition(ra, dec); }
    // Checks the return code and hands back the flag separately, because a poll can fail and still
    // say "done". The flag starts as false, so a call that leaves it unwritten reads as "not
    // done".
    bool slewDone(int expectedCode = result::Ok) {
        bool complete = false;
        EXPECT_EQ(mount().querySlewDone(complete), expectedCode);
        return complete;
    }
};

TEST_F(Pointing, SlewCycleQuietForTwoSecondsThenTheMountDecides) {
    const struct {
        char mountState;
        bool complete;
    } cases[] = {{'1', true}, {'5', true}, {'2', false}, {'4', false},
                 {'0', true}, {'3', true}, {'6', true},  {'7', true}};
    // A slew start reads the status itself, and the scripted reply outlives a pass, so each pass
    // after the first starts its goto on the state the pass before left behind. The goto still
    // goes out when that state is '2' or '6'.
    for (const auto& c : cases) {
        forget();
        ASSERT_EQ(slewTo(TargetRa, TargetDec), result::Ok);
        EXPECT_EQ(writes(), SlewWrites);
        forget();
        // Scripted only after the start, so that the start's own status read does not see this
        // state. The quiet polls below must say "not done" even where the mount would already
        // report an end.
        rig.serial->answer(":GLS#", statusReply(c.mountState));

        rig.counter.advanceSeconds(1.0);
        EXPECT_FALSE(slewDone());
        rig.counter.advanceSeconds(1.0);  // exactly 2 s: not yet
        EXPECT_FALSE(slewDone());
        EXPECT_TRUE(writes().empty());

        // The window is open only once more than 2 s have passed: 2.000 s is still quiet, 2.001 s
        // sends the status query.
        rig.counter.advanceMs(1);
        EXPECT_EQ(slewDone(), c.complete) << c.mountState;
        EXPECT_EQ(writes(), Writes{":GLS#"});
        // The read a moment ago restarted the window, so this poll repeats the same answer without
        // a second ":GLS#". That holds for "not done" as well.
        EXPECT_EQ(slewDone(), c.complete) << "from the cache";
        EXPECT_EQ(writes(), Writes{":GLS#"});

        // The end of a slew reads the position again instead of trusting a cached one from during
        // the motion.
        forget();
        EXPECT_EQ(mount().finishSlew(), result::Ok);
        EXPECT_EQ(writes(), Writes{":GEP#"});
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(Pointing, AFailedSlewPollStillAnswersFromTheCachedState) {
    ASSERT_EQ(slewTo(TargetRa, TargetDec), result::Ok);
    rig.serial->silence(":GLS#");
    // The 2.5 s are past the quiet window, so the poll does go to the line and fails. The flag
    // stays false because the start of the goto left the cached state at slewing.
    rig.counter.advanceSeconds(2.5);
    EXPECT_FALSE(slewDone(result::CommandFailed));

    // With the cached state changed by hand and the line still silent, the flag turns true while
    // the code stays CommandFailed. The two outputs are therefore independent, and a caller has to
    // look at both.
    tolvane::testing::presetState(rig.mount->controller).systemState = 1;
    rig.counter.advanceSeconds(2.5);
    EXPECT_TRUE(slewDone(result::CommandFailed));
}

// The slew poll reads the shared status: another host call's refresh inside
// the 2 s, here the tracking report's, decides it without traffic of its own.
TEST_F(Pointing, AnotherCallsStatusRefreshEndsTheQuietSlewPoll) {
    ASSERT_EQ(slewTo(TargetRa, TargetDec), result::Ok);
    rig.serial->answer(":GLS#", statusReply('1'));
    rig.counter.advanceSeconds(1.5);  // trackingWatch expired, slewWatch not
    bool on = false;
    double raRate = -1.0, decRate = -1.0;
    ASSERT_EQ(mount().reportTrackingRates(on, raRate, decRate), result::Ok);
    // Drops the tracking report's own ":GLS#", so the empty record below speaks for the slew poll
    // alone.
    forget();
    EXPECT_TRUE(slewDone());
    EXPECT_TRUE(writes().empty());
}

// The host's position polls show the goto's end: the first read that sits on the
// target, or two that stand still near it, has the status read at once, ahead of
// the 2 s window, once per goto; only the mount's own state says done. Standing
// still far from the target asks nothing.
TEST_F(Pointing, AGotoReadOnItsTargetIsAskedOnceAheadOfTheWindow) {
    constexpr char AwayFromTarget[] = "+3240000006480000010#";
    constexpr char AtTarget[] = "-1638000006480000000#";    // TargetRa, TargetDec
    constexpr char NearTarget[] = "-1630800006480000000#";  // 0.2 degrees off in Dec
    // One round of a host's polling: a position report, then a slew poll. The order matters,
    // because the position report is what notices that the goto has arrived, and the slew poll
    // then acts on it.
    const auto positionThenSlewPoll = [&](const char* position) {
        rig.serial->answer(":GEP#", position);
        // Long enough for the cached position to expire, so the new reply is really read. The 50
        // ms used in the next test are not.
        rig.counter.advanceMs(100);
        double ra = 0.0, dec = 0.0;
        EXPECT_EQ(mount().reportRaDec(ra, dec), result::Ok);
        // Removes the ":GEP#" of the position report; what remains in the record afterwards is the
        // slew poll's traffic.
        forget();
        return slewDone();
    };
    ASSERT_EQ(slewTo(TargetRa, TargetDec), result::Ok);
    rig.serial->answer(":GLS#", statusReply('2'));
    EXPECT_FALSE(positionThenSlewPoll(AwayFromTarget));
    EXPECT_FALSE(positionThenSlewPoll(AwayFromTarget)) << "still, but far from the target";
    EXPECT_TRUE(writes().empty());
    EXPECT_FALSE(positionThenSlewPoll(AtTarget)) << "the mount still says slewing";
    EXPECT_EQ(writes(), Writes{":GLS#"}) << "read, then ask: the first read on the target";
    EXPECT_FALSE(positionThenSlewPoll(AtTarget));
    EXPECT_TRUE(writes().empty()) << "one read ahead of the window per goto";

    rig.serial->answer(":GLS#", statusReply('1'));
    // The early read restarted the 2 s window. One round of 0.1 s has passed since, and with these
    // 1.9 s and the 0.1 s inside the helper the poll comes 2.1 s after that read, just past the
    // window.
    rig.counter.advanceSeconds(1.9);
    EXPECT_TRUE(positionThenSlewPoll(AtTarget)) << "the window, 2 s after the early read";
    EXPECT_EQ(writes(), Writes{":GLS#"});

    // The next goto earns its own early read, at its first read on the target.
    ASSERT_EQ(slewTo(TargetRa, TargetDec), result::Ok);
    rig.serial->answer(":GLS#", statusReply('1'));
    EXPECT_TRUE(positionThenSlewPoll(AtTarget));
    EXPECT_EQ(writes(), Writes{":GLS#"});

    // A mount that ends a little off its target: asked once it stands still there.
    ASSERT_EQ(slewTo(TargetRa, TargetDec), result::Ok);
    EXPECT_FALSE(positionThenSlewPoll(NearTarget)) << "one read after the start is no standstill";
    EXPECT_TRUE(writes().empty());
    // The second equal reading, 200 ms after the start, is the standstill. It lies 0.2 degrees
    // from the target, which still counts as near, so the status is asked long before the 2 s are
    // over.
    EXPECT_TRUE(positionThenSlewPoll(NearTarget));
    EXPECT_EQ(writes(), Writes{":GLS#"});
}

TEST_F(Pointing, FinishSlewForcesAPositionReadAndPositionPollsUseTheCache) {
    expireWatches();
    double ra = 0.0, dec = 0.0;
    EXPECT_EQ(mount().reportRaDec(ra, dec), result::Ok);
    EXPECT_DOUBLE_EQ(ra, 12.0);
    EXPECT_DOUBLE_EQ(dec, 90.0);
    // Within 50 ms the second report is served from the cache, which is why one ":GEP#" stands for
    // both reports.
    rig.counter.advanceMs(50);
    EXPECT_EQ(mount().reportRaDec(ra, dec), result::Ok);
    EXPECT_EQ(writes(), Writes{":GEP#"});
    EXPECT_EQ(mount().finishSlew(), result::Ok);
    EXPECT_EQ(writes(), (Writes{":GEP#", ":GEP#"}));

    // A position read that fails at the end of a slew does not fail the call: the host still gets
    // Ok.
    rig.serial->silence(":GEP#");
    EXPECT_EQ(mount().finishSlew(), result::Ok);
}

// Right after a link, and after a relink, the position comes from the mount,
// never from a cache that is empty or belongs to the earlier link.
TEST_F(Pointing, FirstPositionAfterALinkIsReadFromTheMount) {
    double ra = 0.0, dec = 0.0;
    EXPECT_EQ(mount().reportRaDec(ra, dec), result::Ok);
    EXPECT_DOUBLE_EQ(dec, 90.0);
    EXPECT_EQ(writes(), Writes{":GEP#"});

    ASSERT_EQ(mount().closeLink(), result::Ok);
    // A different declination, 16200000 / 360000 = 45 degrees south, tells the new link's reading
    // from the old one's 90. The counter is not advanced between the reports, so a position kept
    // from the first link would still count as fresh.
    rig.serial->answer(":GEP#", "-1620000006480000000#");
    ASSERT_EQ(mount().openLink(), result::Ok);
    // Leaves out the traffic of linking, so the record holds just the first report's read.
    rig.serial->clearRecord();
    EXPECT_EQ(mount().reportRaDec(ra, dec), result::Ok);
    EXPECT_EQ(writes(), Writes{":GEP#"});
    EXPECT_DOUBLE_EQ(dec, -45.0);
}

TEST(SlewStart, AFailureOrARefusedTargetLogsAndReturnsCommandFailed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The expected writes show how far a goto gets. An impossible coordinate is refused with
    // nothing sent, an unset site stops after the status read, and a mount that answers "0" to
    // ":MS1#" has already received the whole sequence.
    const struct {
        const char* name;
        std::string status;
        const char* slewReply;
        double ra, dec;
        Writes expected;
    } cases[] = {
        {"site not set", testing::siteUnsetStatusReply(), "1", TargetRa, TargetDec, {":GLS#"}},
        {"slew rejected", statusReply('1'), "0", TargetRa, TargetDec, SlewWrites},
        {"RA not a number", statusReply('1'), "1", nan, TargetDec, {}},
        {"RA infinite", statusReply('1'), "1", infinity, TargetDec, {}},
        {"RA past 24 h", statusReply('1'), "1", 25.0, TargetDec, {}},
        {"RA negative", statusReply('1'), "1", -0.5, TargetDec, {}},
        {"Dec past the pole", statusReply('1'), "1", TargetRa, 95.0, {}},
        {"Dec not a number", statusReply('1'), "1", TargetRa, nan, {}},
    };
    for (const auto& c : cases) {
        // A rig per case keeps the counts at one failure: a single log line, one lock and one
        // unlock.
        testing::DriverRig fresh;
        fresh.link();
        testing::answerHostCommands(*fresh.serial);
        fresh.serial->answer(":GLS#", c.status);
        fresh.serial->answer(":MS1#", c.slewReply);
        double ra = c.ra, dec = c.dec;
        EXPECT_EQ(fresh.mount->startSlewTo(ra, dec), result::CommandFailed) << c.name;
        EXPECT_EQ(fresh.serial->writes(), c.expected) << c.name;
        EXPECT_EQ(fresh.logger->lines(), std::vector<std::string>{"startSlewTo ERROR"}) << c.name;
        // Equal counts show that the lock is taken and given back on each of these failure paths,
        // including the refusals that never reach the line.
        EXPECT_EQ(fresh.mutex->locks, 1) << c.name;
        EXPECT_EQ(fresh.mutex->unlocks, 1) << c.name;
    }
}

// Only latitude and longitude both 0 is the mount before any site was given.
TEST_F(Pointing, ASiteOnThePrimeMeridianOrTheEquatorIsASite) {
    // Latitude is counted from the south pole in hundredths of an arcsecond: 32400000 is 90
    // degrees, the equator, and 50832000 is 141.2 degrees, that is 51.2 north. The first two cases
    // have one zero coordinate each and must pass.
    const struct {
        const char* name;
        const char* longitude;
        const char* latitudeFromSouthPole;
        int expected;
        Writes writes;
    } cases[] = {
        {"Greenwich", "+00000000", "50832000", result::Ok, SlewWrites},
        {"on the equator", "+07200000", "32400000", result::Ok, SlewWrites},
        {"never set", "+00000000", "32400000", result::CommandFailed, Writes{":GLS#"}},
    };
    for (const auto& c : cases) {
        testing::StatusFields fields;
        // With '2' the mount would count as knowing its site whatever the coordinates, and the
        // last case could not fail. '1' leaves the decision to longitude and latitude.
        fields.gpsState = '1';
        fields.longitude = c.longitude;
        fields.latitude = c.latitudeFromSouthPole;
        rig.serial->answer(":GLS#", statusReply(fields));
        forget();
        EXPECT_EQ(slewTo(TargetRa, TargetDec), c.expected) << c.name;
        EXPECT_EQ(writes(), c.writes) << c.name;
        // The synced query has to agree with the goto, so a host never sees a synced mount that
        // refuses a slew for want of a site.
        EXPECT_EQ(mount().querySynced(), c.expected == result::Ok) << c.name;
    }
}

TEST_F(Pointing, SyncSendsTheTargetThenCm) {
    // Unlike a goto, a sync reads no status first: target RA, target Dec and ":CM#" are all it
    // sends.
    EXPECT_EQ(syncTo(TargetRa, TargetDec), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SRA064800000#", ":Sd-16380000#", ":CM#"}));

    forget();
    rig.serial->silence(":CM#");
    EXPECT_EQ(syncTo(TargetRa, TargetDec), result::CommandFailed);
    // Cleared once for both calls below, since neither an RA that is no number nor a Dec past the
    // pole may send anything.
    forget();
    EXPECT_EQ(syncTo(std::numeric_limits<double>::quiet_NaN(), TargetDec), result::CommandFailed);
    EXPECT_EQ(syncTo(TargetRa, -90.5), result::CommandFailed);
    EXPECT_TRUE(writes().empty());
    // Failed syncs reach the host as a code only; a failed slew start also writes a log line.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(Pointing, SyncedMeansTheMountKnowsItsSite) {
    // Both coordinates are zero here, so the GPS state alone decides: '2' counts as synced even at
    // 0/0, while '0' and '1' do not.
    testing::StatusFields noSite;
    noSite.longitude = "+00000000";
    noSite.latitude = "32400000";
    const struct {
        char gpsState;
        bool synced;
    } cases[] = {{'1', false}, {'0', false}, {'2', true}};
    for (const auto& c : cases) {
        // Without this the status cached in the previous pass would still serve, and the new GPS
        // state would not be read.
        expireWatches();
        forget();
        noSite.gpsState = c.gpsState;
        rig.serial->answer(":GLS#", statusReply(noSite));
        EXPECT_EQ(mount().querySynced(), c.synced) << c.gpsState;
        EXPECT_EQ(writes(), Writes{":GLS#"});
        EXPECT_EQ(mount().querySynced(), c.synced) << c.gpsState;
        EXPECT_EQ(writes(), Writes{":GLS#"}) << "a status under a second old serves";
    }
}

// A stop that the mount refused or did not answer still switches tracking off,
// and the host hears the failure; the next tracking report asks the mount.
TEST_F(Pointing, AbortTriesEveryStepAndReportsAFailure) {
    const struct {
        const char* name;
        testing::ScriptedReply stop;
        testing::ScriptedReply trackingOff;
        int code;
    } cases[] = {
        {"both taken", {"1"}, {"1"}, result::Ok},
        {"stop refused", {"0"}, {"1"}, result::CommandFailed},
        {"stop unanswered", {""}, {"1"}, result::CommandFailed},
        {"tracking off refused", {"1"}, {"0"}, result::CommandFailed},
    };
    for (const auto& c : cases) {
        rig.serial->answer(":Q#", c.stop);
        rig.serial->answer(":ST0#", c.trackingOff);
        rig.serial->answer(":GLS#", statusReply('1'));
        bool on = false;
        double raRate = 0.0, decRate = 0.0;
        // Leaves a status in the cache before the abort. The counter then stands still, so the
        // ":GLS#" expected at the end can only come from the abort having made that status stale.
        ASSERT_EQ(mount().reportTrackingRates(on, raRate, decRate), result::Ok);
        forget();
        EXPECT_EQ(mount().abortMotion(), c.code) << c.name;
        // Both commands go out in this order whatever the first one returned; a failed stop must
        // not leave the tracking on.
        EXPECT_EQ(writes(), (Writes{":Q#", ":ST0#"})) << c.name;
        rig.serial->answer(":GLS#", statusReply('0'));
        forget();
        ASSERT_EQ(mount().reportTrackingRates(on, raRate, decRate), result::Ok);
        EXPECT_FALSE(on) << c.name;
        EXPECT_EQ(writes(), Writes{":GLS#"}) << c.name;
    }
}

TEST_F(Pointing, BeyondThePoleFollowsThePierSideDigitWithoutTheLock) {
    const struct {
        const char* positionReply;
        bool beyond;
    } cases[] = {{"+3240000006480000010#", true},
                 {"+3240000006480000000#", false},
                 {"+3240000006480000020#", false}};
    for (const auto& c : cases) {
        rig.serial->answer(":GEP#", c.positionReply);
        // The forced position read brings the scripted reply into the cache, from which the query
        // below answers. The digit that decides is the last but one: '1' is beyond the pole, '0'
        // and '2' are not.
        ASSERT_EQ(mount().finishSlew(), result::Ok);
        rig.mutex->locks = 0;
        // Starts as the opposite of the expected value, so a query that leaves its output alone
        // fails the case.
        bool beyond = !c.beyond;
        EXPECT_EQ(mount().queryBeyondPole(beyond), result::Ok);
        EXPECT_EQ(beyond, c.beyond) << c.positionReply;
        EXPECT_EQ(rig.mutex->locks, 0);
    }
}

TEST_F(Pointing, FlipHourAngleIsTheDegreesPastTheMeridianInHours) {
    // The sky turns 15 degrees an hour, so 14 degrees past the meridian make 14 / 15 = 0.933 h,
    // and 15 degrees make exactly one.
    EXPECT_DOUBLE_EQ(mount().reportFlipHourAngle(), 14.0 / 15.0);  // ":GMT#" 114# at link
    tolvane::testing::presetState(rig.mount->controller).meridianDegrees = 15;
    EXPECT_DOUBLE_EQ(mount().reportFlipHourAngle(), 1.0);
    tolvane::testing::presetState(rig.mount->controller).meridianDegrees = 0;
    EXPECT_DOUBLE_EQ(mount().reportFlipHourAngle(), 0.0);
    EXPECT_EQ(rig.mutex->locks, 0);
}

}  // namespace
}  // namespace tolvane
