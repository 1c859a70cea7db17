// INDI's standard properties as the base class brings them, on the driver's
// verbs: both axes at once, reversed motion, the park position in the mount,
// the guide rate, the custom rate, and the user's tracking after a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include "tests/indi/indi_driver_fixture.h"

namespace tolvane::indi_e2e {
namespace {

// A command list is compared whole and in order, so each request is awaited by its state before
// the next one goes out; indi_setprop returning 0 does not tell that the driver has acted.
TEST_F(IndiDriver, BothAxesMoveAtOnceAndEachStopsAlone) {
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Busy));
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_WE.MOTION_WEST=On"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_WE", Busy));
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=Off"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Idle));
    // Read once, without waiting: north has already reached Idle here, so Busy shows that its stop
    // left west moving.
    EXPECT_EQ(rig.get("TELESCOPE_MOTION_WE._STATE"), "Busy");
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_WE.MOTION_WEST=Off"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_WE", Idle));
    // Each start sends the rate and then the direction, so ":SR1#" comes twice. A stop ends one
    // axis only: ":qD#" for north, ":qR#" for west.
    EXPECT_EQ(rig.commandsSince(mark),
              (Commands{":SR1#", ":mn#", ":SR1#", ":mw#", ":qD#", ":qR#"}));
}

TEST_F(IndiDriver, ReversedMotionIsHonoured) {
    ASSERT_EQ(rig.set("TELESCOPE_REVERSE_MOTION.REVERSE_NS=On"), 0);
    // The reversal has to be in force before the motion is asked for, and the mark comes after it
    // so that the list below holds the motion alone.
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_REVERSE_MOTION.REVERSE_NS\"==1"));
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Busy));
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=Off"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Idle));
    // North goes out as ":ms#", yet the client still sees its own TELESCOPE_MOTION_NS turn Busy
    // and Idle. The stop is ":qD#", as for an unreversed move.
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":SR1#", ":ms#", ":qD#"}));
}

TEST_F(IndiDriver, TheParkPositionIsTheMountsInDegrees) {
    EXPECT_EQ(rig.get("TELESCOPE_PARK_OPTION.PARK_DEFAULT"), "") << "the mount has no default";
    EXPECT_EQ(rig.get("TELESCOPE_PARK_OPTION.PARK_WRITE_DATA"), "");
    // Only its presence counts: get gives "" for an element that is not there.
    EXPECT_FALSE(rig.get("DOME_POLICY.DOME_LOCKS").empty());
    std::size_t mark = rig.mark();
    std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_PARK_POSITION.PARK_AZ;PARK_ALT=180;20"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "TELESCOPE_PARK_POSITION", Ok));
    // Degrees go out in hundredths of an arcsecond, 360000 to the degree: 180 becomes 64800000,
    // padded to nine digits, and 20 becomes 7200000, padded to eight.
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":SPA064800000#", ":SPH07200000#"}));

    // Without a fresh mark the two commands above would be counted again, making four.
    mark = rig.mark();
    reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_PARK_OPTION.PARK_CURRENT=On"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "TELESCOPE_PARK_OPTION", Ok));
    const Commands stored = rig.commandsSince(mark);
    // Asserted, not expected, because the lines below index both entries. Only the prefixes are
    // compared, as the numbers depend on where the mount points.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].rfind(":SPA", 0), 0u);
    EXPECT_EQ(stored[1].rfind(":SPH", 0), 0u);
}

TEST_F(IndiDriver, TheGuideRateIsTheOneTheMovesUse) {
    EXPECT_DOUBLE_EQ(number("GUIDE_RATE.GUIDE_RATE_WE"), 1.0);
    EXPECT_DOUBLE_EQ(number("GUIDE_RATE.GUIDE_RATE_NS"), 1.0);
    EXPECT_NE(rig.set("GUIDE_RATE.GUIDE_RATE_WE=0.5"), 0) << "shown, not chosen";
}

// A custom rate inside the solar preset's window: the mount tracks solar, shown so, Alert.
TEST_F(IndiDriver, ACustomRateTheMountCannotHoldIsAlert) {
    // Tracking has to be on first: a mode chosen while the mount stands still is held until
    // TRACK_ON and would send nothing here.
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_STATE.TRACK_ON=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_TRACK_STATE", Busy));
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=15.0;0"), 0);
    ASSERT_TRUE(rig.awaitReport(reports, "TELESCOPE_TRACK_RATE", Idle)) << "waits for the mode";
    // A second mark, so that only reports made after the custom mode is asked for can satisfy the
    // wait for Alert.
    const std::size_t refusal = rig.reportMark();
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_CUSTOM=On"), 0);
    EXPECT_TRUE(rig.awaitReport(refusal, "TELESCOPE_TRACK_MODE", Alert));
    // The rate 15.0 ends as the solar command ":RT2#", and nothing else is sent. Waiting for Alert
    // first means the driver has answered before the log is read.
    EXPECT_EQ(rig.commandsSince(mark), Commands{":RT2#"});
    EXPECT_EQ(rig.get("TELESCOPE_TRACK_MODE.TRACK_CUSTOM"), "Off");
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_SOLAR\"==1"));
}

TEST_F(IndiDriver, TheUsersTrackingComesBackAfterALink) {
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_LUNAR=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_LUNAR\"==1"));
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_STATE.TRACK_ON=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_TRACK_STATE", Busy));
    ASSERT_EQ(rig.set("CONNECTION.DISCONNECT=On"), 0);
    ASSERT_TRUE(rig.awaitState("CONNECTION", Idle));
    // Taken once the link is down, so the ":RT1#" that started tracking before the disconnect
    // cannot pass for the restored one.
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("CONNECTION.CONNECT=On"), 0);
    ASSERT_TRUE(rig.awaitState("CONNECTION", Ok, 8s));
    // CONNECTION may turn Ok before the tracking is restored, so the command is waited for before
    // the log is copied.
    EXPECT_TRUE(rig.awaitCommand(mark, ":RT1#"));
    const Commands sent = rig.commandsSince(mark);
    // The search for ":RT1#" starts at the first ":RT3#", so the order RT3, RT1 passes and RT1,
    // RT3 fails. With no ":RT3#" at all, king is the end and the check fails too.
    const auto king = std::find(sent.begin(), sent.end(), ":RT3#");
    EXPECT_NE(std::find(king, sent.end(), ":RT1#"), sent.end()) << "after the link's King rate";
    EXPECT_EQ(rig.get("TELESCOPE_TRACK_MODE.TRACK_LUNAR"), "On");
}

// indiserver starts the driver again after SIGTERM; the saved mode is read back.
TEST_F(IndiDriver, TheSavedTrackingComesBackAfterADriverRestart) {
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_SOLAR=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_SOLAR\"==1"));
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_STATE.TRACK_ON=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_TRACK_STATE", Busy));
    // The restarted driver is a new process that knows the mode only from the saved configuration,
    // so the save must be finished before the signal.
    ASSERT_EQ(rig.set("CONFIG_PROCESS.CONFIG_SAVE=On"), 0);
    ASSERT_TRUE(rig.awaitState("CONFIG_PROCESS", Ok));
    ASSERT_TRUE(rig.signalDriver(SIGTERM));
    // Waits for the new process to show itself unconnected; a CONNECT sent earlier could be lost
    // with the old one.
    ASSERT_TRUE(rig.await("\"Tolvane.CONNECTION.CONNECT\"==0", 10s));
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("CONNECTION.CONNECT=On"), 0);
    ASSERT_TRUE(rig.awaitState("CONNECTION", Ok, 8s));
    EXPECT_TRUE(rig.awaitCommand(mark, ":RT2#"));
    EXPECT_EQ(rig.get("TELESCOPE_TRACK_MODE.TRACK_SOLAR"), "On");
}

}  // namespace
}  // namespace tolvane::indi_e2e
