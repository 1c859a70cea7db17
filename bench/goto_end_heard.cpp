// How soon each host tells a goto's end, beside its own poll period, in one run:
// `tolvane goto` exiting, INDI's EQUATORIAL_EOD_COORD leaving Busy, and Alpaca's
// Slewing turning false. One simulated mount on a pseudo-terminal in this process
// (replies paced at 115200 baud) serves each host in turn; its state, read every
// millisecond beside the line, tells when it arrived. The gotos go to targets of
// different distances, so that the arrivals fall at every phase of a host's poll.
// Writes a JSON report (--json) and exits 1 only when a run could not be made.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef TOLVANE_ALPACA_PROGRAM
#include <httplib.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_processes.h"
#include "bench/pty_mount.h"
#include "bench/run_mode.h"
#include "bench/scratch_folder.h"
#include "sim/sky_geometry.h"

namespace tolvane::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

// Each host's own poll while a goto runs: tolvane's follower, the INDI driver's
// polling period and tolvane-alpaca's monitor.
constexpr double TolvanePollMs = 250.0;
constexpr double IndiPollMs = 500.0;
constexpr double AlpacaPollMs = 200.0;
constexpr double SlewDegreesPerSecond = 8.0;
constexpr double HourAngleHours = 3.0;  // west of the meridian: no flip after arrival
// The arrival time can be no finer than this step: an end of slew is noted at the first look after
// it, so about a millisecond late plus whatever the scheduler adds.
constexpr auto StateStep = 1ms;
// Bounds the INDI and Alpaca waits, counted from just before the goto is sent. The 39 degrees of
// declination that targets span take about 5 s at 8 degrees per second. The tolvane run has no
// such limit: it waits for the program to exit.
constexpr auto GotoEndsWithin = 30s;
// Short beside the 200 ms poll being measured, so that this client's own asking adds little to the
// figure.
constexpr auto AlpacaAsksEvery = 2ms;

double millisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Watches the simulated mount's state beside the line: when each slew ended.
class ArrivalWatch {
public:
    // Keeps a reference, so the simulator must outlive the watch. The thread starts in the body,
    // when the members it reads are already constructed.
    explicit ArrivalWatch(sim::MountSimulator& mount) : mount_(mount) {
        thread_ = std::thread([this] { watch(); });
    }
    // The flag must fall before the join, or the join would wait for ever; a thread still joinable
    // at its destruction would end the process.
    ~ArrivalWatch() {
        running_ = false;
        thread_.join();
    }
    // The first end of a slew after since, once there is one.
    std::optional<Clock::time_point> arrivalAfter(Clock::time_point since) {
        std::lock_guard<std::mutex> hold(mutex_);
        // Times are appended in order from a clock that never steps back, so the first one past
        // since is also the earliest. Ends of earlier gotos stay in the list and are passed over
        // by this comparison.
        for (const Clock::time_point at : arrivals_)
            if (at > since) return at;
        return std::nullopt;
    }

private:
    void watch() {
        bool slewing = false;
        while (running_) {
            const bool now = mount_.state().systemState == sim::SystemState::Slewing;
            // Only the change from slewing to not slewing counts, so a mount at rest adds nothing.
            // A slew that began and ended between two looks would leave no entry.
            if (slewing && !now) {
                std::lock_guard<std::mutex> hold(mutex_);
                arrivals_.push_back(Clock::now());
            }
            slewing = now;
            std::this_thread::sleep_for(StateStep);
        }
    }

    sim::MountSimulator& mount_;
    // Atomic because the destructor writes it while the watching thread reads it without the
    // mutex.
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    // Guarded by mutex_: filled by the watching thread, searched by the thread that runs the
    // gotos.
    std::vector<Clock::time_point> arrivals_;
    std::thread thread_;
};

struct Target {
    double raHours;
    double decDegrees;
};

// High in the sky of the simulator's site, west of the meridian, at a distance
// drawn from a fixed sequence (minstd_rand is defined exactly).
class Targets {
public:
    // The fixed seed repeats the same draws in each run. One object serves the hosts in turn, so
    // each host continues the sequence and gets other declinations than the one before it.
    explicit Targets(sim::MountSimulator& mount) : mount_(mount), draw_(29) {}
    Target next() {
        const sim::MountState state = mount_.state();
        // The longitude is divided by 360000 to give degrees, and the sidereal angle by 15 to give
        // hours. It is read afresh for each target because the sky turns on: a target worked out
        // early would no longer lie three hours west when its goto starts.
        const double lst = sim::localSiderealDegrees(state.millisSinceJ2000,
                                                     state.longitudeUnits / 360000.0) /
                           15.0;
        const double fraction =
            static_cast<double>(draw_() - draw_.min()) / static_cast<double>(draw_.max() - draw_.min());
        // A right ascension below the sidereal time lies west. Adding 24 before the remainder
        // keeps it from going negative: a sidereal time of 1.5 h gives 22.5 h, and 10 h gives 7 h.
        // The fraction runs from 0 to 1, so declinations run from 50 to 89 degrees.
        return {std::fmod(lst - HourAngleHours + 24.0, 24.0), 50.0 + 39.0 * fraction};
    }

private:
    sim::MountSimulator& mount_;
    std::minstd_rand draw_;
};

// Splits the magnitude and writes the sign apart, since a whole part of zero could not carry it:
// -0.5 with units "d" and sign set becomes -00d30m00.0s, and 5.5125 with "h" becomes 05h30m45.0s.
// Without sign, a negative value loses its minus. Only the first character of units is used.
std::string sexagesimal(double value, const char* units, bool sign) {
    const double magnitude = std::fabs(value);
    const int whole = static_cast<int>(magnitude);
    const int minutes = static_cast<int>((magnitude - whole) * 60.0);
    const double seconds = ((magnitude - whole) * 60.0 - minutes) * 60.0;
    char text[48];
    std::snprintf(text, sizeof text, "%s%02d%c%02dm%04.1fs", sign ? (value < 0 ? "-" : "+") : "",
                  whole, units[0], minutes, seconds);
    return text;
}

struct HostFigures {
    std::string host;
    double pollMs = 0.0;
    std::vector<double> heardMs;  // after each arrival
    // Empty when every goto of this host ended and was heard. Otherwise the run stopped there;
    // times gathered before it stay in the report, and the program exits with 1.
    std::string problem;
};

// ---- tolvane ----

void tolvaneGotos(PtyMount& mount, ArrivalWatch& arrivals, Targets& targets, int gotos,
                  const ScratchFolder& folder, HostFigures& figures) {
    // Runs one goto more than it times: with 12 asked for, 13 are made and 12 figures kept.
    for (int index = 0; index <= gotos; ++index) {
        const Target target = targets.next();
        // Taken before the program starts, so that the search below cannot return the end of the
        // previous goto.
        const Clock::time_point started = Clock::now();
        const pid_t run = spawn({TOLVANE_COMMAND_FILE, "--plugin", TOLVANE_PLUGIN_FILE,
                                 "--settings", folder.file("tolvane.ini"), "--port",
                                 mount.devicePath(), "goto", sexagesimal(target.raHours, "h", false),
                                 sexagesimal(target.decDegrees, "d", true)});
        const int code = waitFor(run);
        const Clock::time_point exited = Clock::now();
        const auto arrived = arrivals.arrivalAfter(started);
        // A code of 0 in this message means that the program succeeded but the watch saw no slew
        // end since the start.
        if (code != 0 || !arrived) {
            figures.problem = "tolvane goto exited with " + std::to_string(code);
            return;
        }
        // The first goto comes from the zero position: not timed.
        if (index > 0) figures.heardMs.push_back(millisBetween(*arrived, exited));
    }
}

#ifdef TOLVANE_INDISERVER
// ---- INDI ----

// One client of indiserver reading every message: when EQUATORIAL_EOD_COORD changed state.
class IndiStates {
public:
    explicit IndiStates(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The server has only just been spawned and may not listen yet, so connecting is tried for
        // about 4 s.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                connected_ = true;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        // An INDI client is sent property definitions and updates only after it has asked for
        // them.
        const std::string ask = "<getProperties version=\"1.7\"/>\n";
        if (connected_ && ::write(fd_, ask.data(), ask.size()) < 0) connected_ = false;
        // Started even without a connection: read() then returns at once, and the destructor can
        // join in either case. connected_ is settled before this point and not written again, so
        // it needs no lock.
        thread_ = std::thread([this] { read(); });
    }
    ~IndiStates() {
        // The reader notices the flag within one select timeout of 2 ms. The socket is closed only
        // after the join, so the reader never waits on a descriptor that is gone or reused.
        running_ = false;
        thread_.join();
        ::close(fd_);
    }
    bool connected() const { return connected_; }
    // The driver defined the property: it is linked and polls.
    bool defined() {
        std::lock_guard<std::mutex> hold(mutex_);
        return !states_.empty();
    }
    // The first time after since that the property was told in a state other than Busy,
    // once it was told Busy after since.
    std::optional<Clock::time_point> leftBusyAfter(Clock::time_point since) {
        std::lock_guard<std::mutex> hold(mutex_);
        // A state told before the first Busy is skipped, so a late Ok from the previous goto does
        // not end this one. For Ok, Busy, Busy, Ok after since, the time of the last Ok is
        // returned.
        bool busy = false;
        for (const auto& [at, state] : states_) {
            if (at <= since) continue;
            if (state == "Busy") busy = true;
            else if (busy) return at;
        }
        return std::nullopt;
    }

private:
    void read() {
        std::string pending;
        char buffer[65536];
        while (running_ && connected_) {
            // Set again on each turn because select may change it.
            timeval wait{0, 2000};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd_, &readable);
            if (::select(fd_ + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) break;
            // One time for the whole chunk, taken before parsing and before waiting for the mutex,
            // so that neither delays the time recorded.
            const Clock::time_point at = Clock::now();
            pending.append(buffer, static_cast<std::size_t>(got));
            // Each whole opening tag naming the property.
            std::size_t end = 0;
            for (std::size_t open = pending.find('<'); open != std::string::npos;
                 open = pending.find('<', end)) {
                const std::size_t close = pending.find('>', open);
                // A tag cut off by the end of the chunk stays in pending for the next read: from
                // "<a><b na" only "<a>" is erased, and "<b na" waits for its rest.
                if (close == std::string::npos) break;
                end = close + 1;
                const std::string tag = pending.substr(open, close - open);
                if (tag.find("name=\"EQUATORIAL_EOD_COORD\"") == std::string::npos) continue;
                const std::size_t state = tag.find("state=\"");
                if (state == std::string::npos) continue;
                // Skips the seven characters of state=" to reach the value, which ends at the next
                // quote.
                const std::size_t from = state + 7;
                std::lock_guard<std::mutex> hold(mutex_);
                states_.emplace_back(at, tag.substr(from, tag.find('"', from) - from));
            }
            pending.erase(0, end);
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    std::atomic<bool> running_{true};
    std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, std::string>> states_;
    std::thread thread_;
};

// Runs the setter as a process of its own and blocks until it ends; 0 means that it succeeded.
// Callers take their start time before this call, as the goto may be under way when it returns.
int indiSetprop(int port, const std::string& assignment) {
    return waitFor(spawn({TOLVANE_INDI_SETPROP, "-p", std::to_string(port), "-t", "2",
                          "Tolvane." + assignment}));
}

void indiGotos(PtyMount& mount, ArrivalWatch& arrivals, Targets& targets, int gotos,
               const ScratchFolder& folder, HostFigures& figures) {
    const int port = freePort();
    const char* path = std::getenv("PATH");
    // spawn takes no environment, so env sets it. HOME in the scratch folder keeps INDI's saved
    // settings out of the user's own, and the driver folder comes first in PATH because the server
    // is given the driver by bare name.
    const pid_t server =
        spawn({"/usr/bin/env", "HOME=" + folder.file(""),
               "PATH=" + std::string(TOLVANE_INDI_DRIVER_DIR) + ":" +
                   (path != nullptr ? path : "/usr/bin"),
               TOLVANE_INDISERVER, "-p", std::to_string(port), "-u",
               folder.file("indi.socket"), "indi_tolvane_telescope"});
    {
        // The inner block ends the reader and closes its socket before the server is stopped.
        IndiStates states(port);
        bool linked = states.connected();
        // The setter can fail while the driver is still starting, so the port is tried up to 100
        // times. If none succeeds, the connection step and the wait for the property decide
        // whether the link is made.
        for (int attempt = 0; linked && attempt < 100; ++attempt) {
            if (indiSetprop(port, "DEVICE_PORT.PORT=" + mount.devicePath()) == 0) break;
            std::this_thread::sleep_for(50ms);
        }
        linked = linked && indiSetprop(port, "CONNECTION.CONNECT=On") == 0;
        const Clock::time_point linking = Clock::now();
        while (linked && !states.defined() && Clock::now() - linking < 10s)
            std::this_thread::sleep_for(10ms);
        linked = linked && states.defined();
        for (int index = 0; linked && index <= gotos; ++index) {
            const Target target = targets.next();
            const Clock::time_point started = Clock::now();
            char assignment[96];
            std::snprintf(assignment, sizeof assignment, "EQUATORIAL_EOD_COORD.RA;DEC=%.6f;%.6f",
                          target.raHours, target.decDegrees);
            if (indiSetprop(port, assignment) != 0) {
                figures.problem = "indi_setprop of the target failed";
                break;
            }
            std::optional<Clock::time_point> heard;
            while (!heard && Clock::now() - started < GotoEndsWithin) {
                // This is the time the reader stamped on the message, so the sleep between looks
                // adds nothing to the figure.
                heard = states.leftBusyAfter(started);
                if (!heard) std::this_thread::sleep_for(1ms);
            }
            const auto arrived = arrivals.arrivalAfter(started);
            if (!heard || !arrived) {
                figures.problem = "a goto through INDI did not end";
                break;
            }
            if (index > 0) figures.heardMs.push_back(millisBetween(*arrived, *heard));
        }
        if (!linked) figures.problem = "the INDI driver did not link";
        indiSetprop(port, "CONNECTION.DISCONNECT=On");
    }
    stop(server);
}

#endif

#ifdef TOLVANE_ALPACA_PROGRAM
// ---- Alpaca ----

bool alpacaPut(httplib::Client& http, const std::string& member, const std::string& form) {
    const auto reply = http.Put(("/api/v1/telescope/0/" + member).c_str(),
                                form + "&ClientID=1&ClientTransactionID=1",
                                "application/x-www-form-urlencoded");
    // Alpaca reports a device's refusal inside a reply of status 200, so both levels are checked.
    // A body that is not JSON, or an object without ErrorNumber, counts as failure.
    if (!reply || reply->status != 200) return false;
    const json body = json::parse(reply->body, nullptr, false);
    return !body.is_discarded() && body.value("ErrorNumber", -1) == 0;
}

// Empty when the answer could not be had or read; the goto loop then asks again, as it does for
// true.
std::optional<bool> alpacaSlewing(httplib::Client& http) {
    const auto reply = http.Get("/api/v1/telescope/0/slewing?ClientID=1&ClientTransactionID=2");
    if (!reply || reply->status != 200) return std::nullopt;
    const json body = json::parse(reply->body, nullptr, false);
    if (body.is_discarded() || !body.contains("Value")) return std::nullopt;
    return body["Value"].get<bool>();
}

void alpacaGotos(PtyMount& mount, ArrivalWatch& arrivals, Targets& targets, int gotos,
                 const ScratchFolder& folder, HostFigures& figures) {
    const int port = freePort();
    const pid_t server = spawn({TOLVANE_ALPACA_PROGRAM, "--port", mount.devicePath(), "--listen",
                                "127.0.0.1:" + std::to_string(port), "--discovery-port", "0",
                                "--settings", folder.file("alpaca.ini"), "-q"});
    {
        httplib::Client http("127.0.0.1", port);
        // One kept connection without Nagle's delay, so that connecting and small-packet buffering
        // do not count towards the time the end is heard.
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
        bool linked = false;
        for (int attempt = 0; !linked && attempt < 200; ++attempt) {
            linked = alpacaPut(http, "connected", "Connected=true");
            if (!linked) std::this_thread::sleep_for(20ms);
        }
        for (int index = 0; linked && index <= gotos; ++index) {
            const Target target = targets.next();
            const Clock::time_point started = Clock::now();
            char form[96];
            std::snprintf(form, sizeof form, "RightAscension=%.6f&Declination=%.6f",
                          target.raHours, target.decDegrees);
            if (!alpacaPut(http, "slewtocoordinatesasync", form)) {
                figures.problem = "slewtocoordinatesasync failed";
                break;
            }
            std::optional<Clock::time_point> heard;
            while (!heard && Clock::now() - started < GotoEndsWithin) {
                const std::optional<bool> slewing = alpacaSlewing(http);
                // The first false ends the wait, so this relies on Slewing being true by the time
                // the put has returned. The time is taken once the reply is in, and so includes
                // the request itself.
                if (slewing && !*slewing) heard = Clock::now();
                else std::this_thread::sleep_for(AlpacaAsksEvery);
            }
            const auto arrived = arrivals.arrivalAfter(started);
            if (!heard || !arrived) {
                figures.problem = "a goto through Alpaca did not end";
                break;
            }
            if (index > 0) figures.heardMs.push_back(millisBetween(*arrived, *heard));
        }
        if (!linked) figures.problem = "tolvane-alpaca did not link";
        else alpacaPut(http, "connected", "Connected=false");
    }
    stop(server);
}

#endif

json report(const HostFigures& figures) {
    json host = {{"host", figures.host}, {"poll_ms", figures.pollMs}, {"heard_ms", figures.heardMs}};
    if (!figures.problem.empty()) host["problem"] = figures.problem;
    // Mean and worst are left out when no goto was timed, which avoids a division by zero. Times
    // of 100 and 300 ms give a mean of 200 and a worst of 300.
    if (!figures.heardMs.empty()) {
        host["mean_ms"] = std::accumulate(figures.heardMs.begin(), figures.heardMs.end(), 0.0) /
                          static_cast<double>(figures.heardMs.size());
        host["worst_ms"] = *std::max_element(figures.heardMs.begin(), figures.heardMs.end());
    }
    return host;
}

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
    namespace bench = tolvane::bench;
    std::string out;
    // Stops one short of the end, so a last --json without a path is ignored. Other arguments are
    // passed over, and the last path given wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--json") == 0) out = argv[i + 1];

    tolvane::sim::SimOptions options;
    options.paceOutput = true;
    options.mount.slewDegreesPerSecond = bench::SlewDegreesPerSecond;
    bench::PtyMount mount(options);
    std::string error;
    if (!mount.start(error)) {
        std::fprintf(stderr, "goto_end_heard: %s\n", error.c_str());
        return 1;
    }
    const bench::ScratchFolder folder;
    // The watch and the targets refer to the simulator inside mount; declared after it, they are
    // destroyed first. The watch runs through all hosts, each picking out its own arrivals by
    // start time.
    bench::ArrivalWatch arrivals(mount.mount());
    bench::Targets targets(mount.mount());
    const int gotos = bench::repetitions(12, 2);

    std::vector<bench::HostFigures> hosts;
    hosts.push_back({"tolvane goto", bench::TolvanePollMs, {}, ""});
    // The reference from back() holds only until the next push_back, so each host finishes before
    // the next is added.
    bench::tolvaneGotos(mount, arrivals, targets, gotos, folder, hosts.back());
#ifdef TOLVANE_INDISERVER
    hosts.push_back({"INDI", bench::IndiPollMs, {}, ""});
    bench::indiGotos(mount, arrivals, targets, gotos, folder, hosts.back());
#endif
#ifdef TOLVANE_ALPACA_PROGRAM
    hosts.push_back({"Alpaca", bench::AlpacaPollMs, {}, ""});
    bench::alpacaGotos(mount, arrivals, targets, gotos, folder, hosts.back());
#endif

    nlohmann::json document = {{"gotos", gotos}, {"hosts", nlohmann::json::array()}};
    bool complete = true;
    for (const bench::HostFigures& host : hosts) {
        document["hosts"].push_back(bench::report(host));
        complete = complete && host.problem.empty();
        std::printf("%s\n", bench::report(host).dump().c_str());
    }
    // Written also when a host had a problem, so that the figures of the others are kept.
    if (!out.empty()) std::ofstream(out) << document.dump(2) << "\n";
    return complete ? 0 : 1;
}
