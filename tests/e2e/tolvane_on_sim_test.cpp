// The built tolvane command against the built tolvane-sim over a real pseudo-terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/child_process.h"

namespace tolvane::e2e {
namespace {

using namespace std::chrono_literals;

// Generous bounds on every child: they only fire when something hangs.
constexpr auto SimStartsWithin = 5s;
constexpr auto CommandEndsWithin = 30s;

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

class TolvaneOnSim : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tolvane-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        wireLog_ = folder_ + "/wire.log";
        settings_ = folder_ + "/settings.ini";
    }
    void TearDown() override {
        sim_.reset();
        std::remove(wireLog_.c_str());
        std::remove(settings_.c_str());
        ::rmdir(folder_.c_str());
    }

    // Starts tolvane-sim with a wire log; the device path comes on its first line.
    void startSim(std::vector<std::string> options = {}) {
        std::vector<std::string> argv{TOLVANE_SIM_PROGRAM, "--wire-log", wireLog_};
        argv.insert(argv.end(), options.begin(), options.end());
        sim_ = std::make_unique<ChildProcess>(argv);
        ASSERT_TRUE(sim_->started());
        device_ = sim_->firstLine(SimStartsWithin);
        ASSERT_FALSE(device_.empty()) << "tolvane-sim printed no device";
    }

    std::unique_ptr<ChildProcess> startTolvane(std::vector<std::string> arguments,
                                               const std::string& input = "") {
        std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", settings_, "--port", device_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<ChildProcess>(argv, input, DisplayVariables);
    }

    // No dialog may reach a screen from these tests.
    const std::vector<std::string> DisplayVariables{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

    ChildProcess::Ending tolvane(std::vector<std::string> arguments) {
        return startTolvane(std::move(arguments))->finish(CommandEndsWithin);
    }

    std::string hostBytes() const {
        std::string sent;
        std::istringstream lines(fileText(wireLog_));
        for (std::string line; std::getline(lines, line);) {
            // "    1.012294 host>  :MountInfo#  -- note"; a line with only a note carries no bytes.
            std::size_t at = line.find("host> ");
            if (at == std::string::npos) continue;
            at = line.find_first_not_of(' ', at + 6);
            if (at == std::string::npos || line.compare(at, 3, "-- ") == 0) continue;
            sent += line.substr(at, line.find("  -- ", at) - at);
        }
        return sent;
    }

    std::string folder_;
    std::string wireLog_;
    std::string settings_;
    std::string device_;
    std::unique_ptr<ChildProcess> sim_;
};

TEST_F(TolvaneOnSim, LinksAt115200AndReadsTheMount) {
    startSim({"--model", "0061"});
    const auto info = tolvane({"info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_NE(info.output.find("model:          CEM60-EC"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("firmware:       20261201MBRD 20261115HCTL"), std::string::npos);
    const std::string wire = fileText(wireLog_);
    EXPECT_EQ(wire.find("not heard"), std::string::npos) << wire;
    EXPECT_EQ(hostBytes().find(":MountInfo#:RT3#"), 0u) << wire;
}

TEST_F(TolvaneOnSim, FallsBackTo9600WhenTheMountHearsOnlyThat) {
    startSim({"--baud-only", "9600"});
    const auto info = tolvane({"--json", "info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_NE(info.output.find("\"model\":\"CEM120\""), std::string::npos) << info.output;
    // One handshake unheard at 115200, the next one heard and answered.
    const std::string wire = fileText(wireLog_);
    const std::size_t unheard = wire.find(":MountInfo#  -- not heard at 115200 baud");
    ASSERT_NE(unheard, std::string::npos) << wire;
    EXPECT_NE(wire.find("host>  :MountInfo#\n", unheard), std::string::npos) << wire;
    EXPECT_EQ(count(wire, "not heard"), 1u) << wire;
}

TEST_F(TolvaneOnSim, NoMountAnsweringIsOneSentence) {
    startSim({"--fault", "silence"});
    const auto info = tolvane({"info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.error, "tolvane: no mount answered on " + device_ + " at 115200 or 9600 baud\n");
}

TEST_F(TolvaneOnSim, FollowsAGotoToItsEnd) {
    startSim({"--slew-speed", "30"});
    const auto slew = tolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 0) << slew.error;
    EXPECT_NE(slew.output.find("position:    02h00m00.0s +60d00m00s"), std::string::npos)
        << slew.output;
    // Not a terminal: plain progress lines with the distance left.
    EXPECT_NE(slew.error.find("° left after"), std::string::npos) << slew.error;
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":SRA010800000#:Sd+21600000#:MS1#"), std::string::npos) << sent;
    EXPECT_GE(count(sent, ":GLS#"), 2u);
}

TEST_F(TolvaneOnSim, AGotoOnAMountWithoutASiteSaysSoAndSendsNoTarget) {
    startSim({"--latitude", "0", "--longitude", "0", "--gps-state", "1"});
    const auto slew = tolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 1);
    EXPECT_EQ(slew.error, "tolvane: the mount's site is not set (give --site LAT LON with "
                          "--push-time-site, or set it on the hand controller)\n");
    const std::string sent = hostBytes();
    EXPECT_EQ(sent.find(":SRA"), std::string::npos) << sent;
    EXPECT_EQ(sent.find(":MS1#"), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, ParksAndUnparks) {
    startSim({"--slew-speed", "45"});
    const auto park = tolvane({"--json", "park"});
    ASSERT_TRUE(park.exited);
    EXPECT_EQ(park.exitCode, 0) << park.error;
    // The mount it talked to leads the result: a script can tell it from the simulator.
    EXPECT_EQ(park.output,
              "{\"port\":\"" + device_ + "\",\"simulated\":false,\"parked\":true}\n");
    const auto status = tolvane({"--json", "status"});
    EXPECT_NE(status.output.find("\"parked\":true"), std::string::npos) << status.output;
    // The driver's own status panel, read through its settings dialog closed with Cancel.
    EXPECT_NE(status.output.find("\"system_state\":\"mount parked\""), std::string::npos)
        << status.output;

    const auto unpark = tolvane({"--json", "unpark"});
    ASSERT_TRUE(unpark.exited);
    EXPECT_EQ(unpark.exitCode, 0) << unpark.error;
    EXPECT_EQ(nlohmann::json::parse(unpark.output).at("parked"), false) << unpark.output;
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":MP1#"), std::string::npos);
    EXPECT_NE(sent.find(":MP0#"), std::string::npos);
}

TEST_F(TolvaneOnSim, SetsAndReportsTrackingRates) {
    startSim();
    struct RateCase {
        std::vector<std::string> words;
        const char* command;
        const char* report;
    };
    const RateCase cases[] = {
        {{"track", "lunar"}, ":RT1#", "\"tracking\":true,\"tracking_rate\":\"lunar\""},
        {{"track", "solar"}, ":RT2#", "\"tracking\":true,\"tracking_rate\":\"solar\""},
        {{"track", "custom", "1.0", "0"}, ":RR09335#:RT4#",
         "\"tracking\":true,\"tracking_rate\":\"custom\""},
        {{"track", "sidereal"}, ":RT0#:ST1#",
         "\"tracking\":true,\"tracking_rate\":\"sidereal_or_king\""},
        {{"track", "off"}, ":ST0#", "\"tracking\":false,\"tracking_rate\":\"off\""},
    };
    for (const RateCase& rate : cases) {
        std::vector<std::string> words{"--json"};
        words.insert(words.end(), rate.words.begin(), rate.words.end());
        const auto tracked = tolvane(words);
        EXPECT_EQ(tracked.exitCode, 0) << rate.command << tracked.error;
        EXPECT_NE(tracked.output.find(rate.report), std::string::npos) << tracked.output;
        EXPECT_NE(hostBytes().find(rate.command), std::string::npos) << rate.command;
    }
}

TEST_F(TolvaneOnSim, RefusedArgumentsReachNothing) {
    startSim();
    struct Refusal {
        std::vector<std::string> words;
        std::string sentence;
    };
    const Refusal refusals[] = {
        {{"goto", "05h35m17s", "95"}, "Dec 95 is outside −90…+90"},
        {{"sync", "05h61m", "10"}, "RA 05h61m has a minutes or seconds field of 60 or more"},
        {{"jog", "n", "3x", "1"},
         "rate \"3x\" is not one of 1x, 2x, 8x, 16x, 64x, 128x or 256x nor an index 0–6"},
        {{"jog", "n", "2", "-1"}, "jog time -1 must be above 0 seconds"},
        {{"track", "custom", "fast", "0"},
         "RA rate \"fast\" is not a finite number of arcseconds per second"},
        {{"track", "custom", "1.0", "0.5"},
         "Dec rate 0.5 cannot be set: the mount tracks in RA only (give 0)"},
        {{"track", "custom", "15.041", "0"},
         "RA rate 15.041 would stop tracking (the shortfall must be below 15.0396); use track "
         "off to stop"},
        {{"--sim", "info"}, "--port and --sim both choose the mount: give one of them"},
    };
    for (const Refusal& refusal : refusals) {
        const auto refused = tolvane(refusal.words);
        ASSERT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.error, "tolvane: " + refusal.sentence + "\n");
        EXPECT_EQ(refused.output, "");
    }
    EXPECT_EQ(hostBytes(), "") << fileText(wireLog_);
}

TEST_F(TolvaneOnSim, TheShellKeepsOneLinkForManyLines) {
    startSim();
    const auto shell =
        startTolvane({"shell"}, "info\njog up 1x 1\n\ntrack lunar\nquit\nstatus\n")
            ->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    // One line was refused: the shell says so at its end and exits non-zero.
    EXPECT_EQ(shell.exitCode, 1) << shell.error;
    EXPECT_NE(shell.error.find("tolvane: 1 of the shell's 3 lines failed\n"), std::string::npos)
        << shell.error;
    EXPECT_NE(shell.output.find("model:          CEM120"), std::string::npos) << shell.output;
    EXPECT_NE(shell.output.find("tracking rate: lunar"), std::string::npos) << shell.output;
    // A refused line is one sentence, and the shell goes on; nothing after quit runs.
    EXPECT_NE(shell.error.find("tolvane: direction \"up\" is not one of n, s, e, w\n"),
              std::string::npos)
        << shell.error;
    EXPECT_EQ(shell.output.find("position:"), std::string::npos);
    EXPECT_EQ(count(hostBytes(), ":MountInfo#:RT3#"), 1u);
}

TEST_F(TolvaneOnSim, PushesTheSiteEastPositiveAsTheUserGaveIt) {
    startSim();
    const auto pushed = tolvane({"--push-time-site", "--site", "-33.5", "-70.25", "--utc-offset",
                                 "-4", "--daylight-saving", "off", "--json", "status"});
    ASSERT_TRUE(pushed.exited);
    EXPECT_EQ(pushed.exitCode, 0) << pushed.error;
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":SDS0#:SG-240#"), std::string::npos) << sent;
    EXPECT_NE(sent.find(":SLO-25290000#"), std::string::npos) << sent;
    const auto site = nlohmann::json::parse(pushed.output).at("mount_site");
    EXPECT_DOUBLE_EQ(site.at("latitude").get<double>(), -33.5) << pushed.output;
    EXPECT_DOUBLE_EQ(site.at("longitude").get<double>(), -70.25) << pushed.output;
    // Only for this run: the settings file keeps no "SetDateTimeData".
    std::ifstream stored(settings_);
    std::stringstream storedText;
    storedText << stored.rdbuf();
    EXPECT_EQ(storedText.str().find("SetDateTimeData"), std::string::npos);
}

// The last line tolvane wrote on standard error.
std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);  // npos + 1 is 0: the whole text
}

TEST_F(TolvaneOnSim, CtrlCDuringAGotoStopsTheMount) {
    startSim({"--slew-speed", "2"});
    auto slew = startTolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew->awaitError("left after", 10s));
    slew->signal(SIGINT);
    const auto ended = slew->finish(10s);
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(lastLine(ended.error), "tolvane: the goto was interrupted; the mount was told to stop");
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":Q#", sent.find(":MS1#")), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, AGotoPastItsTimeLimitIsStopped) {
    startSim({"--slew-speed", "1"});
    const auto ended = tolvane({"--time-limit", "0.02", "goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(lastLine(ended.error),
              "tolvane: the goto did not end within 0.02 minutes; the mount was told to stop");
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":Q#", sent.find(":MS1#")), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, WithoutPortTheStoredPortNameIsUsed) {
    startSim();
    std::ofstream(settings_) << "[Tolvane]\nPortName=" << device_ << "\n";
    const auto info = ChildProcess({TOLVANE_PROGRAM, "--settings", settings_, "info"}, "",
                                   DisplayVariables)
                          .finish(CommandEndsWithin);
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_NE(info.output.find("port:           " + device_), std::string::npos) << info.output;
    EXPECT_EQ(info.error, "");  // no word of a built-in simulator
    EXPECT_NE(hostBytes().find(":MountInfo#"), std::string::npos);
}

TEST_F(TolvaneOnSim, TheSettingsDialogWithoutADisplayIsOneSentence) {
    startSim();
    const auto dialog = tolvane({"settings"});
    ASSERT_TRUE(dialog.exited);
    EXPECT_EQ(dialog.exitCode, 1);
#if defined(TOLVANE_WITH_QT)
    EXPECT_EQ(dialog.error, "tolvane: the settings dialog needs a display; set DISPLAY or run "
                            "under a desktop session\n");
#else
    EXPECT_EQ(dialog.error, "tolvane: this build has no Qt, so it cannot show the settings dialog\n");
#endif
}

TEST_F(TolvaneOnSim, AMissingPortIsOneSentence) {
    device_ = "/dev/does-not-exist";
    const auto refused = tolvane({"info"});
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.error, "tolvane: the serial device /dev/does-not-exist does not exist\n");
}

TEST_F(TolvaneOnSim, APortThatVanishesDuringAGotoEndsItWithoutAHang) {
    startSim({"--slew-speed", "2"});
    auto slew = startTolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew->awaitError("left after", 10s)) << "the goto never started";
    const auto killedAt = std::chrono::steady_clock::now();
    sim_->signal(SIGKILL);
    const auto ended = slew->finish(10s);
    const auto took = std::chrono::steady_clock::now() - killedAt;
    ASSERT_TRUE(ended.exited) << "tolvane hung after the port vanished";
    EXPECT_LT(took, 5s);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(lastLine(ended.error), "tolvane: the serial device " + device_ +
                                         " went away during the goto (unplugged or closed)")
        << ended.error;
}

// Runs tolvane with only the settings file given: no --port.
ChildProcess::Ending tolvaneWithoutPort(const std::string& settings, std::vector<std::string> arguments,
                                        const std::string& input = "") {
    std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", settings};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return ChildProcess(argv, input, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        .finish(CommandEndsWithin);
}

TEST_F(TolvaneOnSim, WithoutAPortNothingRunsAndTheSimulatorIsOnlyEverChosen) {
    const auto refused = tolvaneWithoutPort(settings_, {"--json", "park"});
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 2);
    const std::string sentence =
        "no mount was chosen: give --port DEVICE (tolvane ports lists them), store one with "
        "tolvane config set port DEVICE (\"PortName\" in section [Tolvane] of " + settings_ +
        "), or give --sim for the built-in simulator";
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
    EXPECT_EQ(parked.at("port").get<std::string>().rfind("/dev/pts/", 0), 0u) << simulated.output;
    EXPECT_EQ(parked.at("parked"), true);
}

TEST_F(TolvaneOnSim, ConfigStoresThePortThatLaterRunsUse) {
    startSim();
    const auto set = tolvaneWithoutPort(settings_, {"config", "set", "port", device_});
    ASSERT_TRUE(set.exited);
    EXPECT_EQ(set.exitCode, 0) << set.error;
    const auto site = tolvaneWithoutPort(settings_, {"config", "set", "site", "-33.5", "-70.25"});
    EXPECT_EQ(site.exitCode, 0) << site.error;
    EXPECT_EQ(hostBytes(), "") << "config reached the mount";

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

    const auto badSite = tolvaneWithoutPort(settings_, {"config", "set", "site", "95", "0"});
    EXPECT_EQ(badSite.exitCode, 2);
    EXPECT_EQ(badSite.error, "tolvane: latitude 95 is outside −90…+90\n");

    EXPECT_EQ(tolvaneWithoutPort(settings_, {"config", "unset", "port"}).exitCode, 0);
    EXPECT_EQ(tolvaneWithoutPort(settings_, {"info"}).exitCode, 2);
    const std::string file = fileText(settings_);
    EXPECT_NE(file.find("Latitude=-33.5"), std::string::npos) << file;
}

TEST_F(TolvaneOnSim, AParkedMountIsNotMoved) {
    startSim({"--start-parked"});
    const std::vector<std::string> motions[] = {
        {"jog", "n", "16x", "1"}, {"track", "lunar"}, {"goto", "02h00m00s", "+60d00m00s"}};
    for (const auto& motion : motions) {
        const auto refused = tolvane(motion);
        ASSERT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 1) << motion[0];
        EXPECT_EQ(refused.error, "tolvane: the mount is parked; unpark first\n") << motion[0];
    }
    const std::string sent = hostBytes();
    for (const char* motion : {":mn#", ":RT1#", ":MS1#", ":SRA"})
        EXPECT_EQ(sent.find(motion), std::string::npos) << motion << " in " << sent;
    // Stopping is never refused.
    EXPECT_EQ(tolvane({"track", "off"}).exitCode, 0);
}

TEST_F(TolvaneOnSim, AFailedQueryIsAFailureNotTheMountsState) {
    startSim({"--fault", "silence@:GLS#"});
    const auto status = tolvane({"status"});
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_EQ(status.output, "");
    EXPECT_NE(status.error.find("did not answer"), std::string::npos) << status.error;
}

TEST_F(TolvaneOnSim, MountTextsReachTheTerminalEscapedAndUnreadOnesAsUnknown) {
    startSim({"--firmware", "\x1b[2J1201MBRD"});
    const auto info = tolvane({"info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_EQ(info.output.find('\x1b'), std::string::npos);
    EXPECT_NE(info.output.find("firmware:       \\x1b[2J1201MBRD 20261115HCTL"), std::string::npos)
        << info.output;
    const auto json = tolvane({"--json", "info"});
    EXPECT_EQ(nlohmann::json::parse(json.output).at("firmware"), "\x1b[2J1201MBRD 20261115HCTL");

    sim_.reset();
    startSim({"--fault", "garbage@:FW1#"});
    const auto garbled = tolvane({"--json", "info"});
    EXPECT_EQ(garbled.exitCode, 0) << garbled.error;
    EXPECT_TRUE(nlohmann::json::parse(garbled.output).at("firmware").is_null()) << garbled.output;
}

TEST_F(TolvaneOnSim, TheShellReportsALostLinkOnEveryLaterLineUntilReconnect) {
    startSim({"--fault", "vanish@:GEP#/1"});
    const auto shell = startTolvane({"--json", "shell"}, "info\nstatus\ninfo\nhelp\nreconnect\ninfo\n")
                           ->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    EXPECT_EQ(shell.exitCode, 1);
    // info; the status that lost the port; one report for each later line (the
    // reconnect fails: the simulator's port is gone for good); the shell's summary.
    std::istringstream lines(shell.output);
    std::vector<nlohmann::json> results;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '{') results.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(results.size(), 6u) << shell.output;
    EXPECT_EQ(results[0].at("model"), "CEM120");
    const auto error = [&results](std::size_t line) {
        return results[line].value("error", std::string("(none)"));
    };
    EXPECT_NE(error(1).find("went away during the position query"), std::string::npos) << error(1);
    EXPECT_EQ(error(2).find("the link to the mount is lost ("), 0u) << error(2);
    EXPECT_EQ(error(3), "the serial device " + device_ + " does not exist");
    EXPECT_EQ(error(4).find("the link to the mount is lost ("), 0u) << error(4);
    EXPECT_EQ(error(5), "4 of the shell's 6 lines failed");
}

TEST_F(TolvaneOnSim, TheLogRecordsEveryExchangeAndVerbosityIsChosen) {
    startSim();
    const std::string log = folder_ + "/exchanges.log";
    const auto logged = tolvane({"--log", log, "info"});
    EXPECT_EQ(logged.exitCode, 0) << logged.error;
    EXPECT_EQ(logged.error, "");
    const std::string text = fileText(log);
    std::remove(log.c_str());
    EXPECT_NE(text.find("Z sent     :MountInfo#\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z received 20261201MBRD#\n"), std::string::npos) << text;

    const auto verbose = tolvane({"-v", "info"});
    EXPECT_NE(verbose.error.find("sent     :FW1#"), std::string::npos) << verbose.error;
    const auto quiet = tolvane({"-q", "--site", "10", "10", "info"});
    EXPECT_EQ(quiet.error, "");
    const auto notSent = tolvane({"--site", "10", "10", "info"});
    EXPECT_EQ(notSent.error,
              "tolvane: --site was not sent to the mount (add --push-time-site to send it)\n");

    const auto unwritable = tolvane({"--log", folder_ + "/no/such/folder.log", "info"});
    EXPECT_EQ(unwritable.exitCode, 2);
}

TEST_F(TolvaneOnSim, AGotosResultNamesItsTarget) {
    startSim({"--slew-speed", "45"});
    const auto slew = tolvane({"--json", "goto", "02h00m00s", "+60d00m00s"});
    ASSERT_EQ(slew.exitCode, 0) << slew.error;
    const auto result = nlohmann::json::parse(slew.output);
    EXPECT_DOUBLE_EQ(result.at("target_ra_hours").get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(result.at("target_dec_degrees").get<double>(), 60.0);
    EXPECT_NEAR(result.at("ra_hours").get<double>(), 2.0, 0.01);
}

TEST(TolvanePrograms, DemoWithJsonIsJsonLines) {
    char folder[] = "/tmp/tolvane-demo-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string settings = std::string(folder) + "/settings.ini";
    const auto demo = tolvaneWithoutPort(settings, {"--json", "demo"});
    ::rmdir(folder);
    ASSERT_TRUE(demo.exited);
    EXPECT_EQ(demo.exitCode, 0) << demo.error;
    std::istringstream lines(demo.output);
    std::size_t steps = 0;
    for (std::string line; std::getline(lines, line); ++steps) {
        const auto step = nlohmann::json::parse(line);  // throws on a line that is not JSON
        EXPECT_TRUE(step.contains("step")) << line;
        EXPECT_EQ(step.at("simulated"), true) << line;
    }
    EXPECT_GE(steps, 10u);
}

TEST(TolvanePrograms, HelpFitsEightyColumnsAndVersionsAreSaid) {
    const std::vector<std::vector<std::string>> helps{
        {TOLVANE_PROGRAM, "--help"}, {TOLVANE_PROGRAM, "track", "--help"},
        {TOLVANE_PROGRAM, "config", "set", "--help"}, {TOLVANE_SIM_PROGRAM, "--help"}};
    for (const auto& argv : helps) {
        const auto help = ChildProcess(argv).finish(CommandEndsWithin);
        ASSERT_EQ(help.exitCode, 0) << argv[1];
        EXPECT_GT(help.output.size(), 200u);
        std::istringstream lines(help.output);
        for (std::string line; std::getline(lines, line);) {
            // Columns, not bytes: "−" and "…" are one column each.
            std::size_t columns = 0;
            for (const unsigned char c : line) columns += (c & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << argv.back() << ": " << line;
        }
    }
    const auto track = ChildProcess({TOLVANE_PROGRAM, "track", "--help"}).finish(CommandEndsWithin);
    EXPECT_NE(track.output.find("King rate at every link"), std::string::npos) << track.output;
    EXPECT_NE(track.output.find("indi_tolvane_telescope"), std::string::npos);
    EXPECT_EQ(ChildProcess({TOLVANE_PROGRAM, "--version"}).finish(CommandEndsWithin).output,
              "tolvane " TOLVANE_VERSION "\n");
}

}  // namespace
}  // namespace tolvane::e2e
