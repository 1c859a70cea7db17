// The README's tour without hardware, its own lines read from the README and run
// against the built programs, so the two cannot drift apart; and what a goto by
// hour angle, or one the sky forbids, says.
#include "tests/e2e/tolvane_on_sim.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tolvane::e2e {
namespace {

// The lines of the first sh block under the heading.
std::vector<std::string> blockUnder(const std::string& text, const std::string& heading) {
    std::vector<std::string> lines;
    const std::size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return lines;
    const std::size_t start = text.find("```sh\n", at);
    const std::size_t end = text.find("```\n", start + 6);
    if (start == std::string::npos || end == std::string::npos) return lines;
    std::istringstream block(text.substr(start + 6, end - start - 6));
    for (std::string line; std::getline(block, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// A tour line as words: up to its comment, without a trailing "&"; quotes are not
// read here, so a line with one fails the test rather than run misread.
std::vector<std::string> words(const std::string& line, bool& background) {
    std::istringstream split(line.substr(0, line.find(" #")));
    std::vector<std::string> found;
    for (std::string word; split >> word;) found.push_back(word);
    background = !found.empty() && found.back() == "&";
    if (background) found.pop_back();
    return found;
}

TEST_F(TolvaneOnSim, TheReadmesTourRunsAsWritten) {
    const std::vector<std::string> tour =
        blockUnder(fileText(TOLVANE_README), "## Trying it without hardware");
    ASSERT_GE(tour.size(), 3u) << "no tour found in " << TOLVANE_README;
    std::size_t gotos = 0;
    std::string park;  // what the park said on the way
    for (const std::string& line : tour) {
        ASSERT_EQ(line.find_first_of("\"'|;<>$`"), std::string::npos) << line;
        // The simulator names the device: nobody types one.
        ASSERT_EQ(line.find("/dev/"), std::string::npos) << line;
        bool background = false;
        std::vector<std::string> argv = words(line, background);
        ASSERT_FALSE(argv.empty()) << line;
        for (std::string& word : argv) {
            // Files the tour writes go to this test's folder.
            if (word.rfind("/tmp/", 0) == 0) word = folder_ + "/" + word.substr(5);
        }
        if (argv[0] == "tolvane-sim") {
            ASSERT_TRUE(background) << "the simulator serves in the background: " << line;
            const auto link = std::find(argv.begin(), argv.end(), "--link");
            ASSERT_TRUE(link != argv.end() && link + 1 != argv.end()) << line;
            argv[0] = TOLVANE_SIM_PROGRAM;
            sim_ = std::make_unique<ChildProcess>(argv);
            // Printed once the link is there, as the person sees it before the next line.
            device_ = sim_->firstLine(SimStartsWithin);
            ASSERT_EQ(device_, *(link + 1)) << line;
            continue;
        }
        ASSERT_EQ(argv[0], "tolvane") << "a tour line this test cannot run: " << line;
        ASSERT_FALSE(device_.empty()) << "the tour runs tolvane before tolvane-sim";
        ASSERT_FALSE(background) << line;
        argv[0] = TOLVANE_PROGRAM;
        // A newcomer's own settings file: none yet.
        argv.insert(argv.begin(), {"/usr/bin/env", "XDG_CONFIG_HOME=" + folder_ + "/config",
                                   "XDG_STATE_HOME=" + folder_ + "/state"});
        const auto ran = ChildProcess(argv, "", DisplayVariables).finish(CommandEndsWithin);
        ASSERT_TRUE(ran.exited) << line;
        EXPECT_EQ(ran.exitCode, 0) << line << "\n" << ran.error;
        EXPECT_EQ(ran.error.find("tolvane: "), std::string::npos) << line << "\n" << ran.error;
        gotos += line.find(" goto ") != std::string::npos;
        if (line.find(" park") != std::string::npos) park = ran.error;
    }
    EXPECT_GE(gotos, 1u) << "the tour has no goto";
    EXPECT_NE(hostBytes().find(":MS1#"), std::string::npos) << "no slew reached the mount";
    // A park shows the way left to its park position, as a goto does.
    EXPECT_NE(park.find("park: "), std::string::npos) << park;
    EXPECT_NE(park.find("° left after "), std::string::npos) << park;
}

TEST_F(TolvaneOnSim, AGotoByHourAngleStandsWhereItWasAskedAtAnyHour) {
    startSim({"--slew-speed", "45"});
    const auto slew = tolvane({"--json", "goto", "--hour-angle", "1h", "+40"});
    ASSERT_EQ(slew.exitCode, 0) << slew.error;
    const auto result = nlohmann::json::parse(slew.output);
    EXPECT_DOUBLE_EQ(result.at("hour_angle_hours").get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(result.at("target_dec_degrees").get<double>(), 40.0);
    // The mount reckons the hour angle from its own clock and site: three minutes west
    // of the meridian is one pier side, three minutes east the other.
    const auto sideAt = [this](const char* hourAngle) {
        EXPECT_EQ(tolvane({"sync", "--hour-angle", hourAngle, "+40"}).exitCode, 0) << hourAngle;
        return nlohmann::json::parse(tolvane({"--json", "status"}).output).at("beyond_the_pole");
    };
    EXPECT_NE(sideAt("0.05h"), sideAt("-0.05h"));

    const auto both = tolvane({"goto", "--hour-angle", "--j2000", "1h", "+40"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(both.error,
              "tolvane: --hour-angle and --j2000 exclude each other: an hour angle is of now\n");
}

TEST_F(TolvaneOnSim, ASlewBelowTheHorizonIsRejectedAsAFactOfTheSky) {
    startSim();
    const auto slew = tolvane({"goto", "--hour-angle", "12h", "-60.2"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 1);
    // At 45.5° N, Dec −60.2° on the lower meridian is 75.3° below the horizon.
    EXPECT_NE(slew.error.find("the mount rejected the slew: "), std::string::npos) << slew.error;
    EXPECT_NE(slew.error.find(" -60d12m00s is 75° below the horizon at 45.5N 7.25E now"),
              std::string::npos)
        << slew.error;

    // Above the horizon, under the mount's altitude limit.
    ASSERT_EQ(tolvane({"altitude-limit", "30"}).exitCode, 0);
    const auto low = tolvane({"goto", "--hour-angle", "0", "-34.5"});
    EXPECT_EQ(low.exitCode, 1);
    EXPECT_NE(low.error.find("stands 10° high at 45.5N 7.25E now, under the mount's altitude "
                             "limit of 30°"),
              std::string::npos)
        << low.error;
}

std::vector<std::string> packagesChosen(const std::vector<std::string>& options) {
    std::vector<std::string> argv{"/bin/bash", TOLVANE_SOURCE_DIR "/scripts/install-dependencies"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--print");
    const auto listed = ChildProcess(argv).finish(CommandEndsWithin);
    EXPECT_EQ(listed.exitCode, 0) << listed.error;
    std::vector<std::string> packages;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) packages.push_back(line);
    return packages;
}

// The demo installs what its build needs and nothing of the test suite's world.
TEST(NewcomersTour, TheDemoInstallsOnlyWhatItNeeds) {
    const std::vector<std::string> demo = packagesChosen({"--demo"});
    const std::vector<std::string> all = packagesChosen({});
    ASSERT_FALSE(demo.empty());
    for (const std::string& package : demo) {
        EXPECT_NE(std::find(all.begin(), all.end(), package), all.end())
            << package << " is not in the full set";
        for (const char* notNeeded : {"mingw", "wine", "clang", "qt6", "indi", "gtest", "gmock",
                                      "googletest", "benchmark", "help2man"})
            EXPECT_EQ(package.find(notNeeded), std::string::npos) << package;
    }
    for (const char* needed : {"cmake", "g++", "libcli11-dev", "liberfa-dev", "libedit-dev"})
        EXPECT_NE(std::find(demo.begin(), demo.end(), needed), demo.end()) << needed;
    EXPECT_GT(all.size(), demo.size() + 10);
    const std::string script = fileText(TOLVANE_SOURCE_DIR "/scripts/demo");
    EXPECT_NE(script.find("scripts/install-dependencies --demo"), std::string::npos) << script;
    EXPECT_NE(fileText(TOLVANE_SOURCE_DIR "/scripts/test").find("scripts/install-dependencies\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tolvane::e2e
