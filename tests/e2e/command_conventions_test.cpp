// What a user of the command sees of the mount it talks to, its settings, its
// answers and its conventions: the built tolvane against the built tolvane-sim.
#include "tests/e2e/tolvane_on_sim.h"

#include <cstdio>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace tolvane::e2e {
namespace {

// Runs tolvane with only the settings file given: no --port.
ChildProcess::Ending tolvaneWithoutPort(const std::string& settings,
                                        std::vector<std::string> arguments,
                                        const std::string& input = "") {
    // --settings comes before the caller's arguments, so these may begin with options or with a
    // subcommand. The temporary child lives until finish has returned its result by value.
    std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", settings};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChildProcess(argv, input, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        .finish(CommandEndsWithin);
}

// Both runs use the same settings file with no port stored; the sole difference that matters is
// --sim, so the simulator cannot have been picked as a silent fallback.
TEST_F(TolvaneOnSim, WithoutAPortNothingRunsAndTheSimulatorIsOnlyEverChosen) {
    const auto refused = tolvaneWithoutPort(settings_, {"--json", "park"});
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 2);
    const std::string sentence =
        "no mount was chosen: give --port DEVICE (tolvane ports lists them), store one with "
        "tolvane config set port DEVICE (\"PortName\" in section [Tolvane] of " +
        settings_ + "), or give --sim for the built-in simulator";
    // Standard error carries the sentence with the program's prefix and a line break, while the
    // JSON object below holds the bare sentence.
    EXPECT_EQ(refused.error, "tolvane: " + sentence + "\n");
    // --json: the failure is an object on standard output too, with the same exit code.
    const auto failure = nlohmann::json::parse(refused.output);
    EXPECT_EQ(failure.at("error"), sentence);
    EXPECT_EQ(failure.at("exit_code"), 2);

    const auto simulated = tolvaneWithoutPort(settings_, {"--sim", "--json", "park"});
    ASSERT_TRUE(simulated.exited);
    EXPECT_EQ(simulated.exitCode, 0) << simulated.error;
    const auto parked = nlohmann::json::parse(simulated.output);
    EXPECT_EQ(parked.at("simulated"), true);
    // rfind with position 0 is a "starts with" test: the built-in simulator is reached through a
    // pseudo-terminal, whose number varies.
    EXPECT_EQ(parked.at("port").get<std::string>().rfind("/dev/pts/", 0), 0u) << simulated.output;
    EXPECT_EQ(parked.at("parked"), true);
}

TEST_F(TolvaneOnSim, ConfigStoresThePortThatLaterRunsUse) {
    startSim();
    const auto set = tolvaneWithoutPort(settings_, {"config", "set", "port", device_});
    ASSERT_TRUE(set.exited);
    EXPECT_EQ(set.exitCode, 0) << set.error;
    // The negative coordinates also check that a value with a leading minus is not taken for an
    // option.
    const auto site = tolvaneWithoutPort(settings_, {"config", "set", "site", "-33.5", "-70.25"});
    EXPECT_EQ(site.exitCode, 0) << site.error;
    // This has to come before the first info, which does talk to the mount.
    EXPECT_EQ(hostBytes(), "") << "config reached the mount";

    // No --port is given, so the device can come from nowhere but the settings file.
    const auto info = tolvaneWithoutPort(settings_, {"--json", "info"});
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_EQ(nlohmann::json::parse(info.output).at("port"), device_) << info.output;

    const auto shown = tolvaneWithoutPort(settings_, {"--json", "config", "show"});
    const auto stored = nlohmann::json::parse(shown.output);
    EXPECT_EQ(stored.at("settings_file"), settings_);
    EXPECT_EQ(stored.at("port"), device_);
    EXPECT_DOUBLE_EQ(stored.at("site").at("latitude").get<double>(), -33.5);
    EXPECT_DOUBLE_EQ(stored.at("site").at("longitude").get<double>(), -70.25);
    EXPECT_EQ(stored.at("push_time_site"), false);

    // 95 lies beyond the limit of 90. The message is compared byte for byte, including the minus
    // sign and ellipsis, which are not ASCII.
    const auto badSite = tolvaneWithoutPort(settings_, {"config", "set", "site", "95", "0"});
    EXPECT_EQ(badSite.exitCode, 2);
    EXPECT_EQ(badSite.error, "tolvane: latitude 95 is outside −90…+90\n");

    EXPECT_EQ(tolvaneWithoutPort(settings_, {"config", "unset", "port"}).exitCode, 0);
    // With the port unset, info is back to exit code 2, as when none was ever chosen.
    EXPECT_EQ(tolvaneWithoutPort(settings_, {"info"}).exitCode, 2);
    const std::string file = fileText(settings_);
    // The latitude in the file shows that neither the refused 95 nor the removal of the port
    // touched the stored site.
    EXPECT_NE(file.find("Latitude=-33.5"), std::string::npos) << file;
}

TEST_F(TolvaneOnSim, AParkedMountIsNotMoved) {
    startSim({"--start-parked"});
    // One entry for each kind of motion. The coordinates are valid, so the refusal can be put down
    // to the parked state.
    const std::vector<std::string> motions[] = {{"jog", "n", "16x", "1"},
                                                {"track", "lunar"},
                                                {"goto", "02h00m00s", "+60d00m00s"},
                                                {"sync", "02h00m00s", "+60d00m00s"},
                                                {"flats"},
                                                {"zero", "goto"}};
    for (const auto& motion : motions) {
        const auto refused = tolvane(motion);
        ASSERT_TRUE(refused.exited);
        // Exit code 1 marks a refusal because of the mount's state; a missing port or a bad value
        // gives 2.
        EXPECT_EQ(refused.exitCode, 1) << motion[0];
        EXPECT_EQ(refused.error, "tolvane: the mount is parked: unpark first\n") << motion[0];
    }
    // Read once after all six runs, so one motion command from any of them is found. ":SRA" stands
    // without '#' because the coordinate's digits follow it.
    const std::string sent = hostBytes();
    for (const char* motion : {":mn#", ":RT1#", ":MS1#", ":SRA", ":CM#", ":MSS#", ":MH#"})
        EXPECT_EQ(sent.find(motion), std::string::npos) << motion << " in " << sent;
    // Stopping is never refused.
    EXPECT_EQ(tolvane({"track", "off"}).exitCode, 0);
}

TEST_F(TolvaneOnSim, AFailedQueryIsAFailureNotTheMountsState) {
    startSim({"--fault", "silence@:GLS#"});
    const auto status = tolvane({"status"});
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.exitCode, 1);
    // Nothing may reach standard output, or a script could take a partial status for the mount's
    // state.
    EXPECT_EQ(status.output, "");
    EXPECT_NE(status.error.find("did not answer"), std::string::npos) << status.error;
}

TEST_F(TolvaneOnSim, MountTextsReachTheTerminalEscapedAndUnreadOnesAsUnknown) {
    // The text opens with the terminal sequence that clears the screen. The hex escape ends at
    // '[', which is no hex digit, so the C++ string holds the single byte 1b there.
    startSim({"--firmware", "\x1b[2J1201MBRD"});
    const auto info = tolvane({"info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_EQ(info.output.find('\x1b'), std::string::npos);
    // The doubled backslash stands for one: the reader sees the four characters \x1b in place of
    // the control byte.
    EXPECT_NE(info.output.find("firmware:       \\x1b[2J1201MBRD 20261115HCTL"), std::string::npos)
        << info.output;
    const auto json = tolvane({"--json", "info"});
    // JSON escapes control characters by its own rules, so parsing gives back the raw byte and not
    // the terminal's visible form.
    EXPECT_EQ(nlohmann::json::parse(json.output).at("firmware"), "\x1b[2J1201MBRD 20261115HCTL");

    // The first simulator has to go before another starts with a different fault.
    sim_.reset();
    startSim({"--fault", "garbage@:FW1#"});
    const auto garbled = tolvane({"--json", "info"});
    EXPECT_EQ(garbled.exitCode, 0) << garbled.error;
    // A firmware reply that cannot be read becomes null, and the command still succeeds with the
    // remaining answers.
    EXPECT_TRUE(nlohmann::json::parse(garbled.output).at("firmware").is_null()) << garbled.output;
}

TEST_F(TolvaneOnSim, TheShellReportsALostLinkOnEveryLaterLineUntilReconnect) {
    // The fault strikes at the first position query. The opening info passes before it, and the
    // status on the second line runs into it.
    startSim({"--fault", "vanish@:GEP#/1"});
    const auto shell = startTolvane({"--json", "shell"}, "info\nstatus\ninfo\nhelp\ninfo\n")
                           ->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    EXPECT_EQ(shell.exitCode, 1);
    // info; the status that lost the port; one report for each later line; the summary.
    std::istringstream lines(shell.output);
    std::vector<nlohmann::json> results;
    for (std::string line; std::getline(lines, line);) {
        // Keeps the JSON objects and skips plain text such as that of help. Of the five input
        // lines, info, status, info and info yield one object each, and the summary makes five.
        if (!line.empty() && line[0] == '{') results.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(results.size(), 5u) << shell.output;
    EXPECT_EQ(results[0].at("model"), "CEM120");
    const auto error = [&results](std::size_t line) {
        // The fallback "(none)" turns a missing error into a readable mismatch instead of an
        // exception.
        return results[line].value("error", std::string("(none)"));
    };
    EXPECT_NE(error(1).find("went away during the position query"), std::string::npos) << error(1);
    for (std::size_t line : {2, 3}) {
        // Later reports quote the first failure in full, so the cause stays visible on each of
        // them.
        EXPECT_EQ(error(line),
                  "the link to the mount is lost (" + error(1) + "); \"reconnect\" links again");
    }
    // The failures are status and the two later info lines; help needs no link and does not count.
    EXPECT_EQ(error(4), "3 of the shell's 5 lines failed");
}

TEST_F(TolvaneOnSim, ReconnectInTheShellEndsTheLostLink) {
    // The port comes back a moment after it went; the link path follows it.
    const std::string link = folder_ + "/mount";
    startSim({"--link", link, "--fault", "vanish@:GEP#/1", "--vanish-ms", "100"});
    // Built directly because the port must be the link path, which outlives the device behind it,
    // and because the input must stay open.
    ChildProcess shell({TOLVANE_PROGRAM, "--settings", settings_, "--port", link, "shell"},
                       ChildProcess::KeepInputOpen{}, DisplayVariables);
    // Each line is sent after the previous answer was seen. awaitError searches all earlier text
    // as well, so each step waits for wording that has not appeared before.
    ASSERT_TRUE(shell.sendInput("status\n"));
    ASSERT_TRUE(shell.awaitError("went away during the position query", 10s));
    ASSERT_TRUE(shell.sendInput("info\n"));
    ASSERT_TRUE(shell.awaitError("the link to the mount is lost", 10s));
    // Opened only once the simulator serves again: the old device may be another's by then.
    const auto servedAgain = [this] {
        const std::string log = fileText(wireLog_);
        const std::size_t gone = log.find("the port vanished");
        // The search starts at the vanishing, so an opening logged before it does not count.
        return gone != std::string::npos && log.find("port opened", gone) != std::string::npos;
    };
    ASSERT_TRUE(awaitWireLog(servedAgain, 10s));
    ASSERT_TRUE(shell.sendInput("reconnect\n"));
    ASSERT_TRUE(shell.awaitError("tolvane: linked again on " + link, 10s));
    ASSERT_TRUE(shell.sendInput("info\nquit\n"));
    const auto ended = shell.finish(CommandEndsWithin);
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 1);  // the lines before the reconnect failed
    // The earlier info failed on the lost link, so the model can come from nothing but the one
    // after the reconnect.
    EXPECT_NE(ended.output.find("model:          CEM120"), std::string::npos) << ended.output;
    EXPECT_EQ(lastLine(ended.error).find("tolvane: "), 0u);
    EXPECT_NE(lastLine(ended.error).find(" lines failed"), std::string::npos) << ended.error;
}

TEST_F(TolvaneOnSim, TheLogRecordsEveryExchangeAndVerbosityIsChosen) {
    startSim();
    const std::string log = folder_ + "/exchanges.log";
    const auto logged = tolvane({"--log", log, "info"});
    EXPECT_EQ(logged.exitCode, 0) << logged.error;
    // Writing the log to a file leaves standard error empty, in contrast to -v below.
    EXPECT_EQ(logged.error, "");
    const std::string text = fileText(log);
    std::remove(log.c_str());
    // The five spaces after "sent" line it up with "received" and its single space: both fill nine
    // columns.
    EXPECT_NE(text.find("Z sent     :MountInfo#\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z received 20261201MBRD#\n"), std::string::npos) << text;

    const auto verbose = tolvane({"-v", "info"});
    EXPECT_NE(verbose.error.find("sent     :FW1#"), std::string::npos) << verbose.error;
    // The same --site option as in the next run, which does print a notice: -q is what silences
    // it.
    const auto quiet = tolvane({"-q", "--site", "10", "10", "info"});
    EXPECT_EQ(quiet.error, "");
    const auto notSent = tolvane({"--site", "10", "10", "info"});
    EXPECT_EQ(notSent.error,
              "tolvane: --site was not sent to the mount (add --push-time-site to send it)\n");

    const auto unwritable = tolvane({"--log", folder_ + "/no/such/folder.log", "info"});
    // The folder does not exist, so the log cannot be opened; that counts as a usage error, not a
    // mount failure.
    EXPECT_EQ(unwritable.exitCode, 2);
}

TEST_F(TolvaneOnSim, AGotosResultNamesItsTarget) {
    // A fast slew keeps the test short.
    startSim({"--slew-speed", "45"});
    const auto slew = tolvane({"--json", "goto", "02h00m00s", "+60d00m00s"});
    ASSERT_EQ(slew.exitCode, 0) << slew.error;
    const auto result = nlohmann::json::parse(slew.output);
    EXPECT_DOUBLE_EQ(result.at("target_ra_hours").get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(result.at("target_dec_degrees").get<double>(), 60.0);
    // The target is echoed as asked, while this is the position reached: 0.01 hours allow it to be
    // 0.15 degrees off.
    EXPECT_NEAR(result.at("ra_hours").get<double>(), 2.0, 0.01);
}

TEST(TolvanePrograms, DemoWithJsonIsJsonLines) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/tolvane-demo-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string settings = std::string(folder) + "/settings.ini";
    // Neither --port nor --sim is given: the demo chooses the simulator by itself, which the check
    // of "simulated" on each line confirms.
    const auto demo = tolvaneWithoutPort(settings, {"--json", "demo"});
    ::rmdir(folder);
    ASSERT_TRUE(demo.exited);
    EXPECT_EQ(demo.exitCode, 0) << demo.error;
    std::istringstream lines(demo.output);
    std::size_t steps = 0;
    // The count rises once per line, so at the end it equals the number of JSON objects.
    for (std::string line; std::getline(lines, line); ++steps) {
        const auto step = nlohmann::json::parse(line);  // throws on a line that is not JSON
        EXPECT_TRUE(step.contains("step")) << line;
        EXPECT_EQ(step.at("simulated"), true) << line;
    }
    EXPECT_GE(steps, 10u);
}

TEST(TolvanePrograms, HelpFitsEightyColumnsAndVersionsAreSaid) {
    const std::vector<std::vector<std::string>> helps{{TOLVANE_PROGRAM, "--help"},
                                                      {TOLVANE_PROGRAM, "track", "--help"},
                                                      {TOLVANE_PROGRAM, "config", "set", "--help"},
                                                      {TOLVANE_SIM_PROGRAM, "--help"}};
    for (const auto& argv : helps) {
        // argv is copied into the child because the failure messages below still use it.
        const auto help = ChildProcess(argv).finish(CommandEndsWithin);
        ASSERT_EQ(help.exitCode, 0) << argv[1];
        // A help text that is empty or cut short would pass the width check below, so a minimum
        // size is asked for first.
        EXPECT_GT(help.output.size(), 200u);
        std::istringstream lines(help.output);
        for (std::string line; std::getline(lines, line);) {
            // Columns, not bytes: "−" and "…" are one column each.
            std::size_t columns = 0;
            // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "−" is the
            // bytes E2 88 92: the first adds 1, the other two add 0.
            for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << argv.back() << ": " << line;
        }
    }
    const auto track = ChildProcess({TOLVANE_PROGRAM, "track", "--help"}).finish(CommandEndsWithin);
    EXPECT_NE(track.output.find("stays for the next"), std::string::npos) << track.output;
    // The version macro must be a string literal, as it is joined with its neighbours at compile
    // time.
    EXPECT_EQ(ChildProcess({TOLVANE_PROGRAM, "--version"}).finish(CommandEndsWithin).output,
              "tolvane " TOLVANE_VERSION "\n");
}

}  // namespace
}  // namespace tolvane::e2e
