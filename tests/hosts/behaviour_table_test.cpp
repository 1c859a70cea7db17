// One table of behaviour, run against every host on tolvane-sim: for each case the
// host tells the same failure in the same words, the same motions and stops reach
// the mount, and the mount ends in the same state. A new host gets a driver here.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/hosts/host_driver.h"
#include "tests/hosts/mount_reading.h"

namespace tolvane::hosts {
namespace {

enum class Act {
    Link,                // a client links the host to the mount
    Goto,                // a goto on a mount at rest
    GotoWhileSlewing,    // a second goto while the first one's slew runs
    PullPortDuringGoto,  // the port pulled out while the goto runs, then put back
    PullPortDuringJog,
    SignalDuringGoto,  // the signal to the host's process
    SignalDuringJog,
    ClientGoneDuringJog,
};

struct Case {
    const char* name;
    std::vector<std::string> sim;  // tolvane-sim's arguments
    Act act;
    int signal;
    // The failure's sentence, a pattern; "{device}" is the port. The host may lead
    // with its own words up to ": " and follow with its own after ";", ",", ":" or
    // " (". nullptr: no failure to tell.
    const char* sentence;
    // The commands that move or stop the mount, once the motion ran (or from the request).
    std::vector<std::string> wire;
    const char* ends;  // the mount's state once the host is gone; nullptr: not read
};

constexpr Target First{2.0, 60.0};
constexpr Target Second{4.0, 60.0};

const char* const PortGone =
    "the serial device \\{device\\} went away during the [a-z' ]+ \\(unplugged, or closed by the "
    "other end\\)";
const std::vector<std::string> SlowSlew = {"--slew-speed", "2"};
const std::vector<std::string> SlowSlewAndPort = {"--slew-speed", "2", "--vanish-ms", "-1"};

const Case Cases[] = {
    {"GotoWhileParked", {"--start-parked"}, Act::Goto, 0, "the mount is parked: unpark first", {},
     "parked"},
    {"GotoWhileSlewing", {"--slew-speed", "5"}, Act::GotoWhileSlewing, 0,
     "the mount is slewing: wait for the end of the slew, or abort it", {}, "tracking"},
    {"GotoWithTheSiteUnset", {"--latitude", "0", "--longitude", "0"}, Act::Goto, 0,
     "the mount's site is not set", {}, "still"},
    {"TheMountSilent", {"--fault", "silence"}, Act::Link, 0,
     "no mount answered at 115200 or 9600 baud on \\{device\\}", {}, nullptr},
    // A goto (or park) the lost line cut off runs on in the mount, which ends it by
    // itself: no stop once linked again, and it is followed to its end. Only the
    // jogs and pulses it cut off are stopped.
    {"PortPulledDuringAGoto", SlowSlewAndPort, Act::PullPortDuringGoto, 0, PortGone, {},
     "tracking"},
    {"PortPulledDuringAJog", SlowSlewAndPort, Act::PullPortDuringJog, 0, PortGone, {":qR#"},
     "still"},
    {"ARefusedGoto", {"--fault", "refuse@:MS1#"}, Act::Goto, 0,
     "the mount rejected the slew: the target may be below its altitude limit or past its limits",
     {":MS1#"}, "still"},
    // The slew command's reply lost: the mount may slew unseen, so it is stopped and read back.
    {"ALostSlewReply", {"--fault", "silence@:MS1#/1"}, Act::Goto, 0,
     "the mount did not answer the slew in time; it was told to stop, and it stands",
     {":MS1#", ":Q#"}, "still"},
    {"SigtermDuringAGoto", SlowSlew, Act::SignalDuringGoto, SIGTERM, nullptr, {":Q#"}, "still"},
    {"SigintDuringAGoto", SlowSlew, Act::SignalDuringGoto, SIGINT, nullptr, {":Q#"}, "still"},
    {"SighupDuringAGoto", SlowSlew, Act::SignalDuringGoto, SIGHUP, nullptr, {":Q#"}, "still"},
    {"SigtermDuringAJog", {}, Act::SignalDuringJog, SIGTERM, nullptr, {":qR#"}, "still"},
    {"SigintDuringAJog", {}, Act::SignalDuringJog, SIGINT, nullptr, {":qR#"}, "still"},
    {"SighupDuringAJog", {}, Act::SignalDuringJog, SIGHUP, nullptr, {":qR#"}, "still"},
    {"SigquitDuringAJog", {}, Act::SignalDuringJog, SIGQUIT, nullptr, {":qR#"}, "still"},
    {"TheClientGoneDuringAJog", {}, Act::ClientGoneDuringJog, 0, nullptr, {":qR#"}, "still"},
    // An axis stop the mount refuses is tried once more, then the stop of all motion.
    {"ARefusedStopOnTheWayOut", {"--fault", "refuse@:qR#"}, Act::SignalDuringJog, SIGTERM,
     nullptr, {":qR#", ":qR#", ":Q#"}, "still"},
};

struct Host {
    const char* name;
    std::function<std::unique_ptr<HostDriver>()> make;
};

const Host Hosts[] = {
    {"tolvane", makeTolvaneDriver},
    {"indi", makeIndiDriver},
    {"alpaca", makeAlpacaDriver},
};

std::string withDevice(std::string pattern, const std::string& device) {
    const std::string escaped = std::regex_replace(device, std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                   R"(\$&)");
    const std::string placeholder = "\\{device\\}";
    for (std::size_t at = pattern.find(placeholder); at != std::string::npos;
         at = pattern.find(placeholder, at + escaped.size()))
        pattern.replace(at, placeholder.size(), escaped);
    return pattern;
}

bool tellsSentence(const std::string& report, const std::string& sentence) {
    return std::regex_search(report, std::regex("(^|: )(" + sentence + ")($|[;,:]| \\()"));
}

std::string joined(const std::vector<std::string>& commands) {
    std::string text;
    for (const std::string& command : commands) text += command + " ";
    return text.empty() ? "none" : text;
}

bool isJog(Act act) {
    return act == Act::PullPortDuringJog || act == Act::SignalDuringJog ||
           act == Act::ClientGoneDuringJog;
}

class HostTable : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    const Host& host() const { return Hosts[std::get<0>(GetParam())]; }
    const Case& entry() const { return Cases[std::get<1>(GetParam())]; }
};

TEST_P(HostTable, TellsStopsAndEndsAlike) {
    const Case& c = entry();
    std::unique_ptr<HostDriver> driver = host().make();
    std::string problem;
    ASSERT_TRUE(driver->start(c.sim, problem)) << problem;
    std::string report;
    if (c.act == Act::Link) {
        report = driver->link();
    } else {
        ASSERT_EQ(driver->link(), "") << driver->hostOutput();
    }

    std::size_t mark = wireMark(driver->wireLog());
    std::size_t restoredAt = 0;
    auto motionStarted = [&] {
        const std::size_t before = wireMark(driver->wireLog());
        const std::string refused = isJog(c.act) ? driver->startJog() : driver->startGoto(First);
        // A jog goes unanswered: the simulator logs it once it has read it.
        if (refused.empty()) awaitMotionCommands(driver->wireLog(), before, 1, 5s);
        mark = wireMark(driver->wireLog());
        return refused;
    };
    switch (c.act) {
    case Act::Link:
        break;
    case Act::Goto:
        report = driver->startGoto(First);
        break;
    case Act::GotoWhileSlewing:
        ASSERT_EQ(motionStarted(), "") << driver->hostOutput();
        report = driver->gotoWhileSlewing(Second);
        break;
    case Act::PullPortDuringGoto:
    case Act::PullPortDuringJog:
        ASSERT_EQ(motionStarted(), "") << driver->hostOutput();
        report = driver->pullPort();
        restoredAt = wireMark(driver->wireLog());
        driver->restorePort();
        break;
    case Act::SignalDuringGoto:
    case Act::SignalDuringJog:
        ASSERT_EQ(motionStarted(), "") << driver->hostOutput();
        driver->signalHost(c.signal);
        EXPECT_TRUE(driver->awaitHostEnd(15s)) << "the host did not end";
        break;
    case Act::ClientGoneDuringJog:
        ASSERT_EQ(motionStarted(), "") << driver->hostOutput();
        driver->dropClient();
        break;
    }
    // A host links again after the port is back before it stops what the line cut off.
    const bool portPulled = c.act == Act::PullPortDuringGoto || c.act == Act::PullPortDuringJog;
    awaitMotionCommands(driver->wireLog(), mark, c.wire.size(), portPulled ? 15s : 10s);
    // Linked again: a stop it sent then is on the wire before its first position query.
    if (portPulled) {
        EXPECT_TRUE(awaitHostQuery(driver->wireLog(), restoredAt, ":GEP#", 15s))
            << "the host did not link again";
    }
    driver->killHost();
    const std::vector<std::string> wire = motionCommandsSince(driver->wireLog(), mark);

    if (c.sentence != nullptr) {
        const std::string sentence = withDevice(c.sentence, driver->device());
        EXPECT_TRUE(tellsSentence(report, sentence))
            << "the report: \"" << report << "\"\nthe sentence: " << sentence;
    }
    EXPECT_EQ(joined(wire), joined(c.wire)) << "the motions and stops on the wire";
    if (c.ends != nullptr) {
        std::string ends = c.ends;
        if (driver->gotosNeedTracking() && !isJog(c.act) && ends == "still") ends = "tracking";
        const bool letSlewEnd = ends == "tracking";
        EXPECT_EQ(mountState(driver->device(), driver->wireLog(), driver->folder(), letSlewEnd),
                  ends);
    }
    const std::string output = driver->hostOutput();
    for (const char* sanitizer : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(output.find(sanitizer), std::string::npos) << "a sanitizer spoke";
    RecordProperty("report", report);
    RecordProperty("wire", joined(wire));
    if (HasFailure()) {
        std::printf("the host wrote (its end):\n%s\n",
                    output.substr(output.size() > 4000 ? output.size() - 4000 : 0).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryHost, HostTable,
    testing::Combine(testing::Range(0, static_cast<int>(std::size(Hosts))),
                     testing::Range(0, static_cast<int>(std::size(Cases)))),
    [](const testing::TestParamInfo<HostTable::ParamType>& info) {
        return std::string(Hosts[std::get<0>(info.param)].name) + "_" +
               Cases[std::get<1>(info.param)].name;
    });

}  // namespace
}  // namespace tolvane::hosts
