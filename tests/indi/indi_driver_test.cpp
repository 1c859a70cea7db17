// Targets stay well above the horizon of the simulator's site (latitude 45.5)
// at any sidereal time: the mount refuses slews below its altitude limit.
// indi_tolvane_telescope under indiserver, against tolvane-sim: INDI's own
// clients drive it; every case checks the bytes on the wire and the states.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/indi/indi_driver_fixture.h"

namespace tolvane::indi_e2e {
namespace {

TEST_F(IndiDriver, ConnectsShowsTheMountAndKeepsThePortInItsConfiguration) {
    // This must be an ASSERT: front() on an empty vector is undefined behaviour, so the test has
    // to end here when nothing reached the wire.
    ASSERT_FALSE(rig.wire().empty());
    EXPECT_EQ(rig.wire().front().text, ":MountInfo#");
    EXPECT_FALSE(rig.get("MOUNT_INFO.MODEL").empty());
    EXPECT_FALSE(rig.get("MOUNT_INFO.FIRMWARE").empty());
    EXPECT_EQ(rig.get("TELESCOPE_SLEW_RATE.256x"), "Off");
    EXPECT_EQ(rig.set("CONFIG_PROCESS.CONFIG_SAVE=On"), 0);
    // The save has to be reported Ok before the file is opened; otherwise the text could be read
    // before the driver has written it.
    ASSERT_TRUE(rig.awaitState("CONFIG_PROCESS", Ok));
    std::ifstream config(rig.folder() + "/.indi/Tolvane_config.xml");
    std::stringstream text;
    text << config.rdbuf();
    EXPECT_NE(text.str().find(rig.folder() + "/mount"), std::string::npos) << text.str();
}

TEST_F(IndiDriver, GotoIsFollowedToItsEndThenSyncAndAbort) {
    // A mark is a position in the wire log. Taken before a request, it limits commandsSince to
    // what came after it, so the commands of the link are not compared.
    std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=5.5;60"), 0);
    // The driver follows the slew for at least the plug-in's 2 s between slew polls.
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok, 20s));
    // Coordinates go out in hundredths of an arcsecond. RA 5.5 h is 5.5 * 15 = 82.5 degrees, times
    // 360,000 gives 29,700,000; Dec 60 gives 21,600,000. The slew command comes last, after both
    // target coordinates.
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":SRA029700000#", ":Sd+21600000#", ":MS1#"}));
    EXPECT_NEAR(number("EQUATORIAL_EOD_COORD.RA"), 5.5, 0.01);
    EXPECT_NEAR(number("EQUATORIAL_EOD_COORD.DEC"), 60.0, 0.1);

    mark = rig.mark();
    // Each indi_setprop is a connection of its own: the next waits for the last to be taken.
    ASSERT_EQ(rig.set("ON_COORD_SET.SYNC=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.ON_COORD_SET.SYNC\"==1"));
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=6;61"), 0);
    // The property is still Ok from the goto, so waiting for the state alone could succeed before
    // the sync is sent. The command is awaited first to make the comparison below see all three.
    EXPECT_TRUE(rig.awaitCommand(mark, ":CM#"));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok));
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":SRA032400000#", ":Sd+21960000#", ":CM#"}));

    // Back to TRACK, so that the next coordinates start a slew again; left on SYNC they would be
    // sent with :CM# and there would be no motion to abort.
    ASSERT_EQ(rig.set("ON_COORD_SET.TRACK=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.ON_COORD_SET.TRACK\"==1"));
    mark = rig.mark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=18;80"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    ASSERT_EQ(rig.set("TELESCOPE_ABORT_MOTION.ABORT=On"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_ABORT_MOTION", Ok));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Idle));
    // An abort is two commands: :Q# ends the slew and :ST0# turns tracking off. The coordinates go
    // back to Idle, not Ok, since the target was not reached.
    EXPECT_EQ(rig.commandsSince(mark),
              (Commands{":SRA097200000#", ":Sd+28800000#", ":MS1#", ":Q#", ":ST0#"}));
}

TEST_F(IndiDriver, ParkRefusesGotosUntilUnparked) {
    std::size_t mark = rig.mark();
    // Reports have a mark of their own. awaitReport accepts a state only if it was reported after
    // that mark, so an Ok or Alert left by an earlier request cannot satisfy the wait.
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_PARK.PARK=On"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "TELESCOPE_PARK", Ok, 20s));
    EXPECT_EQ(rig.get("TELESCOPE_PARK.PARK"), "On");
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":MP1#"}));

    mark = rig.mark();
    std::size_t refusals = rig.reportMark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=5;30"), 0);
    EXPECT_TRUE(rig.awaitReport(refusals, "EQUATORIAL_EOD_COORD", Alert));
    // This driver names its pulse properties TELESCOPE_TIMED_GUIDE_*. The shorter name must not
    // exist, which the setter tells by returning 1 instead of 0.
    ASSERT_EQ(rig.set("TIMED_GUIDE_NS.TIMED_GUIDE_N=100"), 1) << "no such property";
    refusals = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=100"), 0);
    EXPECT_TRUE(rig.awaitReport(refusals, "TELESCOPE_TIMED_GUIDE_NS", Alert));
    for (const char* motion :
         {"TELESCOPE_MOTION_WE.MOTION_WEST=On", "TELESCOPE_TRACK_STATE.TRACK_ON=On"}) {
        refusals = rig.reportMark();
        ASSERT_EQ(rig.set(motion), 0);
        // The property is the text before the dot: "TELESCOPE_MOTION_WE.MOTION_WEST=On" gives
        // "TELESCOPE_MOTION_WE".
        const std::string property = std::string(motion).substr(0, std::string(motion).find('.'));
        EXPECT_TRUE(rig.awaitReport(refusals, property, Alert)) << motion;
    }
    // The mark dates from before the refused goto, so this one check covers the goto, the pulse,
    // the move and the tracking switch together.
    EXPECT_EQ(rig.commandsSince(mark), Commands{});

    ASSERT_EQ(rig.set("TELESCOPE_PARK.UNPARK=On"), 0);
    // TELESCOPE_PARK is already Ok from parking, so the switch is awaited first; the state alone
    // would not show that UNPARK was taken.
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_PARK.UNPARK\"==1"));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Ok, 10s));
    EXPECT_EQ(rig.get("TELESCOPE_PARK.UNPARK"), "On");
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":MP0#"}));
}

TEST_F(IndiDriver, TrackingModesCustomRateAndTrackingOffAndOn) {
    // The mount's King rate of the link is the mode shown, and TRACK_ON starts it.
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_KING\"==1"));
    // The steps build on each other and must stay in this order. A rate set while King is in force
    // is only kept, with nothing sent; choosing TRACK_CUSTOM then sends it. Once custom is in
    // force, a new rate goes out at once, and TRACK_ON sends rate and mode again before :ST1#. The
    // rate is in ten-thousandths of sidereal, about 15.041 arcseconds per second: 14.0 / 15.041 =
    // 0.9308 gives 09308, and 15.5 / 15.041 = 1.0305 gives 10305.
    const struct {
        std::vector<std::string> assignments;
        Commands expected;
    } steps[] = {
        {{"TELESCOPE_TRACK_STATE.TRACK_ON=On"}, {":RT3#", ":ST1#"}},
        {{"TELESCOPE_TRACK_MODE.TRACK_LUNAR=On"}, {":RT1#"}},
        {{"TELESCOPE_TRACK_MODE.TRACK_SOLAR=On"}, {":RT2#"}},
        {{"TELESCOPE_TRACK_MODE.TRACK_KING=On"}, {":RT3#"}},
        {{"TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=14.0;0"}, {}},
        {{"TELESCOPE_TRACK_MODE.TRACK_CUSTOM=On"}, {":RR09308#", ":RT4#"}},
        {{"TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=15.5;0"}, {":RR10305#", ":RT4#"}},
        {{"TELESCOPE_TRACK_STATE.TRACK_OFF=On"}, {":ST0#"}},
        {{"TELESCOPE_TRACK_STATE.TRACK_ON=On"}, {":RR10305#", ":RT4#", ":ST1#"}},
        {{"TELESCOPE_TRACK_MODE.TRACK_SIDEREAL=On"}, {":RT0#", ":ST1#"}},
    };
    for (const auto& step : steps) {
        const std::size_t mark = rig.mark();
        ASSERT_EQ(rig.setTogether(step.assignments), 0) << step.assignments[0];
        const std::string property = step.assignments[0].substr(0, step.assignments[0].find('.'));
        // Not being in Alert may already hold before the request is handled, so this wait does not
        // show that the step is finished; the next one does.
        EXPECT_TRUE(rig.await("\"Tolvane." + property + "._STATE\"!=3")) << step.assignments[0];
        // Waiting for the last expected command lets the whole list arrive before it is compared.
        // The step that sends nothing has no command to wait for, so the new rate shown by the
        // property marks it as taken.
        if (!step.expected.empty()) rig.awaitCommand(mark, step.expected.back());
        else EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_RATE.TRACK_RATE_RA\"==14"));
        EXPECT_EQ(rig.commandsSince(mark), step.expected) << step.assignments[0];
    }
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_STATE.TRACK_ON\"==1"));

    const std::size_t mark = rig.mark();
    const std::size_t reports = rig.reportMark();
    // The RA rate of 15.0 would be acceptable alone, but the pair is refused as a whole: the Dec
    // rate of 0.5 must keep the RA rate off the wire too.
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=15.0;0.5"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "TELESCOPE_TRACK_RATE", Alert))
        << "the mount has no Dec rate";
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

TEST_F(IndiDriver, MovesNorthAtEachSpeed) {
    // The order matters: the position in this list, counted from 1, is the number the mount is
    // sent, so 1x is :SR1# and 256x is :SR7#.
    const char* speeds[] = {"1x", "2x", "8x", "16x", "64x", "128x", "256x"};
    for (int index = 0; index < 7; ++index) {
        ASSERT_EQ(rig.set(std::string("TELESCOPE_SLEW_RATE.") + speeds[index] + "=On"), 0);
        ASSERT_TRUE(
            rig.await(std::string("\"Tolvane.TELESCOPE_SLEW_RATE.") + speeds[index] + "\"==1"));
        // The mark comes after the speed switch has been taken, yet the speed command is expected
        // behind it: the driver sends the speed with each move, just before :mn#.
        const std::size_t mark = rig.mark();
        ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=On"), 0);
        EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Busy)) << speeds[index];
        ASSERT_TRUE(rig.awaitCommand(mark, ":mn#"));
        ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=Off"), 0);
        EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Idle)) << speeds[index];
        // The result is not checked here because the comparison below fails anyway when the stop
        // is missing.
        rig.awaitCommand(mark, ":qD#");
        const std::string speed = ":SR" + std::to_string(index + 1) + "#";
        EXPECT_EQ(rig.commandsSince(mark), (Commands{speed, ":mn#", ":qD#"})) << speeds[index];
    }
}

// The wire time between a move and its stop.
double pulseSeconds(const std::vector<WireCommand>& wire, std::size_t mark, const std::string& move,
                    const std::string& stop, double& endedAt) {
    // Negative means no move seen yet. The first move after the mark starts the time and the first
    // stop after that ends it, so a stop left from an earlier motion is passed over. A move at
    // 12.000 and its stop at 12.301 give 0.301.
    double started = -1.0;
    for (std::size_t i = mark; i < wire.size(); ++i) {
        if (wire[i].text == move && started < 0) started = wire[i].seconds;
        if (wire[i].text == stop && started >= 0) {
            endedAt = wire[i].seconds;
            return wire[i].seconds - started;
        }
    }
    // No complete move and stop was found. The negative result is far outside the tolerance of
    // either pulse, so it cannot pass for a good time; endedAt keeps the caller's value.
    return -1.0;
}

// The two axes pulse at once, each stopped by its own command; the ±20 ms must
// hold for one of three pairs, as a test machine under load may hold up one
// timer of the server's event loop.
TEST_F(IndiDriver, GuidePulsesOnBothAxesRunAtOnceTimedOnTheWire) {
    bool onTime = false;
    for (int pair = 0; pair < 3 && !onTime; ++pair) {
        const std::size_t mark = rig.mark();
        ASSERT_EQ(rig.setTogether({"TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=300",
                                   "TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_W=150"}),
                  0);
        // The 300 ms north pulse outlasts the 150 ms west one, so :qD# is the last command of the
        // pair.
        EXPECT_TRUE(rig.awaitCommand(mark, ":qD#"));
        EXPECT_TRUE(rig.awaitState("TELESCOPE_TIMED_GUIDE_WE", Idle));
        EXPECT_TRUE(rig.awaitState("TELESCOPE_TIMED_GUIDE_NS", Idle));
        // Only the timing may be tried again; the order must hold for each pair that runs. Both
        // moves come before either stop, which shows the pulses overlap, and the shorter west
        // pulse ends first with :qR#.
        ASSERT_EQ(rig.commandsSince(mark),
                  (Commands{":SR1#", ":mn#", ":SR1#", ":mw#", ":qR#", ":qD#"}));
        const std::vector<WireCommand> wire = rig.wire();
        double northEnded = 0.0;
        double westEnded = 0.0;
        const double north = pulseSeconds(wire, mark, ":mn#", ":qD#", northEnded);
        const double west = pulseSeconds(wire, mark, ":mw#", ":qR#", westEnded);
        // North must last 0.280 to 0.320 s and west 0.130 to 0.170 s, both within the same pair; a
        // good north from one pair and a good west from another do not count.
        onTime = std::abs(north - 0.300) <= 0.020 && std::abs(west - 0.150) <= 0.020;
        if (!onTime) std::printf("pair %d: north %.3f s, west %.3f s\n", pair, north, west);
    }
    EXPECT_TRUE(onTime);

    // One element alone is that pulse, never the other element's last value again.
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_S=100"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":qD#"));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_TIMED_GUIDE_NS", Idle));
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":SR1#", ":ms#", ":qD#"}));
}

TEST_F(IndiDriver, APulseDuringASlewIsRefusedAndTheSlewGoesOn) {
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=20;75"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    // Marked once the slew is Busy, so the goto's own commands stay out of the comparison at the
    // end.
    const std::size_t mark = rig.mark();
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_S=200"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "TELESCOPE_TIMED_GUIDE_NS", Alert));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok, 20s));
    // Compared only after the slew has ended, so it shows neither a pulse nor a stop was sent at
    // any time during the rest of the slew.
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

TEST_F(IndiDriver, ClientSiteAndClockArePushed) {
    std::size_t mark = rig.mark();
    std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("GEOGRAPHIC_COORD.LAT;LONG;ELEV=45.5;288.75;120"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "GEOGRAPHIC_COORD", Ok));
    // Latitude 45.5 * 360,000 = 16,380,000. INDI counts longitude eastward from 0 to 360, while
    // the mount takes a signed value: 288.75 - 360 = -71.25, times 360,000 gives -25,650,000.
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":SLA+16380000#", ":SLO-25650000#"}));

    mark = rig.mark();
    reports = rig.reportMark();
    ASSERT_EQ(rig.set("TIME_UTC.UTC;OFFSET=2026-12-21T03:00:00;-5"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "TIME_UTC", Ok));
    const Commands pushed = rig.commandsSince(mark);
    // An ASSERT, because the lines below index three elements.
    ASSERT_EQ(pushed.size(), 3u);
    EXPECT_EQ(pushed[0], ":SDS0#");
    // The client gives the offset in hours and the mount takes minutes: -5 * 60 = -300.
    EXPECT_EQ(pushed[1], ":SG-300#");
    // The client's clock, running on: 2026-12-21 03:00 UTC is 851,094,000 s after
    // J2000 (2000-01-01 12:00 UTC), sent in milliseconds a moment later.
    ASSERT_EQ(pushed[2].rfind(":SUT", 0), 0u);
    // Skips the four characters of ":SUT"; atoll stops by itself at the closing '#'.
    const long long sentMs = std::atoll(pushed[2].c_str() + 4);
    EXPECT_GE(sentMs, 851094000000LL);
    EXPECT_LT(sentMs, 851094000000LL + 2000);
}

TEST_F(IndiDriver, MountTabFeaturesAndTheVerdict) {
    // The number is the light's state, on the same scale as Idle, Ok, Busy and Alert: 3 is Alert,
    // and 1 after the search is Ok.
    EXPECT_TRUE(rig.await("\"Tolvane.TOLVANE_SLEW_READINESS.GOOD_TO_SLEW\"==3"))
        << "zero not confirmed";
    // Order matters here too. The search must run before the empty step that waits for its result,
    // and the meridian steps share one command: its first digit is 0 for stop or 1 for flip, the
    // next two are the degrees. STOP keeps the 5 degrees in force (005), DEGREES=12 keeps stop
    // (012), and FLIP keeps the 12 (112). Angles of the flats and park positions are hundredths of
    // an arcsecond: 90 degrees is 32,400,000 and 30 degrees is 10,800,000.
    const struct {
        std::string assignment;
        Commands expected;
    } steps[] = {
        {"TOLVANE_ZERO_POSITION.SEARCH=On", {":MSH#"}},
        {"", {}},  // the search seen to end at the zero position confirms it
        {"TOLVANE_ZERO_POSITION.GOTO=On", {":MH#"}},
        {"TOLVANE_FLATS_POSITION.GOTO=On", {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"}},
        {"TELESCOPE_PARK_POSITION.PARK_AZ;PARK_ALT=90;30", {":SPA032400000#", ":SPH10800000#"}},
        {"TOLVANE_ALTITUDE_LIMIT.LIMIT=10", {":SAL+10#"}},
        {"TOLVANE_MERIDIAN_TREATMENT.STOP=On", {":SMT005#"}},
        {"TOLVANE_MERIDIAN_LIMIT.DEGREES=12", {":SMT012#"}},
        {"TOLVANE_MERIDIAN_TREATMENT.FLIP=On", {":SMT112#"}},
    };
    for (const auto& step : steps) {
        if (step.assignment.empty()) {
            EXPECT_TRUE(rig.await("\"Tolvane.TOLVANE_SLEW_READINESS.GOOD_TO_SLEW\"==1", 20s))
                << "searched for zero, site and time read";
            continue;
        }
        const std::size_t mark = rig.mark();
        ASSERT_EQ(rig.set(step.assignment), 0) << step.assignment;
        const std::string property = step.assignment.substr(0, step.assignment.find('.'));
        EXPECT_TRUE(rig.awaitCommand(mark, step.expected.back())) << step.assignment;
        EXPECT_TRUE(rig.awaitState(property, Ok)) << step.assignment;
        EXPECT_EQ(rig.commandsSince(mark), step.expected) << step.assignment;
    }
    EXPECT_TRUE(rig.await("\"Tolvane.TOLVANE_SLEW_READINESS.GOOD_TO_SLEW\"==1"))
        << "the confirmation lasts the link";
    EXPECT_EQ(rig.get("TOLVANE_ALTITUDE_LIMIT.LIMIT"), "10");
}

TEST_F(IndiDriver, BadInputIsRefusedWithNothingOnTheWire) {
    const struct {
        const char* assignment;
        const char* property;
    } cases[] = {
        {"EQUATORIAL_EOD_COORD.RA;DEC=24.5;10", "EQUATORIAL_EOD_COORD"},
        {"EQUATORIAL_EOD_COORD.RA;DEC=-0.1;10", "EQUATORIAL_EOD_COORD"},
        {"EQUATORIAL_EOD_COORD.RA;DEC=5;90.5", "EQUATORIAL_EOD_COORD"},
        {"EQUATORIAL_EOD_COORD.RA;DEC=5;-91", "EQUATORIAL_EOD_COORD"},
        {"EQUATORIAL_EOD_COORD.RA;DEC=nan;10", "EQUATORIAL_EOD_COORD"},
        {"TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=nan;0", "TELESCOPE_TRACK_RATE"},
        {"TOLVANE_ALTITUDE_LIMIT.LIMIT=10.5", "TOLVANE_ALTITUDE_LIMIT"},
        {"TELESCOPE_PARK_POSITION.PARK_AZ;PARK_ALT=400;30", "TELESCOPE_PARK_POSITION"},
    };
    // One mark for the whole test: each comparison below covers the earlier cases as well, so a
    // command that arrives late is still caught.
    const std::size_t mark = rig.mark();
    // The two switches alternate, so consecutive cases never wait for the same one. Waiting twice
    // for the same switch would succeed at once and show nothing about the second case.
    const char* coordinateSets[] = {"ON_COORD_SET.SLEW=On", "ON_COORD_SET.TRACK=On"};
    int flip = 0;
    for (const auto& c : cases) {
        // The switch after it, on the same connection, shows the case was taken.
        const std::string taken = coordinateSets[flip ^= 1];
        const std::size_t reports = rig.reportMark();
        ASSERT_EQ(rig.setTogether({c.assignment, taken}), 0) << c.assignment;
        const std::string element = taken.substr(0, taken.find('='));
        ASSERT_TRUE(rig.await("\"Tolvane." + element + "\"==1")) << c.assignment;
        EXPECT_TRUE(rig.awaitReport(reports, c.property, Alert)) << c.assignment;
        EXPECT_EQ(rig.commandsSince(mark), Commands{}) << c.assignment;
    }
    // Names INDI's clients will not send: straight to the server.
    for (const char* property :
         {"TELESCOPE_PARK", "TELESCOPE_TRACK_MODE", "TOLVANE_ZERO_POSITION"}) {
        const std::size_t reports = rig.reportMark();
        // The vector exists but has no element BOGUS. The driver must answer with Alert and not
        // act on a switch it does not know.
        ASSERT_TRUE(rig.sendXml(std::string("<newSwitchVector device=\"Tolvane\" name=\"") +
                                property +
                                "\"><oneSwitch name=\"BOGUS\">On</oneSwitch></newSwitchVector>"));
        EXPECT_TRUE(rig.awaitReport(reports, property, Alert)) << property;
    }
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

// Adds nothing to the fixture; the name gives the test a suite of its own, run with the default
// simulator arguments.
class IndiDriverLosingItsPort : public IndiDriver {};

TEST_F(IndiDriverLosingItsPort, SaysSoShowsAlertAndLinksAgainWithoutAReconnect) {
    rig.signalSimulator(SIGUSR1);
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Alert, 10s));
    // Marked after the loss is shown, so the :MountInfo# awaited below is that of the new link and
    // not the one from the first connect.
    const std::size_t mark = rig.mark();
    rig.signalSimulator(SIGUSR2);
    EXPECT_TRUE(rig.awaitCommand(mark, ":MountInfo#", 20s));
    EXPECT_TRUE(rig.await("\"Tolvane.EQUATORIAL_EOD_COORD._STATE\"!=3", 5s));
    // The client's connection switch has stayed On throughout: the driver regained the mount
    // without being told to connect.
    EXPECT_EQ(rig.get("CONNECTION.CONNECT"), "On");
    // A fresh mark leaves out what the re-link itself sent. The goto must then put the same three
    // commands on the wire as on a link that was never lost.
    const std::size_t afterRelink = rig.mark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=5.5;60"), 0);
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok, 20s));
    EXPECT_EQ(rig.commandsSince(afterRelink),
              (Commands{":SRA029700000#", ":Sd+21600000#", ":MS1#"}));
}

}  // namespace
}  // namespace tolvane::indi_e2e
