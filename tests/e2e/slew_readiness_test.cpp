// "Good to Slew" is reachable: status names the check that fails and how to make
// it hold, and in the shell a confirmed zero position lasts for the link.
#include "tests/e2e/tolvane_on_sim.h"

#include <sstream>

#include <nlohmann/json.hpp>

namespace tolvane::e2e {
namespace {

TEST_F(TolvaneOnSim, StatusNamesTheUnmetSlewCheckAndItsFix) {
    startSim();
    const auto text = tolvane({"status"});
    ASSERT_EQ(text.exitCode, 0) << text.error;
    const std::string verdict =
        "verdict:         Do Not Slew: the zero position is not confirmed since the link\n";
    EXPECT_NE(text.output.find(verdict), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("zero search (or zero confirm"), std::string::npos) << text.output;
    // Link and status read the position, the status and the time zone once each; the
    // rest is the plug-in's record of them.
    const std::string sent = hostBytes();
    for (const char* query : {":GEP#", ":GLS#", ":GUT#"}) EXPECT_EQ(count(sent, query), 1u) << sent;

    // No site in the mount: that check comes first.
    sim_.reset();
    startSim({"--latitude", "0", "--longitude", "0", "--gps-state", "1"});
    const auto json = tolvane({"--json", "status"});
    ASSERT_EQ(json.exitCode, 0) << json.error;
    const auto status = nlohmann::json::parse(json.output);
    EXPECT_EQ(status.at("verdict"), "Do Not Slew: the mount's site is not set");
    EXPECT_NE(status.at("to_slew").get<std::string>().find("--site LAT LON"), std::string::npos);
    EXPECT_EQ(status.at("mount_site"), nullptr);
}

TEST_F(TolvaneOnSim, AZeroConfirmedInTheShellIsGoodToSlew) {
    startSim();
    const auto shell =
        startTolvane({"--json", "shell"}, "readiness\nzero confirm\nreadiness\nstatus\n")
            ->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    EXPECT_EQ(shell.exitCode, 0) << shell.error;
    std::istringstream lines(shell.output);
    std::vector<nlohmann::json> answers;
    for (std::string line; std::getline(lines, line);)
        answers.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(answers.size(), 4u) << shell.output;
    EXPECT_EQ(answers[0].at("verdict"),
              "Do Not Slew: the zero position is not confirmed since the link");
    EXPECT_EQ(answers[2].at("verdict"), "Good to Slew");
    EXPECT_FALSE(answers[2].contains("to_slew"));
    EXPECT_EQ(answers[3].at("verdict"), "Good to Slew");
}

}  // namespace
}  // namespace tolvane::e2e
