// A scripted night with INDI's own clients: indi_tolvane_telescope under
// indiserver, tolvane-sim at 9600 baud with its mount's time sped up. Two
// gotos, a guide pulse every 2 s, a meridian flip, park at the end. Judged: the
// driver never dies, its resident memory grows by at most 1 MB over what it held
// after the first goto (the floor, same run), no motion is left running, and
// most pulses' moves leave after one exchange (their speed), not two, and each
// pulse lasts on the wire within 10 ms of its length.
// Full mode: 3 minutes at 10x, 30 minutes of the mount's time; short mode
// (TOLVANE_BENCH_SHORT=1): 40 s at 60x. Writes a Markdown section (--out); exits 1
// when the night could not be run, the driver died, leaked or left the mount
// moving, or too many pulses read the status first.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_processes.h"
#include "bench/run_mode.h"
#include "sim/sky_geometry.h"
#include "sim/wire_log.h"

namespace {

using namespace std::chrono_literals;
using tolvane::bench::freePort;
using tolvane::bench::spawn;
using tolvane::bench::stop;
using tolvane::bench::waitFor;
using Clock = std::chrono::steady_clock;

constexpr double SimLongitude = 7.25;  // tolvane-sim's default site
constexpr double UnixSecondsAtJ2000 = 946728000.0;
constexpr auto PulsePeriod = 2s;
constexpr int PulseMs = 300;
constexpr long LeakLimitKb = 1024;
// A pulse's move to its stop on the wire, against the length asked.
constexpr double PulseErrorLimitMs = 10.0;
// Pulses that may read the status first: those after a goto or a flip, and
// those the driver's polls leave with an old status on a busy machine; the
// rest go out after their speed alone.
constexpr double MostPulsesAfterStatus = 0.30;
// A status read followed this soon by the speed was the pulse's own: the reply
// takes 24 ms at 9600 baud, and the driver's polls leave half a second between.
constexpr double OwnReadSeconds = 0.080;
constexpr int ParkedState = 6;
constexpr std::size_t StatusStateDigit = 18;  // of the ":GLS#" reply
constexpr int Ok = 1;
constexpr int Busy = 2;

struct NightPlan {
    double timeScale;
    std::chrono::seconds length;
};

NightPlan plan() {
    return tolvane::bench::shortRun() ? NightPlan{60.0, 40s} : NightPlan{10.0, 180s};
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool alive(pid_t pid) { return pid > 0 && ::kill(pid, 0) == 0; }

bool isMove(const std::string& command) {
    return command == ":mn#" || command == ":ms#" || command == ":me#" || command == ":mw#";
}

class Night {
public:
    explicit Night(double timeScale) : timeScale_(timeScale) {
        char pattern[] = "/tmp/tolvane-indi-night-XXXXXX";
        folder_ = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        wire_ = folder_ + "/wire.log";
        port_ = std::to_string(freePort());
        simStartUnix_ = unixSeconds();
        simStart_ = Clock::now();
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", timeScale);
        sim_ = spawn({TOLVANE_SIM_PROGRAM, "--baud-only", "9600", "--pace", "--time-scale", scale,
                      "--wire-log", wire_, "--link", folder_ + "/mount"});
        const char* path = std::getenv("PATH");
        server_ = spawn({"/usr/bin/env", "HOME=" + folder_,
                         std::string("PATH=") + TOLVANE_INDI_DRIVER_DIR + ":" +
                             (path != nullptr ? path : "/usr/bin"),
                         TOLVANE_INDISERVER, "-p", port_, "-u", folder_ + "/indi.socket",
                         "indi_tolvane_telescope"});
    }
    ~Night() {
        stop(server_);
        stop(sim_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    int setprop(const std::string& assignment) {
        return waitFor(
            spawn({TOLVANE_INDI_SETPROP, "-p", port_, "-t", "2", "Tolvane." + assignment}));
    }
    bool await(const std::string& expression, int seconds) {
        return waitFor(spawn({TOLVANE_INDI_EVAL, "-p", port_, "-t", std::to_string(seconds), "-w",
                              expression})) == 0;
    }
    bool awaitState(const std::string& property, int state, int seconds) {
        return await("\"Tolvane." + property + "._STATE\"==" + std::to_string(state), seconds);
    }
    std::string get(const std::string& propertyElement) {
        const std::string out = folder_ + "/getprop.txt";
        waitFor(spawn({TOLVANE_INDI_GETPROP, "-p", port_, "-t", "2", "Tolvane." + propertyElement},
                      out));
        std::ifstream file(out);
        std::string line;
        std::getline(file, line);
        const std::size_t equals = line.find('=');
        return equals == std::string::npos ? "" : line.substr(equals + 1);
    }

    bool connect() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (setprop("DEVICE_PORT.PORT=" + folder_ + "/mount") == 0) break;
            std::this_thread::sleep_for(50ms);
        }
        if (setprop("CONNECTION.CONNECT=On") != 0 || !awaitState("CONNECTION", Ok, 15))
            return false;
        driver_ = driverPid();
        return driver_ > 0;
    }

    // The RA of the point hourAngle hours east of the meridian, now on the mount's clock.
    double raAtHourAngle(double hourAngle) const {
        const double elapsed = std::chrono::duration<double>(Clock::now() - simStart_).count();
        const double millis = (simStartUnix_ + elapsed * timeScale_ - UnixSecondsAtJ2000) * 1000.0;
        const double lstHours = tolvane::sim::localSiderealDegrees(millis, SimLongitude) / 15.0;
        return std::fmod(lstHours - hourAngle + 48.0, 24.0);
    }

    bool gotoTarget(double ra, double dec) {
        char target[64];
        std::snprintf(target, sizeof target, "EQUATORIAL_EOD_COORD.RA;DEC=%.5f;%.4f", ra, dec);
        return setprop(target) == 0 && awaitState("EQUATORIAL_EOD_COORD", Busy, 5) &&
               awaitState("EQUATORIAL_EOD_COORD", Ok, 120);
    }

    void pulse(int index) {
        static const char* pulses[] = {"TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N",
                                       "TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_W",
                                       "TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_S",
                                       "TELESCOPE_TIMED_GUIDE_WE.TIMED_GUIDE_E"};
        setprop(std::string(pulses[index % 4]) + "=" + std::to_string(PulseMs));
        ++pulsesAsked_;
    }

    pid_t driver() const { return driver_; }
    int pulsesAsked() const { return pulsesAsked_; }
    std::vector<tolvane::sim::WireLogLine> wire() const {
        return tolvane::sim::readWireLog(wire_);
    }

private:
    static double unixSeconds() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    pid_t driverPid() const {
        const std::string pid = std::to_string(server_);
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
            long child = 0;
            if (children >> child && child > 0) return static_cast<pid_t>(child);
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    double timeScale_;
    std::string folder_;
    std::string wire_;
    std::string port_;
    double simStartUnix_ = 0.0;
    Clock::time_point simStart_;
    pid_t sim_ = -1;
    pid_t server_ = -1;
    pid_t driver_ = -1;
    int pulsesAsked_ = 0;
};

struct WireFigures {
    int moves = 0;            // pulse moves on the wire
    int movesAfterStatus = 0;  // moves whose speed followed their own status read
    bool everyMoveStopped = true;
    int lastState = -1;  // the last status's system state
    bool flipSeen = false;
    int timedPulses = 0;        // moves followed by their axis's stop
    double worstPulseErrorMs = 0.0;
    double totalPulseErrorMs = 0.0;
};

WireFigures readFigures(const std::vector<tolvane::sim::WireLogLine>& wire) {
    WireFigures figures;
    struct Sent {
        std::string command;
        double seconds;
    };
    std::vector<Sent> commands;
    int moving[2] = {0, 0};
    double movedAt[2] = {-1.0, -1.0};
    const auto stopped = [&](int axis, double seconds) {
        if (movedAt[axis] >= 0.0) {
            const double error = std::fabs((seconds - movedAt[axis]) * 1000.0 - PulseMs);
            ++figures.timedPulses;
            figures.totalPulseErrorMs += error;
            figures.worstPulseErrorMs = std::max(figures.worstPulseErrorMs, error);
        }
        movedAt[axis] = -1.0;
        moving[axis] = 0;
    };
    std::string lastCommand;
    for (const tolvane::sim::WireLogLine& line : wire) {
        if (!line.fromHost) {
            if (lastCommand == ":GLS#" && line.bytes.size() > StatusStateDigit &&
                std::isdigit(static_cast<unsigned char>(line.bytes[StatusStateDigit]))) {
                figures.lastState = line.bytes[StatusStateDigit] - '0';
                figures.flipSeen = figures.flipSeen || figures.lastState == 4;
            }
            continue;
        }
        // A write-only move and the next command can arrive in one read.
        std::size_t start = 0;
        while (start < line.bytes.size()) {
            const std::size_t end = line.bytes.find('#', start);
            const std::size_t next = end == std::string::npos ? line.bytes.size() : end + 1;
            const std::string command = line.bytes.substr(start, next - start);
            start = next;
            if (command.empty() || command[0] != ':') continue;
            if (isMove(command)) {
                ++figures.moves;
                // The pulse's own read: its speed went out as soon as the reply was in.
                const std::size_t n = commands.size();
                if (n >= 2 && commands[n - 2].command == ":GLS#" &&
                    commands[n - 1].seconds - commands[n - 2].seconds <= OwnReadSeconds)
                    ++figures.movesAfterStatus;
                const int axis = command == ":mn#" || command == ":ms#" ? 0 : 1;
                moving[axis] = 1;
                movedAt[axis] = line.seconds;
            }
            if (command == ":qD#") stopped(0, line.seconds);
            if (command == ":qR#") stopped(1, line.seconds);
            if (command == ":Q#") {
                moving[0] = moving[1] = 0;
                movedAt[0] = movedAt[1] = -1.0;
            }
            commands.push_back({command, line.seconds});
            lastCommand = command;
        }
    }
    figures.everyMoveStopped = moving[0] == 0 && moving[1] == 0;
    return figures;
}

std::string verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
    std::string outPath;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--out") == 0) outPath = argv[i + 1];
    if (outPath.empty()) {
        std::fprintf(stderr, "usage: indi_night --out FILE\n");
        return 2;
    }
    const NightPlan night = plan();
    Night run(night.timeScale);
    if (!run.connect()) {
        std::fprintf(stderr, "indi_night: the driver did not connect\n");
        return 1;
    }
    const pid_t driver = run.driver();
    const auto began = Clock::now();
    bool gotosOk = run.setprop("TELESCOPE_TRACK_STATE.TRACK_ON=On") == 0;
    // A goto across the sky, then one just east of the meridian, which the mount
    // flips past once the sky has turned 5 degrees beyond it.
    gotosOk = run.gotoTarget(run.raAtHourAngle(3.0), 50.0) && gotosOk;
    gotosOk = run.gotoTarget(run.raAtHourAngle(-0.02), 60.0) && gotosOk;
    const std::string sideBefore = run.get("TELESCOPE_PIER_SIDE.PIER_WEST");
    const long floorKb = residentKb(driver);

    int index = 0;
    auto next = Clock::now();
    while (Clock::now() - began < night.length && alive(driver)) {
        run.pulse(index++);
        next += PulsePeriod;
        std::this_thread::sleep_until(next);
    }
    const long endKb = residentKb(driver);
    const std::string sideAfter = run.get("TELESCOPE_PIER_SIDE.PIER_WEST");
    const bool parked = run.setprop("TELESCOPE_PARK.PARK=On") == 0 &&
                        run.awaitState("TELESCOPE_PARK", Ok, 120) &&
                        run.get("TELESCOPE_PARK.PARK") == "On";
    const bool survived = alive(driver);
    run.setprop("CONNECTION.DISCONNECT=On");
    run.awaitState("CONNECTION", 0, 5);
    const double realMinutes = std::chrono::duration<double>(Clock::now() - began).count() / 60.0;
    const WireFigures wire = readFigures(run.wire());

    const long grownKb = endKb - floorKb;
    const double statusShare =
        wire.moves > 0 ? static_cast<double>(wire.movesAfterStatus) / wire.moves : 0.0;
    std::ostringstream table;
    char line[512];
    table << "\n## A scripted night\n\nWritten by `bench/indi_night` (INDI's own clients; "
             "tolvane-sim at 9600 baud, its mount's time "
          << night.timeScale << "x).\n\n"
          << "| Figure | Measured | Goal or floor | Ratio | Verdict |\n"
          << "| --- | --- | --- | --- | --- |\n";
    std::snprintf(line, sizeof line,
                  "| the night: real minutes / the mount's minutes | %.1f / %.0f | "
                  "%s | | (for information) |\n",
                  realMinutes, realMinutes * night.timeScale,
                  tolvane::bench::shortRun() ? "short mode" : "30 of the mount's minutes");
    table << line;
    std::snprintf(line, sizeof line, "| two gotos, each Busy then Ok | %s | both | | %s |\n",
                  gotosOk ? "both" : "not both", verdict(gotosOk).c_str());
    table << line;
    std::snprintf(line, sizeof line,
                  "| meridian flip: pier side before / after, flip seen on the wire | "
                  "%s / %s, %s | changed | | %s |\n",
                  sideBefore == "On" ? "west" : "east", sideAfter == "On" ? "west" : "east",
                  wire.flipSeen ? "yes" : "no",
                  verdict(sideBefore != sideAfter && wire.flipSeen).c_str());
    table << line;
    std::snprintf(line, sizeof line,
                  "| guide pulses asked / moves on the wire (refused while flipping) | %d / %d | "
                  "| | (for information) |\n",
                  run.pulsesAsked(), wire.moves);
    table << line;
    // Pulses after a goto, a flip or the park read the status again, rightly.
    const bool pulsesLean = wire.moves > 0 && statusShare <= MostPulsesAfterStatus;
    std::snprintf(line, sizeof line,
                  "| pulse moves with a status read right before their speed (2 exchanges) / "
                  "with the speed alone (1) | %d / %d | share with a read ≤ %.2f | %.2f | %s |\n",
                  wire.movesAfterStatus, wire.moves - wire.movesAfterStatus,
                  MostPulsesAfterStatus, statusShare, verdict(pulsesLean).c_str());
    table << line;
    // The stop is a timer of its own: no poll holds it up (a poll at 9600 baud takes ~47 ms).
    const bool pulsesOnTime =
        wire.timedPulses > 0 && wire.worstPulseErrorMs <= PulseErrorLimitMs;
    std::snprintf(line, sizeof line,
                  "| pulse length on the wire, move to stop, against %d ms: worst / mean error "
                  "over %d pulses | %.1f ms / %.1f ms | ≤ %.0f ms worst | %.2f | %s |\n",
                  PulseMs, wire.timedPulses, wire.worstPulseErrorMs,
                  wire.timedPulses > 0 ? wire.totalPulseErrorMs / wire.timedPulses : 0.0,
                  PulseErrorLimitMs, wire.worstPulseErrorMs / PulseErrorLimitMs,
                  verdict(pulsesOnTime).c_str());
    table << line;
    std::snprintf(line, sizeof line,
                  "| driver's resident memory growth after the first gotos | %ld kB | "
                  "floor %ld kB; ≤ %ld kB | %.3f | %s |\n",
                  grownKb, floorKb, LeakLimitKb,
                  floorKb > 0 ? static_cast<double>(endKb) / floorKb : 0.0,
                  verdict(floorKb > 0 && grownKb <= LeakLimitKb).c_str());
    table << line;
    std::snprintf(line, sizeof line, "| driver alive to the end | %s | yes | | %s |\n",
                  survived ? "yes" : "no", verdict(survived).c_str());
    table << line;
    const bool still = wire.everyMoveStopped && wire.lastState == ParkedState && parked;
    std::snprintf(line, sizeof line,
                  "| no motion left: every move stopped, parked at the end | %s, state %d | "
                  "stopped, parked (6) | | %s |\n",
                  wire.everyMoveStopped ? "stopped" : "a move runs", wire.lastState,
                  verdict(still).c_str());
    table << line;

    std::ofstream out(outPath);
    out << table.str();
    std::fputs(table.str().c_str(), stdout);
    const bool met =
        survived && floorKb > 0 && grownKb <= LeakLimitKb && still && pulsesLean && pulsesOnTime;
    return out && met ? 0 : 1;
}
