// A scripted night through Alpaca, as the INDI one: tolvane-alpaca against
// tolvane-sim at 9600 baud, its mount's time sped up. A client connects, sets
// the site and the time, unparks, slews to three targets with tracking on, then
// guides for one hour of the mount's time (a 300 ms pulse every 2 s) while a
// second client polls RA, Dec, Slewing and Tracking at 2 Hz, and parks.
// Judged: no error answer; every pulse on the wire within 20 ms of its length;
// the line's ceilings while guiding (:GEP# 10 a second, :GLS# 1 a second but for
// a pulse's own read); the server's resident memory flat (end ≤ 1.1 × after the
// first minute); nothing moving at the end; the server's CPU time per hour, with
// the bare server of the same library under the same requests beside it.
// Full mode: 6 minutes at 10x; short mode (TOLVANE_BENCH_SHORT=1): 1 minute at
// 60x, the CPU time not judged. Writes a Markdown section (--out); exits 1 when the night could not be
// run or a judged figure is not met.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/alpaca_client.h"
#include "bench/child_processes.h"
#include "bench/run_mode.h"
#include "bench/wire_rates.h"
#include "sim/sky_geometry.h"
#include "sim/wire_log.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using tolvane::bench::AlpacaClient;
using Clock = std::chrono::steady_clock;
namespace bench = tolvane::bench;

constexpr double Latitude = 45.5;
constexpr double Longitude = 7.25;  // east
// The J2000 epoch, 2000-01-01 12:00, in Unix seconds: 946684800 for that midnight plus 43200.
// raAtHourAngle subtracts it before asking for the sidereal time.
constexpr double UnixSecondsAtJ2000 = 946728000.0;
constexpr auto PulsePeriod = 2s;
constexpr int PulseMs = 300;
// Either way: a 300 ms pulse may measure 280 to 320 ms on the wire.
constexpr double PulseSlackSeconds = 0.020;
constexpr auto PollPeriod = 500ms;  // 2 Hz
constexpr int PositionCeiling = 10;
constexpr int StatusCeiling = 1;
// A status read whose reply the pulse's speed follows this soon was the pulse's
// own: the reply takes 25 ms at 9600 baud.
constexpr double OwnReadSeconds = 0.080;
constexpr double MemoryGrowthLimit = 1.10;
constexpr double CpuSecondsPerHourGoal = 15.0;
constexpr int ParkedState = 6;
// Counted from zero, so a reply needs at least 19 bytes to hold it.
constexpr std::size_t StatusStateDigit = 18;  // of the ":GLS#" reply
constexpr auto SlewsWithin = 180s;

// The durations are real time. timeScale times guided has to stay 3600 s, or the table's "one hour
// of the mount's time" no longer holds.
struct Plan {
    double timeScale;
    std::chrono::seconds guided;     // one hour of the mount's time
    std::chrono::seconds firstMinute;  // the memory's floor is read after it
    std::chrono::seconds floorLength;  // the bare server's share
};

Plan plan() {
    // Both give the same hour: 60 x 60 s and 10 x 360 s are each 3600 s of the mount's time.
    return bench::shortRun() ? Plan{60.0, 60s, 10s, 20s} : Plan{10.0, 360s, 60s, 60s};
}

// Wall-clock time, because judgeWire compares it with the times in the wire log; durations are
// measured on the steady Clock instead.
double unixSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The milliseconds are cut, not rounded, so they cannot reach 1000 and spill over into the
// seconds: 946728000.25 gives 2000-01-01T12:00:00.250Z.
std::string isoUtc(double unix) {
    const auto whole = static_cast<std::time_t>(unix);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[16];
    std::snprintf(millis, sizeof millis, ".%03dZ",
                  static_cast<int>((unix - static_cast<double>(whole)) * 1000.0));
    return std::string(text) + millis;
}

// The figure of the VmRSS line, in kB; atol skips the blanks before it and stops at the unit.
// Returns -1 when the process is gone or the line is absent.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// User and system time of a process so far.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses, so the fields are counted from the last one. Two characters on, past the
    // parenthesis and the blank, the state begins.
    const std::size_t end = text.rfind(')');
    // NAN passes through the later arithmetic, and main's isfinite test then turns it into a goal
    // not met.
    if (end == std::string::npos) return NAN;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0.0;
    // After the name: state is field 3; utime and stime are 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::atof(field.c_str());
    // The kernel counts in clock ticks: at 100 a second, 250 ticks are 2.5 s.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

bool isMove(const std::string& command) {
    return command == ":mn#" || command == ":ms#" || command == ":me#" || command == ":mw#";
}

// Every command the host sent, one each (a write-only move and the next command
// may come in one read), with the status replies' state digit.
struct Sent {
    std::string command;
    // The time of the logged read, so commands that came in one read share it.
    double seconds;
};

struct Wire {
    std::vector<Sent> commands;
    // Stays -1 until a status reply with a digit in the right place has been seen.
    int lastState = -1;
};

Wire readWire(const std::string& path) {
    Wire wire;
    // A reply does not say what it answers, so the host's latest command is remembered to pick out
    // the replies to :GLS#.
    std::string last;
    for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(path)) {
        if (!line.fromHost) {
            if (last == ":GLS#" && line.bytes.size() > StatusStateDigit &&
                std::isdigit(static_cast<unsigned char>(line.bytes[StatusStateDigit])))
                wire.lastState = line.bytes[StatusStateDigit] - '0';
            continue;
        }
        std::size_t start = 0;
        // Cuts one read at each '#': ":mn#:GLS#" gives ":mn#" (next is 4), then ":GLS#". A tail
        // without '#' is taken up to the end of the read.
        while (start < line.bytes.size()) {
            const std::size_t end = line.bytes.find('#', start);
            const std::size_t next = end == std::string::npos ? line.bytes.size() : end + 1;
            const std::string command = line.bytes.substr(start, next - start);
            start = next;
            // A piece that does not begin with ':' is dropped and leaves the remembered command as
            // it was.
            if (command.empty() || command[0] != ':') continue;
            wire.commands.push_back({command, line.seconds});
            last = command;
        }
    }
    return wire;
}

struct WireFigures {
    int moves = 0;
    int pulsesOnTime = 0;
    // The largest distance from the asked length, too long or too short.
    double worstPulseError = 0.0;  // seconds
    int busiestPosition = 0;
    int busiestStatus = 0;  // the pulses' own reads left out
    int ownReads = 0;
    bool everyMoveStopped = true;
};

// Walks the whole log once. Which axes move is followed from the first command to the last, so
// slews and the park count towards everyMoveStopped; pulses and reads are counted only when sent
// between from and to.
WireFigures judgeWire(const Wire& wire, double from, double to) {
    WireFigures figures;
    std::vector<double> positions;
    std::vector<double> statuses;
    const std::vector<Sent>& sent = wire.commands;
    bool moving[2] = {false, false};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const std::string& command = sent[i].command;
        // Index 0 is north and south, 1 east and west. Other commands also get 1, which does no
        // harm, as axis is used only once isMove holds.
        const int axis = command == ":mn#" || command == ":ms#" ? 0 : 1;
        if (isMove(command)) moving[axis] = true;
        if (command == ":qD#") moving[0] = false;
        if (command == ":qR#") moving[1] = false;
        if (command == ":Q#") moving[0] = moving[1] = false;
        // Must come after the moving flags are updated, or a move begun or stopped outside the
        // guided time would be missed.
        if (sent[i].seconds < from || sent[i].seconds > to) continue;
        if (command == ":GEP#") positions.push_back(sent[i].seconds);
        if (command == ":GLS#") {
            // For example, :GLS# at 10.000 s and a :SR command next at 10.030 s make the read the
            // pulse's own; with the :SR at 10.100 s, or another command between them, it counts
            // against the ceiling.
            const bool own = i + 1 < sent.size() && sent[i + 1].command.rfind(":SR", 0) == 0 &&
                             sent[i + 1].seconds - sent[i].seconds <= OwnReadSeconds;
            if (own) ++figures.ownReads;
            else statuses.push_back(sent[i].seconds);
        }
        if (!isMove(command)) continue;
        ++figures.moves;
        const char* stop = axis == 0 ? ":qD#" : ":qR#";
        // Looks for the first later command that stops this axis, :Q# stopping both. The search
        // may run past the window's end, so a pulse begun just before it is still measured. A move
        // with no stop adds to moves but not to pulsesOnTime, which fails the pulse verdict.
        for (std::size_t j = i + 1; j < sent.size(); ++j) {
            if (sent[j].command != stop && sent[j].command != ":Q#") continue;
            // A move at 5.000 s with its stop at 5.312 s is off by 0.312 - 0.300 = 0.012 s, within
            // the slack.
            const double error = std::fabs(sent[j].seconds - sent[i].seconds - PulseMs / 1000.0);
            figures.worstPulseError = std::max(figures.worstPulseError, error);
            if (error <= PulseSlackSeconds) ++figures.pulsesOnTime;
            break;
        }
    }
    figures.busiestPosition = bench::busiestSecond(positions);
    figures.busiestStatus = bench::busiestSecond(statuses);
    figures.everyMoveStopped = !moving[0] && !moving[1];
    return figures;
}

// The second client: RA, Dec, Slewing and Tracking at 2 Hz until told to stop.
class Poller {
public:
    Poller(int port, int clientId) : thread_([this, port, clientId] { run(port, clientId); }) {}
    ~Poller() { stop(); }
    // May be called twice, as main calls it and the destructor does again: a joined thread is no
    // longer joinable. It returns only after the round in hand and its sleep have ended, so the
    // counts are final from then on.
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    long requests() const { return requests_; }
    long errors() const { return errors_; }
    std::string firstProblem() const {
        std::lock_guard<std::mutex> hold(lock_);
        return problem_;
    }

private:
    void run(int port, int clientId) {
        AlpacaClient client(port, clientId);
        auto next = Clock::now();
        while (running_) {
            for (const char* member : {"rightascension", "declination", "slewing", "tracking"}) {
                ++requests_;
                // A null reply is how the client reports an error; the reason is then read from
                // lastProblem before the next request.
                if (!client.get(member).is_null()) continue;
                ++errors_;
                std::lock_guard<std::mutex> hold(lock_);
                if (problem_.empty()) problem_ = std::string(member) + ": " + client.lastProblem();
            }
            // The period is added to the planned time, not to the present one, so the time the
            // four requests take does not lower the rate. After a late round sleep_until returns
            // at once and the poller catches up.
            next += PollPeriod;
            std::this_thread::sleep_until(next);
        }
    }

    std::atomic<bool> running_{true};
    std::atomic<long> requests_{0};
    std::atomic<long> errors_{0};
    // Guards problem_ alone, which the thread writes while others may read it; the counts are
    // atomic.
    mutable std::mutex lock_;
    std::string problem_;
    // Has to stay the last member: members are built in order of declaration, and the thread
    // starts at once to use those above.
    std::thread thread_;
};

class Night {
public:
    explicit Night(const Plan& plan) : plan_(plan), port_(bench::freePort()), control_(port_, 1) {
        // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/tolvane-alpaca-night-XXXXXX";
        folder_ = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        wire_ = folder_ + "/wire.log";
        char scale[32];
        std::snprintf(scale, sizeof scale, "%g", plan.timeScale);
        sim_ = bench::spawn({TOLVANE_SIM_PROGRAM, "--baud-only", "9600", "--pace", "--time-scale",
                             scale, "--start-parked", "--wire-log", wire_, "--link",
                             folder_ + "/mount"});
    }
    ~Night() {
        bench::stop(server_);
        bench::stop(sim_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    pid_t server() const { return server_; }
    int port() const { return port_; }
    const std::string& wirePath() const { return wire_; }
    long errors() const { return errors_; }
    const std::string& firstProblem() const { return problem_; }

    // Returns an empty string on success, else what went wrong. Both waits share one deadline of
    // 10 s. The simulator's link must exist before the server is spawned, since the server is
    // given it as its port.
    std::string start() {
        const auto deadline = Clock::now() + 10s;
        while (::access((folder_ + "/mount").c_str(), F_OK) != 0) {
            if (Clock::now() > deadline) return "the simulator did not start";
            std::this_thread::sleep_for(10ms);
        }
        server_ = bench::spawn({TOLVANE_ALPACA_PROGRAM, "--port", folder_ + "/mount", "--listen",
                                "127.0.0.1:" + std::to_string(port_), "--discovery-port", "0",
                                "--settings", folder_ + "/settings.ini", "-q"});
        httplib::Client probe("127.0.0.1", port_);
        // The result is false only while no HTTP answer comes, so an answer of whatever status
        // ends the wait.
        while (!probe.Get("/management/apiversions")) {
            if (Clock::now() > deadline) return "the server did not answer";
            std::this_thread::sleep_for(20ms);
        }
        return "";
    }

    // A request of the control client; an error answer is counted.
    json put(const std::string& member, const std::string& form) {
        return counted(control_.put(member, form), member);
    }
    json get(const std::string& member) { return counted(control_.get(member), member); }

    // False only when connecting, unparking or tracking fails. A refused site or time does not
    // stop the night here, but counted() has noted it and it fails the verdict on errors.
    bool setUp() {
        if (put("connected", "Connected=true").is_null()) return false;
        char site[64];
        std::snprintf(site, sizeof site, "SiteLatitude=%.4f", Latitude);
        put("sitelatitude", site);
        std::snprintf(site, sizeof site, "SiteLongitude=%.4f", Longitude);
        put("sitelongitude", site);
        // The two clocks are read together, just before the time is sent, so that raAtHourAngle
        // can work out the mount's time later from this one pair.
        clockSetUnix_ = unixSeconds();
        clockSetAt_ = Clock::now();
        put("utcdate", "UTCDate=" + isoUtc(clockSetUnix_));
        put("unpark", "");
        // Until the unpark has ended: it counts as a slew.
        if (!await([&] { return get("atpark").value("Value", true) == false &&
                                get("slewing").value("Value", true) == false; }, 60s))
            return false;
        // Asked for only after the unpark has ended.
        return !put("tracking", "Tracking=true").is_null();
    }

    // The RA hourAngle hours west of the meridian, on the mount's clock.
    double raAtHourAngle(double hourAngle) const {
        // Real seconds since the mount's clock was set. At 60x, 10 of them move the mount's clock
        // on by 600 s.
        const double elapsed = std::chrono::duration<double>(Clock::now() - clockSetAt_).count();
        const double millis =
            (clockSetUnix_ + elapsed * plan_.timeScale - UnixSecondsAtJ2000) * 1000.0;
        const double lstHours = tolvane::sim::localSiderealDegrees(millis, Longitude) / 15.0;
        // RA is sidereal time less hour angle. The 48 keeps the sum positive, as fmod keeps the
        // sign of its argument: sidereal time 1 h and hour angle 2 h give 47, and so RA 23 h.
        return std::fmod(lstHours - hourAngle + 48.0, 24.0);
    }

    // The right ascension is worked out at the moment of the call, as it drifts with the mount's
    // sped-up clock. The request only starts the slew, so its end is awaited by polling; false
    // means it was refused or had not ended within SlewsWithin, in real time.
    bool slew(double hourAngle, double dec) {
        char form[96];
        std::snprintf(form, sizeof form, "RightAscension=%.6f&Declination=%.4f",
                      raAtHourAngle(hourAngle), dec);
        if (put("slewtocoordinatesasync", form).is_null()) return false;
        return await([&] { return get("slewing").value("Value", true) == false; }, SlewsWithin);
    }

    // The directions take turns, 0 to 3 being north, south, east and west in Alpaca, so opposite
    // pulses of equal length follow each other and the mount does not wander off. An error is not
    // returned, only counted.
    void pulse(int index) {
        put("pulseguide", "Direction=" + std::to_string(index % 4) +
                              "&Duration=" + std::to_string(PulseMs));
    }

    bool park() {
        if (put("park", "").is_null()) return false;
        return await([&] { return get("atpark").value("Value", false) == true; }, SlewsWithin);
    }

    void disconnect() { put("connected", "Connected=false"); }

private:
    // Only the first problem is kept, the one most likely to explain those after it. The plain
    // counter needs no lock, as main's thread alone makes these requests.
    json counted(json reply, const std::string& member) {
        if (reply.is_null()) {
            ++errors_;
            if (problem_.empty()) problem_ = member + ": " + control_.lastProblem();
        }
        return reply;
    }
    // Probes at once, then every 250 ms, until the probe holds or the real time is up. The probes
    // that send requests go through counted(), so their errors count too.
    template <typename Probe>
    bool await(Probe probe, std::chrono::seconds within) {
        const auto deadline = Clock::now() + within;
        while (Clock::now() < deadline) {
            if (probe()) return true;
            std::this_thread::sleep_for(250ms);
        }
        return false;
    }

    Plan plan_;
    // Declared before control_, whose construction reads it.
    int port_;
    AlpacaClient control_;
    std::string folder_;
    std::string wire_;
    pid_t sim_ = -1;
    pid_t server_ = -1;
    double clockSetUnix_ = 0.0;
    Clock::time_point clockSetAt_ = Clock::now();
    long errors_ = 0;
    std::string problem_;
};

// The bare server's CPU time per hour under the night's requests: the second
// client's polls and a request every 2 s.
double bareCpuPerHour(std::chrono::seconds length) {
    const int port = bench::freePort();
    const pid_t bare = bench::spawn({TOLVANE_BARE_HTTP_SERVER, "--listen",
                                     "127.0.0.1:" + std::to_string(port)});
    httplib::Client probe("127.0.0.1", port);
    const auto deadline = Clock::now() + 10s;
    // Goes on as soon as the server answers, or after 10 s at the latest.
    while (!probe.Get("/api/v1/telescope/0/rightascension") && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    // Read after the first answer, so that starting up is not charged to the server.
    const double before = cpuSeconds(bare);
    const auto began = Clock::now();
    {
        // The block ends the poller, joining its thread, before the CPU time is read again.
        Poller poller(port, 2);
        AlpacaClient guider(port, 1);
        auto next = Clock::now();
        while (Clock::now() - began < length) {
            guider.get("ispulseguiding");
            next += PulsePeriod;
            std::this_thread::sleep_until(next);
        }
    }
    // The measured time, not length, since the last sleep and the poller's join run past it.
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    const double cpu = cpuSeconds(bare) - before;
    bench::stop(bare);
    // For example, 0.05 s of CPU time in 20 s is 9 s an hour.
    return cpu / seconds * 3600.0;
}

std::string verdict(bool met) { return met ? "met" : "**not met**"; }

}  // namespace

int main(int argc, char** argv) {
    std::string outPath;
    // The last argument is never taken for an option, so a --out without a value leaves outPath
    // empty and ends in the usage message.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--out") == 0) outPath = argv[i + 1];
    if (outPath.empty()) {
        std::fprintf(stderr, "usage: alpaca_night --out FILE\n");
        return 2;
    }
    // Writing to a connection the other side has closed then returns an error and does not kill
    // the bench.
    std::signal(SIGPIPE, SIG_IGN);
    const Plan night = plan();
    Night run(night);
    const std::string problem = run.start();
    if (!problem.empty()) {
        std::fprintf(stderr, "alpaca_night: %s\n", problem.c_str());
        return 1;
    }
    if (!run.setUp()) {
        std::fprintf(stderr, "alpaca_night: the set-up failed: %s\n", run.firstProblem().c_str());
        return 1;
    }
    // Three targets high in the sky; the last one guided on rises towards the
    // meridian through the hour and stays east of it (no flip).
    bool slewsOk = run.slew(2.0, 40.0);
    // The slew stands first in the &&, so it is made even after an earlier one has failed.
    slewsOk = run.slew(-3.0, 30.0) && slewsOk;
    // The target starts 1.5 h east of the meridian. The guided hour alone brings it to 0.5 h east,
    // and the time the slew takes comes out of that half hour.
    slewsOk = run.slew(-1.5, 50.0) && slewsOk;

    const pid_t server = run.server();
    // Wall-clock bounds for the wire log; began, on the steady clock, serves the durations.
    const double guidedFrom = unixSeconds();
    const double cpuBefore = cpuSeconds(server);
    const auto began = Clock::now();
    long floorKb = -1;
    int pulses = 0;
    // Started only after the slews, so its requests load the server while guiding alone.
    Poller poller(run.port(), 2);
    auto next = Clock::now();
    while (Clock::now() - began < night.guided) {
        run.pulse(pulses++);
        // The -1 marks it as not yet read, so it is taken once, at the first pulse after
        // firstMinute, when the server's start-up growth is behind it.
        if (floorKb < 0 && Clock::now() - began >= night.firstMinute) floorKb = residentKb(server);
        // Pulses start on a fixed grid however long a request takes: kept up, that is 30 of them
        // in 60 s or 180 in 360 s.
        next += PulsePeriod;
        std::this_thread::sleep_until(next);
    }
    // Stopped before the closing figures are taken, so that no poll overlaps the park and its
    // error count no longer changes.
    poller.stop();
    const double guidedSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    const double cpuPerHour = (cpuSeconds(server) - cpuBefore) / guidedSeconds * 3600.0;
    const double guidedTo = unixSeconds();
    // Taken before the park, so the growth compares guiding with guiding.
    const long endKb = residentKb(server);
    const bool parked = run.park();
    run.disconnect();
    // Read after the park, whose last status it must hold, and while run still exists, as the
    // destructor removes the log.
    const Wire wire = readWire(run.wirePath());
    const WireFigures figures = judgeWire(wire, guidedFrom, guidedTo);
    const double bareCpu = bareCpuPerHour(night.floorLength);

    const long errors = run.errors() + poller.errors();
    const std::string firstProblem =
        !run.firstProblem().empty() ? run.firstProblem() : poller.firstProblem();
    // NAN when the floor was never read, which memoryOk takes as not met.
    const double growth = floorKb > 0 ? static_cast<double>(endKb) / floorKb : NAN;
    const bool noErrors = errors == 0;
    // Both parts are needed: with 30 pulses asked, 29 moves all on time still fail, and so does a
    // move nobody asked for.
    const bool pulsesOk = figures.moves == pulses && figures.pulsesOnTime == figures.moves;
    const bool ceilingsOk =
        figures.busiestPosition <= PositionCeiling && figures.busiestStatus <= StatusCeiling;
    const bool memoryOk = std::isfinite(growth) && growth <= MemoryGrowthLimit;
    // The wire and the server must agree: each axis stopped, the last status reply saying parked,
    // and atpark answered true in time.
    const bool still = figures.everyMoveStopped && wire.lastState == ParkedState && parked;
    const bool cpuOk = std::isfinite(cpuPerHour) && cpuPerHour <= CpuSecondsPerHourGoal;
    // CPU time on a loaded two-core machine is no measure of the server: full runs judge it.
    const bool cpuJudged = !bench::shortRun();

    std::ostringstream table;
    // Shared by the rows one after another; snprintf cuts a row that would not fit, and the
    // problem's text is held to 200 characters to leave room for the rest.
    char line[768];
    table << "\n## A scripted night through Alpaca\n\nWritten by `bench/alpaca_night` "
             "(`tolvane-alpaca` and two clients of the same HTTP library; tolvane-sim at 9600 "
             "baud, its mount's time "
          << night.timeScale << "x).\n\n"
          << "| Figure | Measured | Goal or floor | Ratio | Verdict |\n"
          << "| --- | --- | --- | --- | --- |\n";
    std::snprintf(line, sizeof line,
                  "| the guided hour: real minutes / the mount's minutes | %.1f / %.0f | one "
                  "hour of the mount's time | | (for information) |\n",
                  guidedSeconds / 60.0, guidedSeconds / 60.0 * night.timeScale);
    table << line;
    std::snprintf(line, sizeof line,
                  "| connect, site, time, unpark, tracking; three slews, each ended; park | %s, "
                  "%s | all | | %s |\n",
                  slewsOk ? "slews ended" : "a slew did not end", parked ? "parked" : "not parked",
                  verdict(slewsOk && parked).c_str());
    table << line;
    std::snprintf(line, sizeof line,
                  "| error answers to both clients (%ld polling requests at 2 Hz, %d pulses) | %ld%s%s | 0 | "
                  "| %s |\n",
                  poller.requests(), pulses, errors, firstProblem.empty() ? "" : ": first ",
                  firstProblem.substr(0, 200).c_str(), verdict(noErrors).c_str());
    table << line;
    // The ratio is the worst error over the slack: 12 ms off gives 0.60, and above 1 a pulse was
    // out of bounds.
    std::snprintf(line, sizeof line,
                  "| pulses on the wire within %.0f ms of their %d ms (move to its axis's stop) | "
                  "%d of %d asked (%d moves); worst off by %.1f ms | every pulse | %.2f | %s |\n",
                  PulseSlackSeconds * 1000.0, PulseMs, figures.pulsesOnTime, pulses,
                  figures.moves, figures.worstPulseError * 1000.0,
                  figures.worstPulseError / PulseSlackSeconds, verdict(pulsesOk).c_str());
    table << line;
    // One ratio for two ceilings, the larger share of the two: 8 position reads and 1 status read
    // give max(0.8, 1.0) = 1.00.
    std::snprintf(line, sizeof line,
                  "| while guiding, most `:GEP#` / `:GLS#` in any one second (%d `:GLS#` a "
                  "pulse's own read, left out) | %d / %d | ≤ %d / ≤ %d | %.2f | %s |\n",
                  figures.ownReads, figures.busiestPosition, figures.busiestStatus,
                  PositionCeiling, StatusCeiling,
                  std::max(static_cast<double>(figures.busiestPosition) / PositionCeiling,
                           static_cast<double>(figures.busiestStatus) / StatusCeiling),
                  verdict(ceilingsOk).c_str());
    table << line;
    std::snprintf(line, sizeof line,
                  "| server's resident memory at the end / after the first %lld s of guiding | "
                  "%ld kB / %ld kB | ≤ %.2f × | %.3f | %s |\n",
                  static_cast<long long>(night.firstMinute.count()), endKb, floorKb,
                  MemoryGrowthLimit, growth, verdict(memoryOk).c_str());
    table << line;
    std::snprintf(line, sizeof line,
                  "| nothing moving at the end: every move stopped, the last status parked | %s, "
                  "state %d | stopped, parked (6) | | %s |\n",
                  figures.everyMoveStopped ? "stopped" : "a move runs", wire.lastState,
                  verdict(still).c_str());
    table << line;
    // The bare server's figure is there for comparison only; the ratio and the verdict use the
    // goal.
    std::snprintf(line, sizeof line,
                  "| server's CPU time per hour while guiding / the bare server of the same "
                  "library under the same requests (%lld s) | %.2f s / %.2f s | ≤ %.0f s an hour "
                  "| %.2f | %s |\n",
                  static_cast<long long>(night.floorLength.count()), cpuPerHour, bareCpu,
                  CpuSecondsPerHourGoal, cpuPerHour / CpuSecondsPerHourGoal,
                  cpuJudged ? verdict(cpuOk).c_str() : "(full run only)");
    table << line;

    // The table also goes to standard output, so the figures are not lost when the file cannot be
    // opened; the exit code is then 1.
    std::ofstream out(outPath);
    out << table.str();
    std::fputs(table.str().c_str(), stdout);
    // In short mode cpuJudged is false, so the last term holds whatever the CPU time was.
    const bool met = slewsOk && parked && noErrors && pulsesOk && ceilingsOk && memoryOk &&
                     still && (cpuOk || !cpuJudged);
    return out && met ? 0 : 1;
}
