// How a goto, park, unpark or jog ends when it does not end well: a signal stops
// the mount before the command exits, a failed stop says so, and a goto that never
// got there fails.
#include "tests/e2e/tolvane_on_sim.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace tolvane::e2e {
namespace {

// The process waits for its next line: its main thread sits in a read of standard
// input, or in the poll (syscall 7) that waits for it beside the shell's wake-ups.
bool awaitsInput(pid_t pid, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
        std::string number;
        std::string fd;
        if (syscall >> number >> fd && ((number == "0" && fd == "0x0") || number == "7"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(TolvaneOnSim, ASignalDuringAMotionStopsTheMountAndEndsWithTheSignal) {
    struct SignalCase {
        int signal;
        std::vector<std::string> simOptions;
        std::vector<std::string> setUp;  // a run before, on the same mount
        std::vector<std::string> words;
        const char* progress;  // on standard error once the motion runs
        const char* motionCommand;
        const char* stopCommand;
        const char* lastLine;
    };
    const SignalCase cases[] = {
        {SIGINT,
         {"--slew-speed", "2"},
         {},
         {"goto", "02h00m00s", "+60d00m00s"},
         "left after",
         ":MS1#",
         ":Q#",
         "tolvane: the goto was interrupted; the mount acknowledged the stop"
         ": the slew stopped; tracking is left as it was"},
        {SIGTERM,
         {"--slew-speed", "2"},
         {},
         {"goto", "02h00m00s", "+60d00m00s"},
         "left after",
         ":MS1#",
         ":Q#",
         "tolvane: the goto was ended by SIGTERM; the mount acknowledged the stop"
         ": the slew stopped; tracking is left as it was"},
        {SIGHUP,
         {},
         {},
         {"jog", "e", "256x", "60"},
         "jog: east",
         ":me#",
         ":qR#",
         "tolvane: the jog was ended by SIGHUP (the terminal went away); the mount acknowledged "
         "the stop"},
        {SIGPIPE,
         {},
         {},
         {"jog", "w", "256x", "60"},
         "jog: west",
         ":mw#",
         ":qR#",
         "tolvane: the jog was ended by SIGPIPE (its output went away); the mount acknowledged "
         "the stop"},
        {SIGTERM,
         {"--slew-speed", "1"},
         // Away from the zero position the mount starts at, so that the park moves.
         {"park-position", "120", "20"},
         {"park"},
         "° left after",
         ":MP1#",
         ":Q#",
         "tolvane: the park was ended by SIGTERM; the mount acknowledged the stop"
         ": the slew stopped; tracking is left as it was"},
        {SIGINT,
         {},
         {},
         {"zero", "search"},
         "waiting for the mount",
         ":MSH#",
         ":Q#",
         "tolvane: the search for the zero position was interrupted; the mount acknowledged the "
         "stop: the slew stopped; tracking is left as it was"},
        {SIGINT,
         // The simulator unparks at once: this one takes the command and waits.
         {"--slew-speed", "1", "--start-parked", "--fault", "ignore@:MP0#"},
         {},
         {"unpark"},
         "waiting for the mount",
         ":MP0#",
         ":Q#",
         "tolvane: the unpark was interrupted; the mount acknowledged the stop"
         ": the slew stopped; tracking is left as it was"},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.lastLine);
        sim_.reset();
        std::remove(wireLog_.c_str());
        startSim(c.simOptions);
        if (!c.setUp.empty()) {
            ASSERT_EQ(tolvane(c.setUp).exitCode, 0);
        }
        auto motion = startTolvane(c.words);
        ASSERT_TRUE(motion->awaitError(c.progress, 10s)) << "the motion never started";
        motion->signal(c.signal);
        const auto ended = motion->finish(10s);
        ASSERT_TRUE(ended.exited);
        EXPECT_EQ(ended.exitCode, 128 + c.signal);
        EXPECT_EQ(lastLine(ended.error), c.lastLine) << ended.error;
        const std::string sent = hostBytes();
        const std::size_t started = sent.find(c.motionCommand);
        ASSERT_NE(started, std::string::npos) << sent;
        EXPECT_NE(sent.find(c.stopCommand, started), std::string::npos) << sent;
    }
}

// In the shell, Ctrl-C stops one line's motion and the shell goes on; SIGTERM ends it.
TEST_F(TolvaneOnSim, TheShellGoesOnAfterACtrlCAndEndsOnSigterm) {
    startSim({"--slew-speed", "2"});
    auto shell =
        startTolvane({"shell"}, "goto 02h00m00s +60d00m00s\ngoto 04h00m00s +60d00m00s\ninfo\n");
    ASSERT_TRUE(shell->awaitError("left after", 10s));
    shell->signal(SIGINT);
    ASSERT_TRUE(
        shell->awaitError("the goto was interrupted; the mount acknowledged the stop"
                          ": the slew stopped; tracking is left as it was", 10s));
    const std::string secondGoto = ":SRA021600000#:Sd+21600000#:MS1#";
    ASSERT_TRUE(awaitSent(secondGoto, 10s)) << hostBytes();
    shell->signal(SIGTERM);
    const auto ended = shell->finish(10s);
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 143) << ended.error;
    EXPECT_EQ(lastLine(ended.error),
              "tolvane: the goto was ended by SIGTERM; the mount acknowledged the stop"
              ": the slew stopped; tracking is left as it was");
    EXPECT_EQ(ended.output.find("model:"), std::string::npos) << "the shell went on after SIGTERM";
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":Q#", sent.find(":MS1#")), std::string::npos) << sent;
    EXPECT_NE(sent.find(":Q#", sent.find(secondGoto)), std::string::npos) << sent;
}

// A signal while the shell awaits a line stops what its lines started and the
// mount may still run (here a goto whose reply was lost and whose first stop did
// not take), then ends the shell as the signal does (SIGPIPE, its output gone:
// with 128 + the signal).
TEST_F(TolvaneOnSim, ASignalAtTheShellsPromptStopsWhatItStartedFirst) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(signal);
        sim_.reset();
        std::remove(wireLog_.c_str());
        startSim({"--slew-speed", "1", "--fault", "silence@:MS1#/1", "--fault", "ignore@:Q#/1"});
        ChildProcess shell({TOLVANE_PROGRAM, "--settings", settings_, "--port", device_, "shell"},
                           ChildProcess::KeepInputOpen{}, DisplayVariables);
        ASSERT_TRUE(shell.sendInput("goto 02h00m00s +60d00m00s\n"));
        ASSERT_TRUE(shell.awaitError("it was told to stop but moves on: stop it at the mount", 10s))
            << shell.errorOutput();
        ASSERT_TRUE(awaitsInput(shell.pid(), 10s)) << "the shell never awaited its next line";
        shell.signal(signal);
        const auto ended = shell.finish(10s);
        const std::string stopped = "tolvane: at the shell's end, stopped the slew\n";
        if (signal == SIGPIPE) {
            EXPECT_EQ(ended.exitCode, 128 + SIGPIPE) << ended.error;
            EXPECT_NE(ended.error.find(stopped + "tolvane: the shell was ended by SIGPIPE"),
                      std::string::npos)
                << ended.error;
        } else {
            EXPECT_EQ(ended.signal, signal) << ended.error;
            EXPECT_EQ(lastLine(ended.error) + "\n", stopped);
        }
        const std::string sent = hostBytes();
        EXPECT_EQ(count(sent.substr(sent.find(":MS1#")), ":Q#"), 2u) << sent;
    }
}

// The handling is in place before the slew command goes out, not once the follow-up begins.
TEST_F(TolvaneOnSim, CtrlCWhileTheMountIsSlowToAnswerTheSlewStopsIt) {
    startSim({"--slew-speed", "2", "--fault", "late@:MS1#/1", "--late-ms", "800"});
    auto slew = startTolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(awaitSent(":MS1#", 10s));
    slew->signal(SIGINT);
    const auto ended = slew->finish(10s);
    ASSERT_TRUE(ended.exited) << "killed by the signal, no stop sent";
    EXPECT_EQ(ended.exitCode, 130);
    EXPECT_EQ(lastLine(ended.error),
              "tolvane: the goto was interrupted; the mount acknowledged the stop"
              ": the slew stopped; tracking is left as it was");
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":Q#", sent.find(":MS1#")), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, AStopTheMountDoesNotAnswerSaysTheMountMayStillBeMoving) {
    startSim({"--slew-speed", "2", "--fault", "silence@:Q#"});
    auto slew = startTolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew->awaitError("left after", 10s));
    slew->signal(SIGTERM);
    const auto ended = slew->finish(10s);
    ASSERT_TRUE(ended.exited);
    // A failed stop takes precedence over the signal: 1 here, not 143, so that a caller can tell a
    // mount that may be moving from one that was stopped.
    EXPECT_EQ(ended.exitCode, 1);
    const std::string last = lastLine(ended.error);
    EXPECT_EQ(last,
              "tolvane: the goto was ended by SIGTERM, and the stop failed: the mount did not "
              "answer the stop in time; the mount may still be moving");
}

// The mount acknowledges the stop and moves on: read back, said, stopped once more, exit 1.
TEST_F(TolvaneOnSim, AStopTheMountAcknowledgesButDoesNotMakeIsToldAndTriedOnce) {
    const std::string movesOn =
        "the mount acknowledged the stop but is still moving; it moves on after a second stop: "
        "stop it at the mount";
    struct StopCase {
        std::vector<std::string> simOptions;
        bool slewingBefore;  // a goto killed outright leaves the mount slewing
        std::vector<std::string> words;
        int signal;  // 0: none
        const char* motionCommand;
        const char* stopCommand;
        std::string lastLine;
    };
    const StopCase cases[] = {
        {{"--slew-speed", "2", "--fault", "ignore@:Q#"},
         false,
         {"goto", "02h00m00s", "+60d00m00s"},
         SIGINT,
         ":MS1#",
         ":Q#",
         "tolvane: the goto was interrupted; " + movesOn},
        {{"--slew-speed", "1", "--fault", "ignore@:Q#"},
         false,
         {"--time-limit", "0.02", "goto", "02h00m00s", "+60d00m00s"},
         0,
         ":MS1#",
         ":Q#",
         "tolvane: the goto did not end within 0.02 minutes; " + movesOn},
        {{"--fault", "ignore@:qR#"},
         false,
         {"jog", "e", "8x", "0.3"},
         0,
         ":me#",
         ":qR#",
         "tolvane: at the end of the jog, " + movesOn},
        // From the zero position north: over the pole, the tube down the other side.
        {{"--fault", "ignore@:qD#"},
         false,
         {"jog", "n", "16x", "0.3"},
         0,
         ":mn#",
         ":qD#",
         "tolvane: at the end of the jog, " + movesOn},
        {{"--slew-speed", "2", "--fault", "ignore@:Q#/1"},
         true,
         {"abort"},
         0,
         ":MS1#",
         ":Q#",
         "tolvane: the mount acknowledged the stop but is still moving; a second stop stopped "
         "it"},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.lastLine);
        sim_.reset();
        std::remove(wireLog_.c_str());
        startSim(c.simOptions);
        if (c.slewingBefore) {
            auto slew = startTolvane({"goto", "02h00m00s", "+60d00m00s"});
            ASSERT_TRUE(slew->awaitError("left after", 10s));
            slew->signal(SIGKILL);
            slew->finish(10s);
        }
        auto motion = startTolvane(c.words);
        if (c.signal != 0) {
            ASSERT_TRUE(motion->awaitError("left after", 10s)) << "the motion never started";
            motion->signal(c.signal);
        }
        const auto ended = motion->finish(CommandEndsWithin);
        ASSERT_TRUE(ended.exited);
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_EQ(lastLine(ended.error), c.lastLine) << ended.error;
        EXPECT_EQ(ended.output, "");
        const std::string sent = hostBytes();
        const std::size_t started = sent.find(c.motionCommand);
        ASSERT_NE(started, std::string::npos) << sent;
        EXPECT_EQ(count(sent.substr(started), c.stopCommand), 2u) << sent;
    }
}

// A motion command whose reply never came: the mount may move all the same, so it
// is told to stop and read back, and the line says both.
TEST_F(TolvaneOnSim, AMotionCommandTheMountDidNotAnswerIsFollowedByAStop) {
    const struct {
        const char* fault;
        std::vector<std::string> setUp;  // away from where the motion goes
        std::vector<std::string> words;
        const char* command;
        const char* lastLine;
    } cases[] = {
        {"silence@:MS1#/1", {}, {"goto", "02h00m00s", "+60d00m00s"}, ":MS1#",
         "tolvane: the mount did not answer the slew in time; it was told to stop, and it stands"},
        {"silence@:MP1#/1", {"park-position", "120", "20"}, {"park"}, ":MP1#",
         "tolvane: the mount did not answer the park in time; it was told to stop, and it stands"},
        {"silence@:MH#/1", {"goto", "02h00m00s", "+60d00m00s"}, {"zero", "goto"}, ":MH#",
         "tolvane: the mount did not answer the slew to the zero position in time; it was told "
         "to stop, and it stands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        sim_.reset();
        std::remove(wireLog_.c_str());
        // Each motion takes seconds at 8 degrees a second: it runs when the reply is given up.
        startSim({"--fault", c.fault});
        if (!c.setUp.empty()) {
            ASSERT_EQ(tolvane(c.setUp).exitCode, 0);
        }
        const auto motion = tolvane(c.words);
        ASSERT_TRUE(motion.exited);
        EXPECT_EQ(motion.exitCode, 1);
        EXPECT_EQ(lastLine(motion.error), c.lastLine) << motion.error;
        const std::string sent = hostBytes();
        const std::size_t started = sent.rfind(c.command);
        ASSERT_NE(started, std::string::npos) << sent;
        EXPECT_EQ(count(sent.substr(started), ":Q#"), 1u) << sent;
        const std::string after = tolvane({"status"}).output;
        EXPECT_NE(after.find("system state:"), std::string::npos) << after;
        EXPECT_EQ(after.find("mount slewing"), std::string::npos) << after;
    }
}

// The status says stopped: an RA that holds or drifts with the sky is no motion.
TEST_F(TolvaneOnSim, AStoppedMountIsStoppedWhetherItsRaHoldsOrDrifts) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "RA held" : "RA drifting");
        sim_.reset();
        std::remove(wireLog_.c_str());
        startSim(held ? std::vector<std::string>{"--ra-held-when-still"}
                      : std::vector<std::string>{});
        ASSERT_EQ(tolvane({"track", "sidereal"}).exitCode, 0);
        const auto abort = tolvane({"abort"});
        ASSERT_TRUE(abort.exited);
        EXPECT_EQ(abort.exitCode, 0) << abort.error;
        EXPECT_EQ(abort.output, "stopped: yes\n");
        EXPECT_EQ(count(hostBytes(), ":Q#"), 1u) << hostBytes();
    }
}

TEST_F(TolvaneOnSim, AGotoTheMountAcceptedButNeverMadeFailsWithTheDistance) {
    // The slew command is acknowledged but nothing moves, so without a look at the final position
    // this would pass for a finished goto.
    startSim({"--fault", "ignore@:MS1#"});
    const auto slew = tolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 1);
    const std::string last = lastLine(slew.error);
    // The distance and the position vary, so only the fixed parts of the sentence are compared:
    // its start here, the parts around the numbers below.
    EXPECT_EQ(last.rfind("tolvane: the goto ended ", 0), 0u) << last;
    EXPECT_NE(last.find("° from its target ("), std::string::npos) << last;
    EXPECT_NE(last.find("): the mount did not get there"), std::string::npos) << last;
    // A goto that missed prints no result, so a script does not read one.
    EXPECT_EQ(slew.output, "");
}

// The host gives up on a park the mount answered but never began: said, not waited for.
TEST_F(TolvaneOnSim, AParkTheMountTookButNeverBeganFailsSoon) {
    startSim({"--fault", "ignore@:MP1#"});
    const auto park = tolvane({"park"});
    ASSERT_TRUE(park.exited);
    EXPECT_EQ(park.exitCode, 1);
    EXPECT_EQ(lastLine(park.error),
              "tolvane: the park did not start: the mount took the command but stands still");
    EXPECT_EQ(park.output, "");
}

// A goto whose progress can no longer be read is stopped, not left running unseen.
TEST_F(TolvaneOnSim, AGotoThatCanNoLongerBeFollowedIsStopped) {
    // The link reads the position once: the first replies come whole, with bytes after.
    startSim({"--slew-speed", "2", "--fault", "extra@:GEP#/2", "garbage@:GEP#/1"});
    const auto slew = tolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 1);
    EXPECT_EQ(lastLine(slew.error),
              "tolvane: the goto could not be followed: the mount's answer to the position query "
              "was garbled (line noise, or a late reply); the mount acknowledged the stop"
              ": the slew stopped; tracking is left as it was");
    const std::string sent = hostBytes();
    const std::size_t slewed = sent.find(":MS1#");
    ASSERT_NE(slewed, std::string::npos) << sent;
    EXPECT_NE(sent.find(":Q#", slewed), std::string::npos) << sent;
}

}  // namespace
}  // namespace tolvane::e2e
