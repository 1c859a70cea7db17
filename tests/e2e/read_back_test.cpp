// tolvane against tolvane-sim: a change is read back from the mount and told as the
// mount reports it; a one-shot command leaves the tracking rate as it was; nothing
// stored keeps a stop from the mount; the options take what the mount takes.
#include "tests/e2e/tolvane_on_sim.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tolvane::e2e {
namespace {

TEST_F(TolvaneOnSim, AChangeTheMountAcknowledgedButDidNotMakeFails) {
    const struct {
        const char* fault;  // answered, not carried out
        std::vector<std::string> words;
        const char* error;
    } cases[] = {
        {"ignore@:RT1#", {"track", "lunar"},
         "tolvane: the mount acknowledged the tracking rate but reports another (it reports: "},
        {"ignore@:ST0#", {"track", "off"},
         "tolvane: the mount acknowledged the stop of tracking but still tracks (it reports: "},
        {"ignore@:CM#", {"sync", "05h30m00s", "+20d00m00s"},
         "tolvane: the mount acknowledged the sync but reports itself elsewhere ("},
        {"ignore@:SLA", {"--site", "48.1", "-2.5", "push", "site"},
         "tolvane: the mount acknowledged the site but holds another (45.5N 2.5W)"},
    };
    for (const auto& c : cases) {
        startSim({"--fault", c.fault});
        ASSERT_EQ(tolvane({"track", "sidereal"}).exitCode, 0) << c.fault;
        const ChildProcess::Ending ending = tolvane(c.words);
        EXPECT_TRUE(ending.exited && ending.exitCode == 1) << c.fault << ": " << ending.output;
        EXPECT_EQ(ending.error.find(c.error), 0u) << c.fault << ": " << ending.error;
        sim_.reset();
    }
}

TEST_F(TolvaneOnSim, EachChangeShowsWhatTheMountReportsAfterIt) {
    startSim();
    const struct {
        std::vector<std::string> words;
        const char* output;
    } cases[] = {
        {{"track", "lunar"}, "tracking rate: lunar"},
        {{"track", "off"}, "tracking:      no"},
        // The last instant of the day reads back as the first of the next.
        {{"sync", "23:59:59.9999", "+10"}, "position:    00h00m00.0s +10d00m00s\nra hours:    0.000000\n"},
        {{"--site", "48.1", "−2.5°", "push", "site"}, "site:      48.1N 2.5W"},
        {{"track", "custom", "−0.1", "0"}, "tracking rate: custom"},
    };
    for (const auto& c : cases) {
        const ChildProcess::Ending ending = tolvane(c.words);
        EXPECT_TRUE(ending.exited && ending.exitCode == 0) << c.words[0] << ": " << ending.error;
        EXPECT_NE(ending.output.find(c.output), std::string::npos)
            << c.words[0] << ": " << ending.output;
    }
}

// Each run links anew; the rate one chose is the next one's.
TEST_F(TolvaneOnSim, ACommandThatIsNotAboutTrackingLeavesTheRate) {
    startSim();
    ASSERT_EQ(tolvane({"track", "lunar"}).exitCode, 0);
    const std::size_t before = hostBytes().size();
    for (const char* command : {"status", "info", "readiness"})
        EXPECT_EQ(tolvane({command}).exitCode, 0) << command;
    const ChildProcess::Ending status = tolvane({"status"});
    EXPECT_NE(status.output.find("tracking rate:   lunar"), std::string::npos) << status.output;
    EXPECT_EQ(hostBytes().find(":RT", before), std::string::npos) << hostBytes().substr(before);
    // A custom rate is kept too; its ratio, which the mount does not tell, is not made up.
    ASSERT_EQ(tolvane({"track", "custom", "0.3", "0"}).exitCode, 0);
    const ChildProcess::Ending custom = tolvane({"status"});
    EXPECT_NE(custom.output.find("tracking rate:   custom\nra rate:         not reported by the "
                                 "mount\n"),
              std::string::npos)
        << custom.output;
}

TEST_F(TolvaneOnSim, AStoredPushWithoutASiteIsSkippedAndKeepsNoStopFromTheMount) {
    startSim({"--slew-speed", "20"});
    std::ofstream(settings_) << "[Tolvane]\nSetDateTimeData=1\n";
    for (const char* command : {"abort", "park"}) {
        const ChildProcess::Ending ending = tolvane({command});
        EXPECT_TRUE(ending.exited && ending.exitCode == 0) << command << ": " << ending.error;
        EXPECT_NE(ending.error.find("tolvane: warning: the time and site are not pushed: pushing "
                                    "the time and site needs a site: "),
                  std::string::npos)
            << command << ": " << ending.error;
    }
    EXPECT_EQ(hostBytes().find(":SLA"), std::string::npos) << "no site 0/0 went out";
    EXPECT_NE(hostBytes().find(":Q#"), std::string::npos);
    // Asked for on the line, the push is refused as before.
    EXPECT_EQ(tolvane({"--push-time-site", "status"}).exitCode, 2);
}

TEST_F(TolvaneOnSim, AnOffsetTheMountCannotTakeIsRefusedBeforeAnythingIsSent) {
    startSim();
    for (const char* hours : {"14", "13.5"}) {
        const ChildProcess::Ending refused =
            tolvane({"--push-time-site", "--site", "45", "7", "--utc-offset", hours, "status"});
        EXPECT_EQ(refused.exitCode, 2) << hours << ": " << refused.error;
    }
    EXPECT_EQ(hostBytes(), "") << "nothing reached the mount";
    const ChildProcess::Ending sent =
        tolvane({"--push-time-site", "--site", "45", "7", "--utc-offset", "13", "status"});
    EXPECT_EQ(sent.exitCode, 0) << sent.error;
    EXPECT_NE(hostBytes().find(":SG+780#"), std::string::npos) << hostBytes();
}

TEST_F(TolvaneOnSim, OutputThatCannotBeWrittenFailsTheRun) {
    startSim();
    const ChildProcess::Ending log = tolvane({"--log", "/dev/full", "status"});
    EXPECT_EQ(log.exitCode, 1) << log.output;
    EXPECT_NE(log.error.find("tolvane: the log /dev/full could not be written: "),
              std::string::npos)
        << log.error;
    const std::string run = std::string(TOLVANE_PROGRAM) + " --settings " + settings_ +
                            " --port " + device_ + " status > /dev/full";
    const ChildProcess::Ending full = ChildProcess({"/bin/sh", "-c", run}).finish(CommandEndsWithin);
    EXPECT_EQ(full.exitCode, 1) << full.error;
    EXPECT_NE(full.error.find("tolvane: the results could not be written to standard output"),
              std::string::npos)
        << full.error;
}

// The man page's examples run as written, at any hour: a goto by hour angle, as the README's tour.
TEST_F(TolvaneOnSim, TheManPagesExamplesRunAsWritten) {
    startSim({"--slew-speed", "20"});
    const std::string page = fileText(std::string(TOLVANE_SOURCE_DIR) + "/tools/man/tolvane.h2m");
    const std::size_t start = page.find(".nf\n", page.find("[EXAMPLES]"));
    const std::size_t end = page.find(".fi\n", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::istringstream lines(page.substr(start + 4, end - start - 4));
    std::size_t gotos = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> argv;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            // roff's escaped minus is a minus.
            for (std::size_t at; (at = word.find("\\-")) != std::string::npos;) word.erase(at, 1);
            argv.push_back(word);
        }
        ASSERT_FALSE(argv.empty());
        ASSERT_EQ(argv[0], "tolvane") << line;
        argv.erase(argv.begin());
        // The example's device is the simulator's; --sim is the built-in one, left as it is.
        for (std::size_t i = 0; i + 1 < argv.size(); ++i)
            if (argv[i] == "--port") argv.erase(argv.begin() + i, argv.begin() + i + 2);
        if (std::find(argv.begin(), argv.end(), "goto") != argv.end()) {
            ++gotos;
            EXPECT_NE(std::find(argv.begin(), argv.end(), "--hour-angle"), argv.end()) << line;
        }
        const bool ownSim = std::find(argv.begin(), argv.end(), "--sim") != argv.end();
        std::vector<std::string> run{TOLVANE_PROGRAM, "--settings", settings_};
        if (!ownSim) run.insert(run.end(), {"--port", device_});
        run.insert(run.end(), argv.begin(), argv.end());
        const ChildProcess::Ending ending = ChildProcess(run, "quit\n").finish(CommandEndsWithin);
        EXPECT_TRUE(ending.exited && ending.exitCode == 0) << line << ": " << ending.error;
    }
    EXPECT_GE(gotos, 1u) << "the examples show a goto";
}

}  // namespace
}  // namespace tolvane::e2e
