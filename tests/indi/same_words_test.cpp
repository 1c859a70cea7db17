// The same failure reads the same words in tolvane (text and --json) and in the
// INDI driver's log: both show the plug-in's sentence unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/child_process.h"
#include "tests/indi/indi_rig.h"

namespace tolvane::indi_e2e {
namespace {

struct FailureWords {
    const char* fault;  // tolvane-sim's --fault
    std::vector<std::string> indiAssignment;
    std::vector<std::string> tolvaneArguments;
    const char* words;
    const char* indiLead;  // the driver's words before the plug-in's
};

const std::vector<std::string> Goto = {"goto", "05h30m00s", "+60d00m00s"};
const std::vector<std::string> IndiGoto = {"EQUATORIAL_EOD_COORD.RA;DEC=5.5;60"};

const FailureWords Failures[] = {
    {"refuse@:SLO",
     {"GEOGRAPHIC_COORD.LAT;LONG;ELEV=51.48;0;0"},
     {"--push-time-site", "--site", "51.48", "0", "info"},
     "the mount refused the site's longitude", "The mount did not take the site: "},
    {"refuse@:SRA", IndiGoto, Goto, "the mount refused the target's right ascension",
     "Goto failed: "},
    {"refuse@:MS1#", IndiGoto, Goto,
     "the mount rejected the slew: the target may be below its altitude limit or past its "
     "limits",
     "Goto failed: "},
    // A time-out is no refusal.
    {"silence@:MS1#", IndiGoto, Goto,
     "the mount did not answer the slew in time; it was told to stop, and it stands",
     "Goto failed: "},
};

// tolvane on a simulator of its own with the same fault; its last error line.
e2e::ChildProcess::Ending runTolvane(const FailureWords& failure, bool json,
                                     const std::string& folder) {
    e2e::ChildProcess sim({TOLVANE_SIM_PROGRAM, "--fault", failure.fault});
    const std::string device = sim.firstLine(5s);
    std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", folder + "/settings.ini",
                                  "--port", device};
    if (json) argv.push_back("--json");
    argv.insert(argv.end(), failure.tolvaneArguments.begin(), failure.tolvaneArguments.end());
    e2e::ChildProcess tolvane(argv);
    return tolvane.finish(30s);
}

TEST(SameWords, TolvaneAndTheIndiDriverTellAFailureAlike) {
    char pattern[] = "/tmp/tolvane-words-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    for (const FailureWords& failure : Failures) {
        SCOPED_TRACE(failure.fault);
        const auto text = runTolvane(failure, false, folder);
        EXPECT_EQ(text.exitCode, 1) << text.error;
        EXPECT_EQ(text.error, std::string("tolvane: ") + failure.words + "\n");
        const auto json = runTolvane(failure, true, folder);
        EXPECT_EQ(json.exitCode, 1) << json.error;
        const auto parsed = nlohmann::json::parse(json.output, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << json.output;
        EXPECT_EQ(parsed.value("error", ""), failure.words) << json.output;

        IndiRig rig({"--fault", failure.fault});
        std::string problem;
        ASSERT_TRUE(rig.connect(problem)) << problem;
        rig.listenToMessages();
        ASSERT_EQ(rig.setTogether(failure.indiAssignment), 0);
        EXPECT_TRUE(rig.awaitMessage(std::string(failure.indiLead) + failure.words))
            << rig.messages();
    }
    std::filesystem::remove_all(folder);
}

// A port that went away reads in the port's own words, as tolvane says it.
TEST(SameWords, AVanishedPortIsToldInThePortsOwnWords) {
    IndiRig rig;
    std::string problem;
    ASSERT_TRUE(rig.connect(problem)) << problem;
    rig.listenToMessages();
    rig.signalSimulator(SIGKILL);
    EXPECT_TRUE(rig.awaitMessage("the serial device " + rig.folder() + "/mount went away during "))
        << rig.messages();
}

}  // namespace
}  // namespace tolvane::indi_e2e
