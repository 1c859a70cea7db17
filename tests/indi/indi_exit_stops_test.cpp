// Every way the driver goes away, and a line lost mid-move, leaves no motion it
// started running: the axis stop, or the stop-all for a slew, is on the wire.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include "tests/indi/indi_driver_fixture.h"

namespace tolvane::indi_e2e {
namespace {

struct Motion {
    const char* name;
    std::vector<std::string> start;  // assignments, sent in turn
    const char* started;             // the command that shows it runs
    Commands stops;                  // what must follow
};

// A move at 256x, a 5 s pulse, both axes at once, and a slow goto.
const Motion Motions[] = {
    {"move", {"TELESCOPE_SLEW_RATE.256x=On", "TELESCOPE_MOTION_NS.MOTION_SOUTH=On"}, ":ms#",
     {":qD#"}},
    {"pulse", {"TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=5000"}, ":mn#", {":qD#"}},
    {"both axes",
     {"TELESCOPE_MOTION_WE.MOTION_EAST=On", "TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_S=5000"},
     ":ms#",
     {":qD#", ":qR#"}},
};

bool startMotion(IndiRig& rig, const Motion& motion, std::size_t mark) {
    for (const std::string& assignment : motion.start) {
        if (rig.set(assignment) != 0) return false;
        const std::string element = assignment.substr(0, assignment.find('='));
        rig.await("\"Tolvane." + element + "\"!=0", 2s);
    }
    return rig.awaitCommand(mark, motion.started);
}

// Commands after the motion's start that are stops.
Commands stopsSince(IndiRig& rig, std::size_t mark) {
    Commands stops;
    for (const std::string& command : rig.commandsSince(mark))
        if (command == ":qD#" || command == ":qR#" || command == ":Q#") stops.push_back(command);
    return stops;
}

// Each motion on a rig of its own, ended by end; the stops must follow.
void expectEveryMotionStopped(const char* ending, const std::function<bool(IndiRig&)>& end) {
    for (const Motion& motion : Motions) {
        IndiRig rig({"--slew-speed", "90"});
        std::string problem;
        ASSERT_TRUE(rig.connect(problem)) << problem;
        const std::size_t mark = rig.mark();
        ASSERT_TRUE(startMotion(rig, motion, mark)) << motion.name;
        ASSERT_TRUE(end(rig)) << ending;
        for (const std::string& stop : motion.stops)
            EXPECT_TRUE(rig.awaitCommand(mark, stop, 3s))
                << ending << ", " << motion.name << ": no " << stop;
        EXPECT_EQ(stopsSince(rig, mark).size(), motion.stops.size())
            << ending << ", " << motion.name;
    }
}

TEST(ExitStops, Disconnect) {
    expectEveryMotionStopped(
        "DISCONNECT", [](IndiRig& rig) { return rig.set("CONNECTION.DISCONNECT=On") == 0; });
}

TEST(ExitStops, EachSignalToTheDriver) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        expectEveryMotionStopped(strsignal(signal),
                                 [signal](IndiRig& rig) { return rig.signalDriver(signal); });
}

// The server's end closes the driver's pipe: INDI's driver main exits.
TEST(ExitStops, TheEndOfTheServersPipe) {
    expectEveryMotionStopped("SIGTERM to indiserver", [](IndiRig& rig) {
        rig.signalServer(SIGTERM);
        return true;
    });
}

TEST_F(IndiDriver, DisconnectDuringAGotoStopsTheSlewAndOnlyIt) {
    ASSERT_EQ(rig.set("EQUATORIAL_EOD_COORD.RA;DEC=20;75"), 0);
    ASSERT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Busy));
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("CONNECTION.DISCONNECT=On"), 0);
    EXPECT_TRUE(rig.awaitCommand(mark, ":Q#", 3s));
    EXPECT_TRUE(rig.awaitState("CONNECTION", Idle, 3s));
    EXPECT_EQ(rig.commandsSince(mark), Commands{":Q#"});
}

// The simulator's port vanishes on SIGUSR1 and comes back on SIGUSR2.
class IndiDriverLosingItsPortMidMove : public IndiDriver {
protected:
    IndiDriverLosingItsPortMidMove() : IndiDriver({"--slew-speed", "90", "--vanish-ms", "-1"}) {}
};

TEST_F(IndiDriverLosingItsPortMidMove, TheMoveAndThePulseCutOffAreStoppedOnceTheLineIsBack) {
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_MOTION_WE.MOTION_WEST=On"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":mw#"));
    ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=20000"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":mn#"));
    rig.signalSimulator(SIGUSR1);
    EXPECT_TRUE(rig.awaitState("EQUATORIAL_EOD_COORD", Alert, 10s));
    EXPECT_TRUE(rig.awaitState("TELESCOPE_TIMED_GUIDE_NS", Alert, 2s));
    const std::size_t lost = rig.mark();
    rig.signalSimulator(SIGUSR2);
    EXPECT_TRUE(rig.awaitCommand(lost, ":MountInfo#", 20s));
    EXPECT_TRUE(rig.awaitCommand(lost, ":qD#", 5s));
    EXPECT_TRUE(rig.awaitCommand(lost, ":qR#", 5s));
}

// The line is back, the driver's next re-link seconds away: DISCONNECT reaches
// the mount once more to stop what the line cut off.
TEST_F(IndiDriverLosingItsPortMidMove, DisconnectWhileTheLineIsLostStopsTheMoveCutOff) {
    // The driver's debug lines say each re-link that failed.
    ASSERT_EQ(rig.set("DEBUG.ENABLE=On"), 0);
    ASSERT_EQ(rig.set("DEBUG_LEVEL.DBG_DEBUG=On"), 0);
    const std::size_t mark = rig.mark();
    ASSERT_EQ(rig.set("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N=20000"), 0);
    ASSERT_TRUE(rig.awaitCommand(mark, ":mn#"));
    rig.listenToMessages();
    rig.signalSimulator(SIGUSR1);
    ASSERT_TRUE(rig.awaitMessage("Lost the mount on", 20s));
    EXPECT_NE(rig.messages().find("The guide pulse did not stop: the link to the mount is lost"),
              std::string::npos)
        << rig.messages();
    // Re-links are tried 0.5, 1.5 and 3.5 s after the loss; the next comes 4 s after the third.
    const std::size_t lost = rig.mark();
    ASSERT_TRUE(rig.awaitMessage("Re-link attempt 3 failed", 20s)) << rig.messages();
    rig.signalSimulator(SIGUSR2);
    ASSERT_TRUE(rig.awaitSimulatorNote("the port is back"));
    ASSERT_EQ(rig.set("CONNECTION.DISCONNECT=On"), 0);
    EXPECT_TRUE(rig.awaitMessage("disconnecting: stopped the Dec move", 5s)) << rig.messages();
    EXPECT_EQ(stopsSince(rig, lost), Commands{":qD#"});
    EXPECT_TRUE(rig.awaitState("CONNECTION", Idle, 3s));
}

}  // namespace
}  // namespace tolvane::indi_e2e
