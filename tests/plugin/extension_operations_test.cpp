/*
 * Exercises the driver's own extension capabilities: clock and site push, refusal reasons, mount
 * features, guide moves and mount status. A call runs from a capability object through the
 * driver's controller to a scripted serial peer, and the tests compare the result code, the
 * commands written and the refusal kept for the host to read. Answers must be scripted before the
 * action that needs them. The last status read is shared by the operations, so a test that needs a
 * fresh one expires the watches or moves the counter on, and forget() clears the record of writes
 * between steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::ScriptedReply;
using testing::FakeTextSink;
using testing::LinkedDriverTest;
using testing::statusReply;
using testing::Writes;

// System state codes as they stand in the mount's status reply, passed to statusReply to build
// one.
constexpr char ParkedState = '6';
constexpr char SlewingState = '2';
// Scripted for :GUT# so that the readiness check can read the UTC offset. Its tail is the same
// 0730555200000 that a clock push sends in :SUT.
constexpr char TimeZoneReply[] = "+06000730555200000#";

// Reads the text through a sink, as a host does. It is empty when no refusal is kept, and reading
// does not clear it: the code can still be asked for afterwards.
std::string refusalText(X2Mount& mount) {
    FakeTextSink sink;
    mount.refusalReason.reportLastRefusal(sink);
    return sink.text;
}

TEST(ExtensionCapabilities, LookupAnswersEachOfOurOwnIdentifiers) {
    DriverRig rig;
    X2Mount& mount = *rig.mount;
    // These capabilities are members of the driver, not bases of it, so the expected pointer is
    // the interface of the member and not a cast of the driver itself.
    const struct {
        const char* identifier;
        void* expected;
    } cases[] = {
        {capability::ClockAndSitePush,
         static_cast<ClockAndSitePushInterface*>(&mount.clockAndSitePush)},
        {capability::RefusalReason, static_cast<RefusalReasonInterface*>(&mount.refusalReason)},
        {capability::MountFeatures, static_cast<MountFeaturesInterface*>(&mount.mountFeatures)},
        {capability::GuideMove, static_cast<GuideMoveInterface*>(&mount.guideMove)},
        {capability::MountStatus, static_cast<MountStatusInterface*>(&mount.mountStatus)},
        {capability::CustomTracking,
         static_cast<CustomTrackingInterface*>(&mount.customTracking)},
        {capability::LinkChoices, static_cast<LinkChoicesInterface*>(&mount.linkChoices)},
    };
    for (const auto& c : cases) {
        void* answer = nullptr;
        EXPECT_EQ(mount.lookupCapability(c.identifier, &answer), result::Ok);
        EXPECT_EQ(answer, c.expected) << c.identifier;
    }
}

// The check for a link comes before anything else, so the port sees no write. confirmZeroPosition
// sends nothing even when linked, yet it is refused as well, and its flag must stay false.
TEST(ExtensionCapabilities, RefuseWhileNotLinkedWithNothingOnTheWire) {
    DriverRig rig;
    X2Mount& mount = *rig.mount;
    FakeTextSink verdict;
    SlewReadiness readiness;
    int degrees = 0;
    int treatment = 0;
    double azimuth = 0.0;
    double altitude = 0.0;
    EXPECT_EQ(mount.clockAndSitePush.pushClockNow(), result::NotLinked);
    EXPECT_EQ(mount.clockAndSitePush.pushSiteNow(), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.searchMechanicalZero(), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.confirmZeroPosition(), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.storeAltitudeLimit(10), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.reportAltitudeLimit(degrees), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.reportMeridianTreatment(treatment, degrees), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.reportParkPosition(azimuth, altitude), result::NotLinked);
    EXPECT_EQ(mount.mountFeatures.reportSlewReadiness(readiness, verdict), result::NotLinked);
    EXPECT_EQ(mount.guideMove.startGuideMove(move_direction::North), result::NotLinked);
    EXPECT_EQ(mount.mountStatus.reportTrackingRateCode(degrees), result::NotLinked);
    EXPECT_EQ(mount.mountStatus.reportMountSite(azimuth, altitude), result::NotLinked);
    EXPECT_TRUE(rig.serial->writes().empty());
    EXPECT_FALSE(mount.zeroPositionDone);
}

using ExtensionOperations = LinkedDriverTest;

// Clock and site are independent pushes. The clock goes as daylight saving, UTC offset, then date
// and time; the site goes as latitude, then longitude.
TEST_F(ExtensionOperations, PushClockAndSiteSeparately) {
    testing::answerClockAndSitePush(*rig.serial);
    EXPECT_EQ(mount().clockAndSitePush.pushClockNow(), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SDS1#", ":SG+60#", ":SUT0730555200000#"}));
    forget();
    EXPECT_EQ(mount().clockAndSitePush.pushSiteNow(), result::Ok);
    // Angles travel in hundredths of an arcsecond, 360000 to a degree, so +16380000 is 45.5
    // degrees and -25650000 is -71.25. The closing status read is needed because site queries are
    // answered from the last status, which would otherwise still hold the old site.
    EXPECT_EQ(writes(), (Writes{":SLA+16380000#", ":SLO-25650000#", ":GLS#"}));
}

TEST_F(ExtensionOperations, PushPassesTheMountsRefusalUp) {
    testing::answerClockAndSitePush(*rig.serial);
    // The second of three steps goes unanswered. The push stops there, so :SUT is never sent, and
    // the code tells of a time-out, not a refusal.
    rig.serial->silence(":SG+60#");
    EXPECT_EQ(mount().clockAndSitePush.pushClockNow(), result::ReplyTooShort);
    EXPECT_EQ(writes(), (Writes{":SDS1#", ":SG+60#"}));
    EXPECT_EQ(mount().refusalReason.lastRefusalCode(), result::ReplyTooShort);
    EXPECT_EQ(refusalText(mount()), "the mount did not answer the UTC offset in time");
}

// Each failure names its step and its kind; a time-out is never called a refusal.
TEST_F(ExtensionOperations, TheLastFailedStepIsNamedWithItsKind) {
    // The scripted port returns this as its own error. It must come through unchanged as the code
    // and be quoted in the text.
    constexpr int PortVanished = 10013;
    // Each row spoils one answer and runs one operation. The head is the command without its
    // argument and closing mark, so :SLO-25650000# is reported as :SLO. Reply "0" is a refusal, an
    // empty reply is silence, and an answer that cannot be read is garbled.
    const struct {
        const char* name;
        const char* command;
        ScriptedReply reply;
        int (*action)(X2Mount&);
        const char* head;
        int code;
        int kind;
        const char* stepName;
        const char* reason;
    } cases[] = {
        {"refused longitude", ":SLO-25650000#", {"0"},
         [](X2Mount& m) { return m.clockAndSitePush.pushSiteNow(); }, ":SLO", result::Refused,
         failure_kind::Refused, "the site's longitude", "the mount refused the site's longitude"},
        {"refused target", ":SRA000000000#", {"0"},
         [](X2Mount& m) {
             // Zero coordinates make the command exactly :SRA000000000#, the text the refusal is
             // scripted for.
             double ra = 0.0;
             double dec = 0.0;
             return m.startSlewTo(ra, dec);
         },
         ":SRA", result::Refused, failure_kind::Refused, "the target's right ascension",
         "the mount refused the target's right ascension"},
        {"rejected slew", ":MS1#", {"0"},
         [](X2Mount& m) {
             double ra = testing::TargetRa;
             double dec = testing::TargetDec;
             return m.startSlewTo(ra, dec);
         },
         ":MS1", result::SlewRejected, failure_kind::Refused, "the slew",
         "the mount rejected the slew: the target may be below its altitude limit or past its "
         "limits"},
        {"silent position", ":GEP#", {""},
         [](X2Mount& m) {
             // An empty answer means silence, so the code is ReplyTooShort and the wording speaks
             // of time, not of a refusal.
             double ra = 0.0;
             double dec = 0.0;
             return m.reportRaDec(ra, dec);
         },
         ":GEP", result::ReplyTooShort, failure_kind::Silent, "the position query",
         "the mount did not answer the position query in time"},
        {"garbled park position", ":GPC#", {std::string(18, 'x')},
         [](X2Mount& m) {
             // The 18 characters are enough to count as an answer, so this fails on its content
             // and not as a time-out.
             double azimuth = 0.0;
             double altitude = 0.0;
             return m.mountFeatures.reportParkPosition(azimuth, altitude);
         },
         ":GPC", result::ReplyGarbled, failure_kind::Garbled, "the park position query",
         "the mount's answer to the park position query was garbled (line noise, or a late "
         "reply)"},
        {"line gone", ":MSH#", {"", PortVanished},
         [](X2Mount& m) { return m.mountFeatures.searchMechanicalZero(); }, ":MSH", PortVanished,
         failure_kind::LineGone, "the zero position search",
         "the serial line failed during the zero position search (error 10013)"},
        {"own refusal", ":GLS#", {testing::siteUnsetStatusReply()},
         [](X2Mount& m) {
             // The driver itself refuses here, after reading a status without a site. No step of
             // the slew was sent, so the head and the step's name are empty and the kind is
             // NotSent.
             double ra = testing::TargetRa;
             double dec = testing::TargetDec;
             return m.startSlewTo(ra, dec);
         },
         "", result::LocationNotSet, failure_kind::NotSent, "", "the mount's site is not set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good answers go in first and the row's bad one last, so that it replaces the good
        // one for the same command.
        answerHostCommands(*rig.serial);
        testing::answerClockAndSitePush(*rig.serial);
        rig.serial->answer(c.command, c.reply);
        // Without this a position or status read a moment ago could serve again, and the spoiled
        // command would never be sent.
        expireWatches();
        // Only failure is checked here, because the code the host hears can differ from the
        // step's: a rejected slew reaches it as CommandFailed while the step keeps SlewRejected.
        EXPECT_NE(c.action(mount()), result::Ok);
        FailedStep step;
        FakeTextSink name;
        mount().refusalReason.reportLastFailedStep(step, name);
        EXPECT_STREQ(step.commandHead, c.head);
        EXPECT_EQ(step.code, c.code);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(name.text, c.stepName);
        EXPECT_EQ(refusalText(mount()), c.reason);
        EXPECT_EQ(mount().refusalReason.lastRefusalCode(), c.code);
    }
    // Forgetting brings back the state before any failure: code Ok and an empty text.
    mount().refusalReason.forgetLastRefusal();
    EXPECT_EQ(mount().refusalReason.lastRefusalCode(), result::Ok);
    EXPECT_EQ(refusalText(mount()), "");
}

// An operation that puts a step's failure in a code of its own keeps the step's
// kind; a failure the operation let pass is no refusal of it.
TEST_F(ExtensionOperations, TheFailedStepKeepsItsTrueKind) {
    // Code and kind are listed apart because they may disagree. A date left unanswered ends the
    // push with the code Refused, yet its kind is Silent and the text speaks of time. In the last
    // two rows the status read fails but does not stop the slew.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, ScriptedReply>> replies;
        int (*action)(X2Mount&);
        int code;  // the operation's, as the host hears it
        int kind;
        const char* reason;
    } cases[] = {
        {"a date not answered",
         {{":SUT0730555200000#", {""}}},
         [](X2Mount& m) { return m.clockAndSitePush.pushClockNow(); }, result::Refused,
         failure_kind::Silent, "the mount did not answer the date and time in time"},
        {"a park refused", {{":MP1#", {"0"}}}, [](X2Mount& m) { return m.beginPark(); },
         result::CommandFailed, failure_kind::Refused, "the mount refused the park"},
        {"a slew rejected after a status time-out",
         {{":GLS#", {""}}, {":MS1#", {"0"}}},
         [](X2Mount& m) {
             // Two steps fail here, first the status and then the slew itself. The one that ended
             // the operation is kept, so the reason is the rejection and not the time-out.
             double ra = testing::TargetRa;
             double dec = testing::TargetDec;
             return m.startSlewTo(ra, dec);
         },
         result::SlewRejected, failure_kind::Refused,
         "the mount rejected the slew: the target may be below its altitude limit or past its "
         "limits"},
        {"a slew taken after a status time-out",
         {{":GLS#", {""}}},
         [](X2Mount& m) {
             // The slew is taken although the status timed out. An operation that succeeds leaves
             // no refusal behind, hence kind None and an empty text.
             double ra = testing::TargetRa;
             double dec = testing::TargetDec;
             return m.startSlewTo(ra, dec);
         },
         result::Ok, failure_kind::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerHostCommands(*rig.serial);
        testing::answerClockAndSitePush(*rig.serial);
        // Puts a good status back after a row that silenced it. It comes before the row's own
        // replies, which may silence it again.
        rig.serial->answer(":GLS#", statusReply('1'));
        for (const auto& [command, reply] : c.replies) rig.serial->answer(command, reply);
        expireWatches();
        // Clears what the row before left, so that the last row's None can only come from its own
        // operation.
        mount().refusalReason.forgetLastRefusal();
        const int outcome = c.action(mount());
        // Compares success with success only: the value returned may be a general failure, while
        // the exact code is checked through the capability below.
        EXPECT_EQ(outcome == result::Ok, c.code == result::Ok);
        FailedStep step;
        FakeTextSink name;
        mount().refusalReason.reportLastFailedStep(step, name);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(mount().refusalReason.lastRefusalCode(), c.code);
        EXPECT_EQ(refusalText(mount()), c.reason);
    }
}

// A yes-or-no answer cannot carry its failure: the capability does.
TEST_F(ExtensionOperations, AFailedAnswerLeavesItsStep) {
    // queryParked has no result code to return, so the time-out of its status query can be learned
    // only from the refusal capability.
    rig.serial->silence(":GLS#");
    expireWatches();
    mount().refusalReason.forgetLastRefusal();
    mount().queryParked();
    EXPECT_EQ(mount().refusalReason.lastRefusalCode(), result::ReplyTooShort);
    EXPECT_EQ(refusalText(mount()), "the mount did not answer the status query in time");
}

TEST_F(ExtensionOperations, RefusedSlewIsExplainedWhileTheHostSees206) {
    // The host gets the same CommandFailed for all three rows, and the capability tells them
    // apart. The unset site is paired with a slew reply of "1", so that refusal must come from the
    // status alone. The other two share the reply "0" and the code SlewRejected; the parked state
    // in the status changes the wording.
    const struct {
        const char* name;
        std::string status;
        const char* slewReply;
        int code;
        const char* reason;
    } cases[] = {
        {"site unset", testing::siteUnsetStatusReply(), "1", result::LocationNotSet,
         "the mount's site is not set"},
        {"below the limit", statusReply('1'), "0", result::SlewRejected,
         "the mount rejected the slew: the target may be below its altitude limit or past its "
         "limits"},
        {"parked", statusReply(ParkedState), "0", result::SlewRejected,
         "the mount is parked: unpark first"},
    };
    for (const auto& c : cases) {
        rig.serial->answer(":GLS#", c.status);
        rig.serial->answer(":MS1#", c.slewReply);
        double ra = testing::TargetRa;
        double dec = testing::TargetDec;
        EXPECT_EQ(mount().startSlewTo(ra, dec), result::CommandFailed) << c.name;
        EXPECT_EQ(mount().refusalReason.lastRefusalCode(), c.code) << c.name;
        EXPECT_EQ(refusalText(mount()), c.reason) << c.name;
    }
}

TEST_F(ExtensionOperations, MountFeaturesSendTheDialogsCommands) {
    for (const char* command : {":MSH#", ":MH#", ":SAL+10#", ":SMT115#", ":SPA008100000#",
                                ":SPH03240000#", ":Sa+32400000#", ":Sz000000000#", ":MSS#"})
        rig.serial->answer(command, "1");
    // Traces arguments to the wire. The park azimuth 1.5 is in hours: times 15 is 22.5 degrees,
    // times 360000 is 8100000, padded to nine digits. The altitude 9.0 is in degrees and gives
    // 03240000 in eight. Flip treatment 1 at 15 degrees is written as :SMT115#. The flats position
    // is altitude 90 degrees, or 32400000, at azimuth zero.
    const struct {
        const char* name;
        int (*action)(MountFeaturesInterface&);
        Writes expected;
    } cases[] = {
        {"zero search",
         [](MountFeaturesInterface& m) { return m.searchMechanicalZero(); },
         {":MSH#"}},
        {"go to zero", [](MountFeaturesInterface& m) { return m.gotoZeroPosition(); }, {":MH#"}},
        {"altitude limit",
         [](MountFeaturesInterface& m) { return m.storeAltitudeLimit(10); },
         {":SAL+10#"}},
        {"meridian flip at 15",
         [](MountFeaturesInterface& m) { return m.storeMeridianTreatment(1, 15); },
         {":SMT115#"}},
        {"park position",
         [](MountFeaturesInterface& m) { return m.storeParkPosition(1.5, 9.0); },
         {":SPA008100000#", ":SPH03240000#"}},
        {"flats",
         [](MountFeaturesInterface& m) { return m.gotoFlatsPosition(); },
         {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"}},
    };
    for (const auto& c : cases) {
        // Clears the record so that a row is compared with its own commands alone.
        forget();
        EXPECT_EQ(c.action(mount().mountFeatures), result::Ok) << c.name;
        EXPECT_EQ(writes(), c.expected) << c.name;
    }
}

// Three things go into the verdict: a valid site, a UTC offset that could be read and a zero
// position confirmed during this link. Here the first two hold from the start, so the text depends
// on the third.
TEST_F(ExtensionOperations, VerdictNeedsTheZeroPositionConfirmed) {
    rig.serial->answer(":GUT#", TimeZoneReply);
    rig.serial->answer(":MSH#", "1");
    FakeTextSink verdict;
    SlewReadiness readiness;
    EXPECT_EQ(mount().mountFeatures.reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Do Not Slew: the zero position is not confirmed since the link");
    EXPECT_TRUE(readiness.siteValid);
    EXPECT_TRUE(readiness.utcOffsetRead);
    EXPECT_FALSE(readiness.zeroPositionConfirmed);
    EXPECT_EQ(writes(), (Writes{":GUT#"})) << "the link's status is a second old at most";

    // Taken, then seen slewing, then stopped at the zero position: only then confirmed.
    EXPECT_EQ(mount().mountFeatures.searchMechanicalZero(), result::Ok);
    // Feeds in the states that follow a search, slewing and then stopped at zero. The text checked
    // at the top of a pass is the one left by the report before it, so the second pass proves that
    // slewing alone does not confirm.
    for (const char state : {'2', '7'}) {
        EXPECT_EQ(verdict.text, "Do Not Slew: the zero position is not confirmed since the link");
        rig.serial->answer(":GLS#", statusReply(state));
        // 1100 ms makes the status older than the second it may serve, so the report reads the new
        // state.
        rig.counter.advanceMs(1100);
        EXPECT_EQ(mount().mountFeatures.reportSlewReadiness(readiness, verdict), result::Ok);
    }
    EXPECT_EQ(verdict.text, "Good to Slew");

    // A new link starts unconfirmed, since the mount may have been moved or restarted in between.
    mount().closeLink();
    rig.link();
    answerHostCommands(*rig.serial);
    rig.serial->answer(":GUT#", TimeZoneReply);
    EXPECT_EQ(mount().mountFeatures.reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Do Not Slew: the zero position is not confirmed since the link")
        << "the confirmation lasts one link";
    // The other way to confirm: the user vouches for the position, and no search or state change
    // is needed.
    EXPECT_EQ(mount().mountFeatures.confirmZeroPosition(), result::Ok);
    EXPECT_EQ(mount().mountFeatures.reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Good to Slew");
}

TEST_F(ExtensionOperations, GuideMoveNeverAbortsASlewNorLeavesThePark) {
    // State 4 is refused with the same code as state 2, so both count as slewing here. Neither
    // kind of move may send a speed or a direction in these states.
    const struct {
        char state;
        int code;
    } refusals[] = {{SlewingState, result::MountSlewing},
                    {'4', result::MountSlewing},
                    {ParkedState, result::MountParked}};
    for (const auto& r : refusals) {
        forget();
        rig.serial->answer(":GLS#", statusReply(r.state));
        // Makes the first of the two calls read the status. The second reads it again without
        // help, because a slewing or parked status is not reused: it may have ended since.
        expireWatches();
        EXPECT_EQ(mount().guideMove.startGuideMove(move_direction::North), r.code) << r.state;
        EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::East, 6), r.code) << r.state;
        EXPECT_EQ(writes(), (Writes{":GLS#", ":GLS#"})) << "a slew or park is read again";
    }

    forget();
    // No watch is expired here. The last status said parked, so the next move asks again by itself
    // and finds the mount free.
    rig.serial->answer(":GLS#", statusReply('1'));
    EXPECT_EQ(mount().guideMove.startGuideMove(move_direction::West), result::Ok);
    EXPECT_EQ(mount().guideMove.endGuideMove(), result::Ok);
    // Speed first, then direction. West runs on the right ascension axis, so the stop is :qR#; the
    // declination axis would need :qD#.
    EXPECT_EQ(writes(), (Writes{":GLS#", ":SR1#", ":mw#", ":qR#"}));
}

// A still status is trusted as long as the host's once-a-second tracking poll
// keeps it; a goto, park or unpark of this link makes the next move read again.
TEST_F(ExtensionOperations, AMoveReadsTheStatusOnlyWhenTheLastReadIsOld) {
    // No status query goes out, because the one read when the link was made is still young enough.
    EXPECT_EQ(mount().guideMove.startGuideMove(move_direction::South), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SR1#", ":ms#"}));
    forget();
    // Brackets the age limit: the status still serves after 1450 ms but not after 1550, so the
    // limit lies between the two.
    rig.counter.advanceMs(1450);
    EXPECT_EQ(mount().guideMove.startGuideMove(move_direction::North), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SR1#", ":mn#"}));
    forget();
    rig.counter.advanceMs(100);
    EXPECT_EQ(mount().guideMove.startGuideMove(move_direction::North), result::Ok);
    EXPECT_EQ(writes(), (Writes{":GLS#", ":SR1#", ":mn#"}));

    forget();
    rig.serial->answer(":MP1#", "1");
    // The status was read just before this, so by its age it would still serve and would let the
    // move through. Sending the park makes it count as old, and the next move finds the mount
    // parked.
    ASSERT_EQ(mount().beginPark(), result::Ok);
    rig.serial->answer(":GLS#", statusReply(ParkedState));
    EXPECT_EQ(mount().guideMove.startGuideMove(move_direction::North), result::MountParked);
    EXPECT_EQ(writes(), (Writes{":MP1#", ":GLS#"})) << "the park just sent is not yet in the status";
}

TEST_F(ExtensionOperations, BothAxesMoveAtOnceAndEachStopsAlone) {
    // The speed on the wire is the rate index plus one, so index 3 is sent as :SR4#. A second axis
    // may start while the first runs because both use the same index, and stopping one leaves the
    // other moving.
    EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::North, 3), result::Ok);
    EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::East, 3), result::Ok);
    EXPECT_EQ(mount().guideMove.endAxisMove(jog::DecAxis), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SR4#", ":mn#", ":SR4#", ":me#", ":qD#"}));
    EXPECT_TRUE(mount().controller.state().axisMoving[jog::RaAxis]);

    forget();
    // Right ascension still runs at index 3, so index 5 is refused before anything is written: the
    // new speed would change the moving axis too. Once that axis has stopped, the same call is
    // accepted.
    EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::South, 5),
              result::OtherAxisAtAnotherSpeed);
    EXPECT_EQ(writes(), Writes{}) << "the mount has one speed for both axes";
    EXPECT_EQ(refusalText(mount()),
              "the other axis moves at another speed, and the mount has one speed for both");
    EXPECT_EQ(mount().guideMove.endAxisMove(jog::RaAxis), result::Ok);
    EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::South, 5), result::Ok);
    EXPECT_EQ(writes(), (Writes{":qR#", ":SR6#", ":ms#"}));

    forget();
    // One stop ends both axes and clears both moving marks. Without that, the move at index 0
    // would be refused because declination was running at index 5.
    EXPECT_EQ(mount().guideMove.stopAllMotion(), result::Ok);
    EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::West, 0), result::Ok)
        << "nothing moves after the stop";
    EXPECT_EQ(writes(), (Writes{":Q#", ":SR1#", ":mw#"}));
}

// This link has started no move, yet both stops are written. The driver's marks cannot tell of a
// move begun before the link, so a stop must never be skipped on their word.
TEST_F(ExtensionOperations, AnAxisStopIsSentEvenForAMoveOfAnEarlierLink) {
    EXPECT_EQ(mount().guideMove.endAxisMove(jog::DecAxis), result::Ok);
    EXPECT_EQ(mount().guideMove.endAxisMove(jog::RaAxis), result::Ok);
    EXPECT_EQ(writes(), (Writes{":qD#", ":qR#"}));

    forget();
    // The values just outside the ranges: directions run from 0 to 3 and rate indexes from 0 to
    // JogRateCount - 1. They are refused before the wire, so no speed is sent either.
    const struct {
        int direction;
        int rateIndex;
    } impossible[] = {
        {-1, 0}, {4, 0}, {move_direction::North, -1}, {move_direction::North, JogRateCount}};
    for (const auto& c : impossible)
        EXPECT_EQ(mount().guideMove.startAxisMove(c.direction, c.rateIndex), result::Refused)
            << c.direction;
    // There are two axes, so 2 is the first number past the end.
    EXPECT_EQ(mount().guideMove.endAxisMove(2), result::Refused);
    EXPECT_EQ(writes(), Writes{});

    // An unanswered stop returns its time-out and leaves the axis marked as moving, since the
    // mount may not have heard it.
    rig.serial->silence(":qD#");
    EXPECT_EQ(mount().guideMove.startAxisMove(move_direction::North, 0), result::Ok);
    EXPECT_EQ(mount().guideMove.endAxisMove(jog::DecAxis), result::ReplyTooShort);
    EXPECT_TRUE(mount().controller.state().axisMoving[jog::DecAxis]) << "not known stopped";
}

// The rate is reported as a fixed multiple of 1.0 and not asked of the mount, so unlike the other
// reports it works without a link.
TEST(ExtensionCapabilities, TheGuideRateNeedsNoLink) {
    DriverRig rig;
    double multiple = 0.0;
    EXPECT_EQ(rig.mount->guideMove.reportGuideRate(multiple), result::Ok);
    EXPECT_EQ(multiple, 1.0);
}

TEST_F(ExtensionOperations, MountStatusIsTheLastStatusReadAndSendsNothing) {
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int code = -1;
    double latitude = 0.0;
    double eastLongitude = 0.0;
    // Answered from the status read when the link was made, so no command is written.
    EXPECT_EQ(mount().mountStatus.reportMountSite(latitude, eastLongitude), result::Ok);
    EXPECT_DOUBLE_EQ(latitude, -54.0);
    EXPECT_DOUBLE_EQ(eastLongitude, 20.0);
    EXPECT_EQ(mount().mountStatus.reportTrackingRateCode(code), result::Ok);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(writes(), Writes{});

    // This longitude and latitude together make the site count as unset, while the rest of the
    // status stays usable.
    testing::StatusFields fields;
    fields.trackingRateCode = '3';
    fields.gpsState = '1';
    fields.longitude = "+00000000";
    fields.latitude = "32400000";
    rig.serial->answer(":GLS#", statusReply(fields));
    // Reads the status through the controller, because the capability itself never asks the mount.
    // The forget() after it drops that :GLS# from the record, so the empty record checked below
    // covers the reports alone.
    ASSERT_EQ(mount().controller.getStatus(), result::Ok);
    forget();
    EXPECT_EQ(mount().mountStatus.reportTrackingRateCode(code), result::Ok);
    EXPECT_EQ(code, 3);
    // The site alone answers with an error when it is unset. The full report still succeeds and
    // says so in its siteSet field, leaving the caller to check it before using the coordinates.
    EXPECT_EQ(mount().mountStatus.reportMountSite(latitude, eastLongitude), result::LocationNotSet);
    MountStatusReport status;
    EXPECT_EQ(mount().mountStatus.reportMountStatus(status), result::Ok);
    EXPECT_EQ(status.systemState, 1);
    EXPECT_STREQ(status.systemStateWords, "tracking with PEC disabled");
    EXPECT_STREQ(status.gpsStateWords, "Working not Received Data");
    EXPECT_STREQ(status.timeSourceWords, "RS232 or Ethernet");
    EXPECT_STREQ(status.trackingRateWords, "King rate");
    EXPECT_TRUE(status.tracking);
    EXPECT_FALSE(status.parked);
    EXPECT_FALSE(status.siteSet);
    EXPECT_EQ(writes(), Writes{});

    // The same report object is filled again, so its flags must be written both ways: tracking
    // goes from true to false, while parked and siteSet become true.
    rig.serial->answer(":GLS#", statusReply('6'));
    ASSERT_EQ(mount().controller.getStatus(), result::Ok);
    EXPECT_EQ(mount().mountStatus.reportMountStatus(status), result::Ok);
    EXPECT_TRUE(status.parked);
    EXPECT_FALSE(status.tracking);
    EXPECT_TRUE(status.siteSet);
    EXPECT_DOUBLE_EQ(status.latitude, -54.0);
    EXPECT_DOUBLE_EQ(status.eastLongitude, 20.0);
}

}  // namespace
}  // namespace tolvane
