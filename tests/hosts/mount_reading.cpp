/*
 * Judges a test's outcome from the simulator's wire log and from a separate status process, not
 * from what the host says. The wire functions share one idea, a mark: the number of commands
 * logged at some moment, past which later commands are found by reading the log afresh. mountState
 * takes readings through the status process and, for a mount neither parked, slewing nor tracking,
 * compares two positions to tell a turning axis from a still one.
 */
#include "tests/hosts/mount_reading.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <thread>

#include "sim/wire_log.h"
#include "tests/e2e/child_process.h"
#include "tests/indi/indi_rig.h"

namespace tolvane::hosts {
namespace {

using namespace std::chrono_literals;

bool movesOrStops(const std::string& command) {
    if (command == ":Q#" || command == ":MH#") return true;
    // A jog and its end: ":me#", ":qR#".
    if (command.size() == 4 && (command[1] == 'm' || command[1] == 'q')) return true;
    // Matched by prefix, so that ":MS1#" counts whatever follows the two letters.
    for (const char* head : {":MS", ":MP"})
        if (command.rfind(head, 0) == 0) return true;
    return false;
}

struct Reading {
    std::string problem;  // "" when read
    bool parked = false;
    bool tracking = false;
    bool slewing = false;
    double raHours = 0.0;
    double decDegrees = 0.0;
    double readAt = 0.0;  // the position query's time in the wire log, seconds
};

Reading readMount(const std::string& device, const std::string& wireLog,
                  const std::string& folder) {
    // The status process's queries go into the same log as the host's, so only lines past this
    // count may give readAt.
    const std::size_t before = sim::readWireLog(wireLog).size();
    e2e::ChildProcess status({TOLVANE_PROGRAM, "--settings", folder + "/reading.ini", "--port",
                              device, "--json", "status"});
    const e2e::ChildProcess::Ending ended = status.finish(30s);
    Reading reading;
    // With exceptions off, output that is not JSON gives a discarded value, which fails the
    // is_object test below.
    const auto json = nlohmann::json::parse(ended.output, nullptr, false);
    if (!ended.exited || ended.exitCode != 0 || !json.is_object()) {
        reading.problem = ended.error;
        return reading;
    }
    reading.parked = json.value("parked", false);
    reading.tracking = json.value("tracking", false);
    const std::string state = json.value("system_state", "");
    reading.slewing = state == "mount slewing" || state == "mount meridian flipping";
    reading.raHours = json.value("ra_hours", 0.0);
    reading.decDegrees = json.value("dec_degrees", 0.0);
    const std::vector<sim::WireLogLine> lines = sim::readWireLog(wireLog);
    // With several such queries, the time of the last one is kept.
    for (std::size_t i = before; i < lines.size(); ++i)
        if (lines[i].fromHost && lines[i].bytes.find(":GEP#") != std::string::npos)
            reading.readAt = lines[i].seconds;
    return reading;
}

}  // namespace

std::size_t wireMark(const std::string& wireLog) {
    return indi_e2e::readWireCommands(wireLog).size();
}

std::vector<std::string> motionCommandsSince(const std::string& wireLog, std::size_t mark) {
    const std::vector<indi_e2e::WireCommand> commands = indi_e2e::readWireCommands(wireLog);
    std::vector<std::string> moving;
    for (std::size_t i = mark; i < commands.size(); ++i)
        if (movesOrStops(commands[i].text)) moving.push_back(commands[i].text);
    return moving;
}

// A count of 0 is met by the first look, so it returns at once. More than count may come back,
// since everything past the mark is taken.
std::vector<std::string> awaitMotionCommands(const std::string& wireLog, std::size_t mark,
                                             std::size_t count, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::vector<std::string> moving = motionCommandsSince(wireLog, mark);
    while (moving.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);  // the wire log's pace, as the INDI rig reads it
        moving = motionCommandsSince(wireLog, mark);
    }
    return moving;
}

bool awaitHostQuery(const std::string& wireLog, std::size_t mark, const std::string& command,
                    std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    const auto sent = [&] {
        const std::vector<indi_e2e::WireCommand> commands = indi_e2e::readWireCommands(wireLog);
        for (std::size_t i = mark; i < commands.size(); ++i)
            if (commands[i].text == command) return true;
        return false;
    };
    // The log is looked at before the clock, so a command already there counts even when no time
    // is left.
    while (!sent()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);  // the wire log's pace, as the INDI rig reads it
    }
    return true;
}

std::string mountState(const std::string& device, const std::string& wireLog,
                       const std::string& folder, bool letSlewEnd) {
    Reading first = readMount(device, wireLog, folder);
    // One deadline serves both loops: time spent waiting for the slew to end is gone from the wait
    // for a second reading.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (letSlewEnd && first.problem.empty() && first.slewing &&
           std::chrono::steady_clock::now() < deadline)
        first = readMount(device, wireLog, folder);
    if (!first.problem.empty()) return "unread: " + first.problem;
    if (first.parked) return "parked";
    if (first.slewing) return "slewing";
    // A tracking mount is not compared further, so only one without tracking can end as "moving"
    // or "still".
    if (first.tracking) return "tracking";
    // Standing still, the mount's RA grows with sidereal time; an axis that turns moves it
    // faster. Read again until the two reads are far enough apart to tell.
    Reading second = readMount(device, wireLog, folder);
    while (second.problem.empty() && second.readAt - first.readAt < 0.05 &&
           std::chrono::steady_clock::now() < deadline)
        second = readMount(device, wireLog, folder);
    if (!second.problem.empty()) return "unread: " + second.problem;
    constexpr double SiderealHoursPerSecond = 1.00273791 / 3600.0;
    const double seconds = second.readAt - first.readAt;
    // Takes off the sidereal drift, then wraps at 24 hours: from 23.9999 to 0.0001 is a step of
    // 0.0002, not -23.9998. Over 0.1 seconds a jog at 256 times sidereal shifts RA by about 0.007
    // hours, well past the limit of 0.0005, while a still mount leaves about 0.
    const double raOff =
        std::remainder(second.raHours - first.raHours - seconds * SiderealHoursPerSecond, 24.0);
    // The slowest move of the table is 256 times sidereal: 0.07 hours of RA a second.
    const bool turned = std::fabs(raOff) > 0.005 * seconds ||
                        std::fabs(second.decDegrees - first.decDegrees) > 0.05 * seconds;
    return turned ? "moving" : "still";
}

}  // namespace tolvane::hosts
