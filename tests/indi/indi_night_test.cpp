// A night as a client lives it: parks that end as the mount ends them, the
// tracking mode that is the mount's rate, custom rates in either order, stops
// the mount refuses or the line owes, and pulses on time at 9600 baud.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/indi/indi_driver_fixture.h"

namespace tolvane::indi_e2e {
namespace {

// Commands since mark that are stops.
Commands stopsSince(const IndiRig& rig, std::size_t mark) {
    Commands stops;
    for (const std::string& command : rig.commandsSince(mark))
        if (command == ":qD#" || command == ":qR#" || command == ":Q#") stops.push_back(command);
    return stops;
}

// Parks of 2.5 to 8.5 s at 5 degrees a second, each from a goto that far from the pole.
class NightOfParks : public IndiDriver {
protected:
    NightOfParks() : IndiDriver({"--slew-speed", "5"}) {}
};

TEST_F(NightOfParks, EveryParkEndsOkWithParkOnAsTheMountParks) {
    for (const double declination : {77.5, 67.5, 57.5, 47.5}) {
        ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=3;" + std::to_string(declination)), 0);
        ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy)) << declination;
        ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok, 30s)) << declination;
        const std::size_t reports = rig.reportMark();
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(rig.set("TELESCOPE_PARK.PARK=On"), 0);
        EXPECT_EQ(rig.awaitReportOf(reports, "TELESCOPE_PARK", {Ok, Alert}, 30s), Ok)
            << "park from Dec " << declination;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("park from Dec %.1f: %.1f s\n", declination, seconds);
        EXPECT_EQ(rig.get("TELESCOPE_PARK.PARK"), "On") << declination;
        ASSERT_EQ(rig.set("TELESCOPE_PARK.UNPARK=On"), 0);
        ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_PARK.UNPARK\"==1")) << declination;
        ASSERT_TRUE(rig.awaitState("TELESCOPE_PARK", Ok)) << declination;
    }
}

// A park of some 20 s: the park position low in the south, far from the zero at the pole.
class LongParkLosingItsPort : public IndiDriver {
protected:
    LongParkLosingItsPort() : IndiDriver({"--slew-speed", "6", "--vanish-ms", "-1"}) {}
};

TEST_F(LongParkLosingItsPort, AParkFoundAtTheReLinkIsFollowedToItsEnd) {
    ASSERT_EQ(rig.set("TELESCOPE_PARK_POSITION.PARK_AZ;PARK_ALT=180;20"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_PARK_POSITION", Ok));
    ASSERT_EQ(rig.set("TELESCOPE_PARK.PARK=On"), 0);
    ASSERT_TRUE(rig.awaitState("TELESCOPE_PARK", Busy));
    rig.signalSimulator(SIGUSR1);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Alert, 10s));
    const std::size_t mark = rig.mark();
    const std::size_t reports = rig.reportMark();
    rig.signalSimulator(SIGUSR2);
    ASSERT_TRUE(rig.awaitCommand(mark, ":MountInfo#", 20s));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_PARK", Busy, 5s)) << "still parking";
    EXPECT_EQ(rig.awaitReportOf(reports, "TELESCOPE_PARK", {Ok, Alert}, 30s), Ok);
    EXPECT_EQ(rig.get("TELESCOPE_PARK.PARK"), "On");
    EXPECT_EQ(rig.get("TELESCOPE_PARK._STATE"), "Ok");
}

// The mount tracks at King after the plug-in's link and after a goto: that is the mode shown.
TEST_F(IndiDriver, TheModeShownIsTheMountsRateAndSiderealReachesIt) {
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_KING\"==1", 3s)) << "after link";
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=5.5;60"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Ok, 20s));
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_KING\"==1", 3s)) << "after goto";
    std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_SIDEREAL=On"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":RT0#"));
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_SIDEREAL\"==1"));

    // Custom at the sidereal rate is the sidereal rate, said so, and no Alert.
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_KING=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_KING\"==1"));
    rig.listenToMessages();
    mark = rig.mark();
    const std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_CUSTOM=On"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":RT0#"));
    EXPECT_TRUE(rig.awaitMessage("is the sidereal rate"));
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_SIDEREAL\"==1"));
    EXPECT_EQ(rig.awaitReportOf(reports, "TELESCOPE_TRACK_MODE", {Ok, Alert}, 3s), Ok);
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":RT0#", ":ST1#"}));
}

// Rate then mode, and mode then rate: both reach the mount.
TEST_F(IndiDriver, CustomRatesReachTheMountInEitherOrder) {
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_STATE.TRACK_ON=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_STATE.TRACK_ON\"==1"));
    rig.listenToMessages();
    std::size_t mark = rig.mark();
    std::size_t reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=14.0;0"), 0);
    EXPECT_TRUE(rig.awaitMessage("waits for TRACK_CUSTOM"));
    EXPECT_EQ(rig.awaitReportOf(reports, "TELESCOPE_TRACK_RATE", {Idle, Ok}, 3s), Idle)
        << "not shown applied";
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_CUSTOM=On"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":RT4#"));
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":RR09308#", ":RT4#"}));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_TRACK_RATE", Ok));

    // Back to sidereal, the rate too; custom first (the sidereal rate), then the rate.
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_SIDEREAL=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_SIDEREAL\"==1"));
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=15.041067;0"), 0);
    ASSERT_TRUE(rig.awaitMessage("waits for TRACK_CUSTOM"));
    mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_MODE.TRACK_CUSTOM=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":RT0#"));
    reports = rig.reportMark();
    ASSERT_EQ(rig.set("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=15.5;0"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":RT4#"));
    EXPECT_EQ(rig.commandsSince(mark), (Commands{":RT0#", ":ST1#", ":RR10305#", ":RT4#"}));
    EXPECT_EQ(rig.awaitReportOf(reports, "TELESCOPE_TRACK_RATE", {Ok, Alert}, 3s), Ok);
    EXPECT_TRUE(rig.await("\"Tolvane.TELESCOPE_TRACK_MODE.TRACK_CUSTOM\"==1"));
}

class MoveLosingItsPort : public IndiDriver {
protected:
    MoveLosingItsPort() : IndiDriver({"--slew-speed", "90", "--vanish-ms", "-1"}) {}
};

// The stop the line owes is sent at the next CONNECT, after a DISCONNECT that could not send it.
TEST_F(MoveLosingItsPort, ADisconnectWhileLostKeepsTheStopForTheNextConnect) {
    ASSERT_EQ(rig.set("TELESCOPE_SLEW_RATE.256x=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_SLEW_RATE.256x\"==1"));
    std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_SOUTH=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":ms#"));
    rig.listenToMessages();
    rig.signalSimulator(SIGUSR1);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Alert, 10s));
    ASSERT_EQ(rig.set("CONNECTION.DISCONNECT=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.CONNECTION.DISCONNECT\"==1"));
    EXPECT_TRUE(rig.awaitMessage("stopped at the next connection"));
    rig.signalSimulator(SIGUSR2);
    ASSERT_TRUE(rig.awaitSimulatorNote("the port is back"));
    mark = rig.mark();
    std::string problem;
    ASSERT_TRUE(rig.connect(problem)) << problem;
    EXPECT_TRUE(rig.awaitCommand(mark, ":qD#", 3s));
    EXPECT_TRUE(rig.awaitMessage("stopped the Dec move"));
}

// The mount refuses its Dec stop: tried again, then the stop of all motion.
class RefusedStop : public IndiDriver {
protected:
    explicit RefusedStop(const char* fault = "refuse@:qD#")
        : IndiDriver({"--slew-speed", "90", "--fault", fault}) {}
};
class StopRefusedOnce : public RefusedStop {
protected:
    StopRefusedOnce() : RefusedStop("refuse@:qD#/1") {}
};

TEST_F(RefusedStop, AMovesStopIsRetriedThenEveryMotionStopped) {
    ASSERT_EQ(rig.set("TELESCOPE_SLEW_RATE.256x=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_SLEW_RATE.256x\"==1"));
    rig.listenToMessages();
    std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":mn#"));
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=Off"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":Q#"));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Idle));
    EXPECT_EQ(stopsSince(rig, mark), (Commands{":qD#", ":qD#", ":Q#"}));
    EXPECT_TRUE(rig.awaitMessage("the stop of all motion took"));

    mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_S=200"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":Q#"));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_TIMED_GUIDE_NS", Idle));
    EXPECT_EQ(stopsSince(rig, mark), (Commands{":qD#", ":qD#", ":Q#"}));
}

TEST_F(StopRefusedOnce, TheSecondAxisStopIsTheOneTaken) {
    rig.listenToMessages();
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":mn#"));
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_NORTH=Off"), 0);
    EXPECT_TRUE(rig.awaitState("TELESCOPE_MOTION_NS", Idle));
    EXPECT_TRUE(rig.awaitMessage("at the second try"));
    EXPECT_EQ(stopsSince(rig, mark), (Commands{":qD#", ":qD#"}));
}

// The driver killed mid-move and started again by the server: the move the
// status does not explain is stopped at CONNECT.
TEST_F(IndiDriver, AMoveLeftRunningIsStoppedAtConnect) {
    ASSERT_EQ(rig.set("TELESCOPE_SLEW_RATE.256x=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.TELESCOPE_SLEW_RATE.256x\"==1"));
    std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_NS.MOTION_SOUTH=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":ms#"));
    // The server starts the driver again; connect waits for its properties.
    ASSERT_TRUE(rig.signalDriver(SIGKILL));
    mark = rig.mark();
    rig.listenToMessages();
    std::string problem;
    ASSERT_TRUE(rig.connect(problem)) << problem;
    EXPECT_TRUE(rig.awaitCommand(mark, ":qD#", 5s));
    EXPECT_TRUE(rig.awaitMessage("moving on its own"));
    EXPECT_EQ(stopsSince(rig, mark), Commands{":qD#"});
}

class PulsesAt9600 : public IndiDriver {
protected:
    PulsesAt9600() : IndiDriver({"--slew-speed", "90", "--pace", "--baud-only", "9600"}) {}
};

// The stop goes out at its time, ahead of any poll: a query sent during a pulse has
// left the line before the stop is due. (The lengths themselves, within 10 ms, are
// judged by the benchmark's night; here, on a loaded machine, they are only shown.)
TEST_F(PulsesAt9600, NoPollStandsInTheWayOfAPulsesStop) {
    // A status or position query and its reply take ~47 ms at 9600 baud.
    constexpr double QueryOnTheLineMs = 40.0;
    constexpr double SlackMs = 5.0;
    // Enough pulses that polls fall due beside several stops.
    const int lengths[] = {58, 416, 120, 58, 250, 90, 58, 333, 75, 180, 58, 416,
                           64, 300, 110, 58, 212, 95, 58, 350, 80, 150, 58, 400};
    int queriesDuringPulses = 0;
    for (const int ms : lengths) {
        const std::size_t mark = rig.mark();
        ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=" + std::to_string(ms)), 0);
        ASSERT_TRUE(rig.awaitCommand(mark, ":qD#"));
        ASSERT_TRUE(rig.awaitState("TELESCOPE_TIMED_GUIDE_NS", Idle));
        const std::vector<WireCommand> wire = rig.wire();
        double started = -1.0;
        double ended = -1.0;
        std::vector<WireCommand> queries;
        for (std::size_t i = mark; i < wire.size(); ++i) {
            if (wire[i].text == ":mn#" && started < 0) started = wire[i].seconds;
            if (wire[i].text == ":qD#" && started >= 0 && ended < 0) ended = wire[i].seconds;
            if (started >= 0 && ended < 0 && wire[i].text.rfind(":G", 0) == 0)
                queries.push_back(wire[i]);
        }
        ASSERT_GE(started, 0.0);
        ASSERT_GE(ended, started);
        std::printf("pulse %d ms: %.1f ms on the wire\n", ms, (ended - started) * 1000.0);
        const double dueMs = started * 1000.0 + ms;
        for (const WireCommand& query : queries) {
            ++queriesDuringPulses;
            EXPECT_LE(query.seconds * 1000.0 + QueryOnTheLineMs, dueMs + SlackMs)
                << query.text << " sent " << dueMs - query.seconds * 1000.0
                << " ms before the " << ms << " ms pulse's stop was due";
        }
        // Pulses at a guider's pace, so that polls fall among them.
        std::this_thread::sleep_for(std::chrono::milliseconds(137 + ms % 200));
    }
    EXPECT_GT(queriesDuringPulses, 0) << "no poll fell within a pulse: nothing was tried";
}

// A second client's getProperties does not bring back the saved file's values.
TEST_F(IndiDriver, DomePolicyAndActiveDevicesHoldWhenASecondClientComes) {
    ASSERT_EQ(rig.set("CONFIG_PROCESS.CONFIG_SAVE=On"), 0);
    ASSERT_TRUE(rig.awaitState("CONFIG_PROCESS", Ok));
    ASSERT_EQ(rig.set("DOME_POLICY.DOME_LOCKS=On"), 0);
    ASSERT_TRUE(rig.await("\"Tolvane.DOME_POLICY.DOME_LOCKS\"==1"));
    ASSERT_EQ(rig.set("ACTIVE_DEVICES.ACTIVE_GPS=Clock"), 0);
    ASSERT_TRUE(rig.awaitState("ACTIVE_DEVICES", Ok));
    for (int client = 0; client < 2; ++client) {
        EXPECT_EQ(rig.get("DOME_POLICY.DOME_LOCKS"), "On") << client;
        EXPECT_EQ(rig.get("ACTIVE_DEVICES.ACTIVE_GPS"), "Clock") << client;
    }
}

TEST_F(IndiDriver, TimeWithABadOffsetOrTrailingJunkIsRefusedWithAReason) {
    rig.listenToMessages();
    const std::size_t mark = rig.mark();
    const char* cases[] = {"TIME_UTC.UTC;OFFSET=2026-12-21T03:00:00;abc",
                           "TIME_UTC.UTC;OFFSET=2026-12-21T03:00:00;nan",
                           "TIME_UTC.UTC;OFFSET=2026-12-21T03:00:00junk;-5"};
    for (const char* assignment : cases) {
        const std::size_t reports = rig.reportMark();
        ASSERT_EQ(rig.set(assignment), 0) << assignment;
        EXPECT_TRUE(rig.awaitReport(reports, "TIME_UTC", Alert)) << assignment;
    }
    EXPECT_TRUE(rig.awaitMessage("OFFSET takes a number of hours"));
    EXPECT_TRUE(rig.awaitMessage("UTC takes a time as"));
    EXPECT_EQ(rig.commandsSince(mark), Commands{});
}

}  // namespace
}  // namespace tolvane::indi_e2e
