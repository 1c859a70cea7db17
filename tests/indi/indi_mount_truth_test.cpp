// What the mount does is what the driver shows: its park and its slews at
// connect and after a re-link, and a motion that never happens is a failure.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/indi/indi_driver_fixture.h"

namespace tolvane::indi_e2e {
namespace {

class ParkedMountAtConnect : public IndiDriver {
protected:
    ParkedMountAtConnect() : IndiDriver({"--start-parked"}) {}
};

TEST_F(ParkedMountAtConnect, ShowsParkedAndUnparksOnlyWhenParked) {
    EXPECT_EQ(rig.get("TELESCOPE_PARK.PARK"), "On");
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Ok));
    std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_PARK.UNPARK=On"), 0);
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_PARK.UNPARK\"==1"));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Ok));
    EXPECT_EQ(rig.commandsSince(mark), Commands{":MP0#"});

    // Unparked: a second UNPARK sends nothing, during a goto too.
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=20;75"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_PARK.UNPARK=On"), 0);
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_PARK._STATE\"!=2"));
    EXPECT_EQ(rig.get("EQUATORIAL_EOD_COORD._STATE"), "Busy") << "the slew goes on";
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

TEST_F(IndiDriver, AnUnparkedMountShowsUnparkOnAtConnect) {
    EXPECT_EQ(rig.get("TELESCOPE_PARK.UNPARK"), "On");
    EXPECT_EQ(rig.get("TELESCOPE_PARK.PARK"), "Off");
    EXPECT_EQ(rig.get("TELESCOPE_PARK._STATE"), "Ok");
}

// Slow slews: the goto is still running when the line comes back.
class SlowSlewLosingItsPort : public IndiDriver {
protected:
    SlowSlewLosingItsPort() : IndiDriver({"--slew-speed", "6", "--vanish-ms", "-1"}) {}
};

TEST_F(SlowSlewLosingItsPort, AGotoRunningAfterTheReLinkShowsBusyUntilItEnds) {
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=20;50"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    rig.signalSimulator(SIGUSR1);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Alert, 10s));
    const std::size_t mark = rig.mark();
    rig.signalSimulator(SIGUSR2);
    ASSERT_TRUE(rig.awaitCommand(mark, ":MountInfo#", 20s));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy, 5s));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok, 20s));
}

class GotoNeverCarriedOut : public IndiDriver {
protected:
    GotoNeverCarriedOut() : IndiDriver({"--slew-speed", "90", "--fault", "ignore@:MS1#"}) {}
};

TEST_F(GotoNeverCarriedOut, EndsInAlertWithTheDistanceLeft) {
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=5.5;60"), 0);
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Alert, 10s));
    // The Alert stands through the polls.
    EXPECT_FALSE(rig.await("\"Tolvane.EQUATORIAL_EOD_COORD._STATE\"!=3", 2s));
}

class ParkNeverCarriedOut : public IndiDriver {
protected:
    ParkNeverCarriedOut() : IndiDriver({"--fault", "ignore@:MP1#"}) {}
};

TEST_F(ParkNeverCarriedOut, EndsInAlert) {
    ASSERT_EQ(rig.set("TELESCOPE_PARK.PARK=On"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Busy));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Alert, 10s));
    EXPECT_EQ(rig.get("TELESCOPE_PARK.PARK"), "Off");
}

class SlowPark : public IndiDriver {
protected:
    SlowPark() : IndiDriver({"--slew-speed", "2"}) {}
};

TEST_F(SlowPark, AbortDuringAParkIsParkingAborted) {
    ASSERT_EQ(rig.set("TELESCOPE_PARK.PARK=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_PARK", Busy));
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_ABORT_MOTION.ABORT=On"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Alert));
    EXPECT_TRUE(rig.awaitCommand(mark, ":Q#"));
    EXPECT_FALSE(rig.await("\"Tolvane.TELESCOPE_PARK._STATE\"!=3", 2s)) << "stays Alert";
}

// A goto would take the mount away from the park and leave the park Busy.
TEST_F(SlowPark, AGotoDuringAParkIsRefusedAndTheParkGoesOn) {
    ASSERT_EQ(rig.set("TELESCOPE_PARK.PARK=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_PARK", Busy));
    const std::size_t mark = rig.mark();
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=5;30"), 0);
    EXPECT_TRUE(rig.awaitReport(reports, "EQUATORIAL_EOD_COORD", Alert));
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
    EXPECT_EQ(rig.get("TELESCOPE_PARK._STATE"), "Busy");
}

// A slew this driver did not start, here the Mount tab's go-to-zero, shows Busy
// until it ends; the status an abort leaves behind is not taken for one.
TEST_F(SlowPark, ASlewStartedElsewhereShowsBusyUntilItEnds) {
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=20;60"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    ASSERT_FALSE(rig.await("\"Tolvane.EQUATORIAL_EOD_COORD._STATE\"!=2", 2s)) << "still slewing";
    ASSERT_EQ(rig.set("TELESCOPE_ABORT_MOTION.ABORT=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.EQUATORIAL_EOD_COORD._STATE\"!=2"));
    EXPECT_FALSE(rig.await("\"Tolvane.EQUATORIAL_EOD_COORD._STATE\"==2", 2s));

    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TOLVANE_ZERO_POSITION.GOTO=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":MH#"));
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy, 5s));
    EXPECT_TRUE(rig.await("\"Tolvane.EQUATORIAL_EOD_COORD._STATE\"!=2", 20s));
    EXPECT_NEAR(number("EQUATORIAL_EOD_COORD.DEC"), 90.0, 0.1) << "at zero";
}

}  // namespace
}  // namespace tolvane::indi_e2e
