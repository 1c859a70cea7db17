// A night in the shell: every subcommand as a line, comments, a reconnect that
// keeps the tracking rate, and motions that end the way they should.
#include "tests/e2e/tolvane_on_sim.h"

#include <csignal>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tolvane::e2e {
namespace {

// Scripts are fed to tolvane's shell on standard input, and long motions are interrupted by
// signals, to check what is reported and what state the mount is left in. With --json the results
// are picked out of standard output as one object a line, in script order, so tests address them
// by index; a line that prints no object shifts the later indexes. For motions, a test waits for a
// progress message before it signals, then checks the exit code and asks the mount or its wire log
// what happened.
std::vector<nlohmann::json> jsonLines(const std::string& output) {
    std::vector<nlohmann::json> objects;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') objects.push_back(nlohmann::json::parse(line));
    return objects;
}

TEST_F(TolvaneOnSim, TheShellTakesEverySubcommandAndSkipsComments) {
    startSim();
    const std::string night =
        "# the night's plan\n"
        "readiness\n"
        "   # a comment may be indented\n"
        "zero confirm\n"
        "push time\n"
        "meridian flip 5\n"
        "altitude-limit 5\n"
        "park-position\n"
        "config show\n"
        "ports\n"
        "flats\n"
        "readiness\n"
        "config set site 95 0\n";
    const auto shell = startTolvane({"--json", "shell"}, night)->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    EXPECT_EQ(shell.exitCode, 1) << shell.error;
    // Nothing but results, the flats slew's progress and the one refusal: the flats
    // slew was followed to its end, so nothing is left to stop at the end of the
    // input; no banner and no prompt off a terminal.
    const std::string refusal =
        "tolvane: latitude 95 is outside −90…+90\n"
        "tolvane: 1 of the shell's 11 lines failed\n";
    ASSERT_GE(shell.error.size(), refusal.size());
    EXPECT_EQ(shell.error.substr(shell.error.size() - refusal.size()), refusal) << shell.error;
    EXPECT_EQ(shell.error.rfind("slew to the flats position: waiting for the mount", 0), 0u)
        << shell.error;
    EXPECT_EQ(shell.error.find("at the shell's end"), std::string::npos) << shell.error;
    const std::vector<nlohmann::json> results = jsonLines(shell.output);
    ASSERT_EQ(results.size(), 12u) << shell.output;
    EXPECT_EQ(results[10].at("exit_code"), 2) << "a refused value, as on the command line";
    EXPECT_EQ(results[0].at("zero_position_confirmed"), false);
    EXPECT_EQ(results[3].at("meridian_treatment"), "flip");
    EXPECT_EQ(results[6].at("settings_file"), settings_);
    EXPECT_TRUE(results[7].contains("ports")) << results[7];
    EXPECT_EQ(results[8].at("pointing_straight_up"), true) << results[8];
    EXPECT_EQ(results[9].at("verdict"), "Good to Slew") << results[9];
    EXPECT_NE(hostBytes().find(":SAL+05#"), std::string::npos);
    const std::string sent = hostBytes();
    EXPECT_EQ(sent.find(":Q#", sent.find(":MSS#")), std::string::npos) << sent;
}

// The link keeps the mount's tracking rate: reconnect has nothing to bring back.
TEST_F(TolvaneOnSim, ReconnectLeavesTheTrackingRateAsTheMountHasIt) {
    startSim();
    const auto shell =
        startTolvane({"--json", "shell"}, "track lunar\nreconnect\nstatus\nreconnect now\n")
            ->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    EXPECT_EQ(shell.exitCode, 1) << "the last line was refused";
    const std::vector<nlohmann::json> results = jsonLines(shell.output);
    ASSERT_EQ(results.size(), 4u) << shell.output;
    EXPECT_EQ(results[1].at("tracking_rate"), "lunar") << results[1];
    EXPECT_EQ(results[2].at("error"), "reconnect takes no arguments");
    EXPECT_NE(shell.error.find("tolvane: linked again on " + device_ + "\n"), std::string::npos)
        << shell.error;
    const std::string sent = hostBytes();
    EXPECT_EQ(sent.find(":RT", sent.find(":RT1#") + 1), std::string::npos) << sent;
}

// Stopped as every host stops what it started: the slew, not the tracking.
TEST_F(TolvaneOnSim, AGotoStoppedByCtrlCLeavesTrackingAsItWasAndSaysSo) {
    startSim({"--slew-speed", "2"});
    ASSERT_EQ(tolvane({"track", "sidereal"}).exitCode, 0);
    auto slew = startTolvane({"goto", "--hour-angle", "-2h", "+60"});
    ASSERT_TRUE(slew->awaitError("left after", 10s));
    slew->signal(SIGINT);
    const auto ended = slew->finish(10s);
    EXPECT_EQ(ended.exitCode, 130);
    EXPECT_EQ(lastLine(ended.error),
              "tolvane: the goto was interrupted; the mount acknowledged the stop: the slew "
              "stopped; tracking is left as it was");
    const auto status = nlohmann::json::parse(tolvane({"--json", "status"}).output);
    EXPECT_EQ(status.at("tracking"), true) << status;
    const std::string sent = hostBytes();
    EXPECT_EQ(sent.find(":ST0#", sent.find(":MS1#")), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, AGotoToZeroIsFollowedToItsEnd) {
    startSim({"--slew-speed", "20"});
    ASSERT_EQ(tolvane({"goto", "--hour-angle", "2h", "+60"}).exitCode, 0);
    const auto zero = tolvane({"--json", "zero", "goto"});
    ASSERT_EQ(zero.exitCode, 0) << zero.error;
    EXPECT_EQ(nlohmann::json::parse(zero.output).at("at_zero_position"), true) << zero.output;
    const auto status = nlohmann::json::parse(tolvane({"--json", "status"}).output);
    EXPECT_EQ(status.at("system_state"), "mount stopped at zero position") << status;

    // Stopped as a goto is.
    ASSERT_EQ(tolvane({"goto", "--hour-angle", "-3h", "+60"}).exitCode, 0);
    // The earlier gotos are in the same log; cutting it here limits the search to the interrupted
    // run.
    const std::size_t before = hostBytes().size();
    auto stopped = startTolvane({"zero", "goto"});
    ASSERT_TRUE(stopped->awaitError("goto to zero: waiting for the mount", 10s));
    stopped->signal(SIGTERM);
    const auto ended = stopped->finish(10s);
    // 128 plus SIGTERM's number 15.
    EXPECT_EQ(ended.exitCode, 143) << ended.error;
    const std::string sent = hostBytes().substr(before);
    // The search for the stop starts at :MH#, so a stop sent before the motion does not count. If
    // :MH# is missing, the start is npos and the check fails as well.
    EXPECT_NE(sent.find(":Q#", sent.find(":MH#")), std::string::npos) << sent;
}

}  // namespace
}  // namespace tolvane::e2e
