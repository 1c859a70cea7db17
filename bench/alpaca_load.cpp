// tolvane-alpaca against tolvane-sim (replies paced at 115200 baud), with three
// figures measured side by side in one run:
// - the mount's :GEP# + :GLS# rate in a window of a goto while 8 clients poll
//   rightascension and slewing at 10 Hz, against the same window of the same
//   goto with no client polling;
// - p50 and p95 of the HTTP round trip of a cached member (rightascension),
//   against a bare server of the same HTTP library that does nothing, in pairs;
// - the time from slewtocoordinatesasync until ":MS1#" reaches the mount;
// - 64 clients polling at 10 Hz, each on its own kept-alive connection: the p99
//   of their requests and the connections the server closed, against the bare
//   server given a thread for each client, in alternating rounds.
// Writes a JSON report (--json), and the connect's exchanges (--connect-json);
// exits 1 only when a run could not be made.
#include <httplib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/alpaca_client.h"
#include "bench/child_processes.h"
#include "bench/run_mode.h"
#include "bench/wire_rates.h"
#include "sim/wire_log.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace bench = tolvane::bench;
using bench::AlpacaClient;

constexpr int Clients = 8;
constexpr int ManyClients = 64;
constexpr auto ClientPeriod = 100ms;  // 10 Hz
constexpr auto StartsWithin = 10s;
constexpr auto SlewEndsWithin = 90s;

// The wire log's clock: seconds since 1970.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// Wakes whenever the wire log grows, so that a wait sees a command as it lands.
class WireWatch {
public:
    explicit WireWatch(const std::string& path) : path_(path), fd_(::inotify_init1(IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), IN_MODIFY);
    }
    ~WireWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    WireWatch(const WireWatch&) = delete;
    WireWatch& operator=(const WireWatch&) = delete;

    // When the host's command number `after`+1 or later equal to text was seen, and
    // when the mount got it (the wire log's time); false at the deadline.
    bool awaitCommand(const std::string& text, std::size_t after, Clock::time_point deadline,
                      Clock::time_point& seen, double& wireSeconds) {
        for (;;) {
            std::size_t host = 0;
            for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(path_)) {
                if (!line.fromHost) continue;
                if (++host > after && line.bytes == text) {
                    seen = Clock::now();
                    wireSeconds = line.seconds;
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0 || fd_ < 0) return false;
            pollfd changed{fd_, POLLIN, 0};
            if (::poll(&changed, 1, static_cast<int>(left.count()) + 1) > 0) {
                char events[4096];
                (void)!::read(fd_, events, sizeof events);
            }
        }
    }

private:
    std::string path_;
    int fd_;
};

std::size_t hostCommands(const std::string& path) {
    std::size_t count = 0;
    for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(path))
        count += line.fromHost ? 1 : 0;
    return count;
}

// A client polling as an imaging program does, until told to stop.
struct Poller {
    std::thread thread;
    std::size_t requests = 0;
    std::string problem;
};

void poll(int port, int clientId, const std::atomic<bool>& running, Poller& poller) {
    AlpacaClient client(port, clientId);
    auto next = Clock::now();
    while (running) {
        for (const char* member : {"rightascension", "slewing"}) {
            if (client.get(member).is_null()) {
                poller.problem = std::string(member) + ": " + client.lastProblem();
                return;
            }
            ++poller.requests;
        }
        next += ClientPeriod;
        std::this_thread::sleep_until(next);
    }
}

struct GotoFigures {
    std::string problem;  // empty when the goto was measured
    double latencyMs = 0.0;  // slewtocoordinatesasync sent until ":MS1#" reached the mount
    int commandsToSlew = 0;  // the host's commands from the request to ":MS1#", itself included
    double windowSeconds = 0.0;
    int positions = 0;  // ":GEP#" in the window
    int statuses = 0;   // ":GLS#" in the window
    int busiestPosition = 0;
    int busiestStatus = 0;
    std::size_t requests = 0;
    double pollSeconds = 0.0;  // how long the clients polled
};

class AlpacaRun {
public:
    AlpacaRun() {
        char pattern[] = "/tmp/tolvane-alpaca-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        wire_ = folder_ + "/wire.log";
        alpacaPort_ = bench::freePort();
        barePort_ = bench::freePort();
        sim_ = bench::spawn({TOLVANE_SIM_PROGRAM, "--pace", "--slew-speed", "8", "--wire-log",
                             wire_, "--link", folder_ + "/mount"});
        // A thread for each of the many clients: the library's own way to keep them.
        bare_ = bench::spawn({TOLVANE_BARE_HTTP_SERVER, "--listen",
                              "127.0.0.1:" + std::to_string(barePort_), "--workers",
                              std::to_string(ManyClients + 8)});
    }
    ~AlpacaRun() {
        bench::stop(server_);
        bench::stop(bare_);
        bench::stop(sim_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    int alpacaPort() const { return alpacaPort_; }
    int barePort() const { return barePort_; }
    const std::string& wire() const { return wire_; }

    // Starts the server once the simulator's device is there, and links the mount.
    std::string start() {
        const auto deadline = Clock::now() + StartsWithin;
        while (::access((folder_ + "/mount").c_str(), F_OK) != 0) {
            if (Clock::now() > deadline) return "the simulator did not start";
            std::this_thread::sleep_for(10ms);
        }
        server_ = bench::spawn({TOLVANE_ALPACA_PROGRAM, "--port", folder_ + "/mount", "--listen",
                                "127.0.0.1:" + std::to_string(alpacaPort_), "--discovery-port",
                                "0", "--settings", folder_ + "/settings.ini", "-q"});
        if (!answers(alpacaPort_, deadline) || !answers(barePort_, deadline))
            return "the servers did not answer";
        AlpacaClient control(alpacaPort_, 1);
        if (control.put("connected", "Connected=true").is_null())
            return "connecting failed: " + control.lastProblem();
        connectExchanges_ = exchangesUntil(wallSeconds());
        // Alpaca slews need tracking on.
        if (control.put("tracking", "Tracking=true").is_null())
            return "turning tracking on failed: " + control.lastProblem();
        return "";
    }

    // The link's exchanges, as the wire held them when Connected=true returned:
    // each command and the bytes of its reply.
    const std::vector<std::pair<std::string, std::size_t>>& connectExchanges() const {
        return connectExchanges_;
    }

    // One goto to (ra, dec), with `clients` polling meanwhile; the window of
    // `window` from ":MS1#" on is counted.
    GotoFigures gotoWith(int clients, double ra, double dec, std::chrono::milliseconds window) {
        GotoFigures figures;
        std::atomic<bool> running{true};
        std::vector<std::unique_ptr<Poller>> pollers;
        const auto pollStart = Clock::now();
        for (int i = 0; i < clients; ++i) {
            pollers.push_back(std::make_unique<Poller>());
            Poller& poller = *pollers.back();
            poller.thread = std::thread(poll, alpacaPort_, 100 + i, std::cref(running),
                                        std::ref(poller));
        }
        std::this_thread::sleep_for(300ms);  // the clients poll before the goto

        AlpacaClient control(alpacaPort_, 1);
        WireWatch watch(wire_);
        const std::size_t before = hostCommands(wire_);
        const auto sent = Clock::now();
        const double sentWall = wallSeconds();
        char form[96];
        std::snprintf(form, sizeof form, "RightAscension=%.6f&Declination=%.6f", ra, dec);
        const json started = control.put("slewtocoordinatesasync", form);
        Clock::time_point seen;
        double slewStart = 0.0;
        if (started.is_null()) figures.problem = "the goto failed: " + control.lastProblem();
        else if (!watch.awaitCommand(":MS1#", before, sent + 5s, seen, slewStart))
            figures.problem = "no :MS1# reached the mount";
        else figures.latencyMs = (slewStart - sentWall) * 1000.0;

        if (figures.problem.empty()) {
            countSlewStart(before, figures);
            std::this_thread::sleep_until(seen + window);
            figures.windowSeconds = std::chrono::duration<double>(window).count();
            std::vector<double> positions;
            std::vector<double> statuses;
            for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(wire_)) {
                if (!line.fromHost || line.seconds < slewStart ||
                    line.seconds > slewStart + figures.windowSeconds)
                    continue;
                if (line.bytes == ":GEP#") positions.push_back(line.seconds);
                if (line.bytes == ":GLS#") statuses.push_back(line.seconds);
            }
            figures.positions = static_cast<int>(positions.size());
            figures.statuses = static_cast<int>(statuses.size());
            figures.busiestPosition = bench::busiestSecond(positions);
            figures.busiestStatus = bench::busiestSecond(statuses);
        }
        running = false;
        for (const auto& poller : pollers) {
            poller->thread.join();
            figures.pollSeconds = std::chrono::duration<double>(Clock::now() - pollStart).count();
            figures.requests += poller->requests;
            if (figures.problem.empty() && !poller->problem.empty())
                figures.problem = "a client's poll failed: " + poller->problem;
        }
        if (figures.problem.empty() && !awaitSlewEnd(control))
            figures.problem = "the slew did not end: " + control.lastProblem();
        return figures;
    }

private:
    // The server's own polls may follow at once: only what came before `until` counts.
    std::vector<std::pair<std::string, std::size_t>> exchangesUntil(double until) const {
        std::vector<std::pair<std::string, std::size_t>> exchanges;
        for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(wire_)) {
            if (line.bytes.empty() || line.seconds > until) continue;
            if (line.fromHost) exchanges.emplace_back(line.bytes, 0);
            else if (!exchanges.empty()) exchanges.back().second += line.bytes.size();
        }
        return exchanges;
    }

    // The commands from the request on until ":MS1#", itself included.
    void countSlewStart(std::size_t before, GotoFigures& figures) const {
        std::size_t host = 0;
        for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(wire_)) {
            if (!line.fromHost || line.bytes.empty() || ++host <= before) continue;
            ++figures.commandsToSlew;
            if (line.bytes == ":MS1#") break;
        }
    }

    static bool answers(int port, Clock::time_point deadline) {
        httplib::Client probe("127.0.0.1", port);
        probe.set_connection_timeout(1, 0);
        while (Clock::now() < deadline) {
            if (probe.Get("/management/apiversions")) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // After the window the slew is followed at 2 Hz by the control client alone.
    static bool awaitSlewEnd(AlpacaClient& control) {
        const auto deadline = Clock::now() + SlewEndsWithin;
        while (Clock::now() < deadline) {
            const json slewing = control.get("slewing");
            if (slewing.is_null()) return false;
            if (!slewing.value("Value", true)) return true;
            std::this_thread::sleep_for(500ms);
        }
        return false;
    }

    std::string folder_;
    std::string wire_;
    int alpacaPort_ = 0;
    int barePort_ = 0;
    pid_t sim_ = -1;
    pid_t bare_ = -1;
    pid_t server_ = -1;
    std::vector<std::pair<std::string, std::size_t>> connectExchanges_;
};

// The connect's exchanges for the results table's count of them (bench/run's alpaca_connect.json).
json connectReport(const std::vector<std::pair<std::string, std::size_t>>& exchanges) {
    json byCommand = json::object();
    std::size_t bytes = 0;
    for (const auto& [command, replyBytes] : exchanges) {
        byCommand[command] = byCommand.value(command, 0) + 1;
        bytes += command.size() + replyBytes;
    }
    return {{"operation", "Alpaca connect"},
            {"exchanges", exchanges.size()},
            {"distinct_commands", byCommand.size()},
            {"wire_bytes", bytes},
            {"by_command", byCommand}};
}

struct RoundTrips {
    std::vector<double> alpacaUs;
    std::vector<double> bareUs;
    std::size_t positionExchanges = 0;  // ":GEP#" that the alpaca side caused meanwhile
    std::string problem;
};

// Pairs of GETs, one to each server, in swapped order every other pair.
RoundTrips roundTrips(AlpacaRun& run, int pairs) {
    RoundTrips trips;
    AlpacaClient alpaca(run.alpacaPort(), 2);
    AlpacaClient bare(run.barePort(), 2);
    const auto timed = [](AlpacaClient& client, std::vector<double>& into) {
        const auto start = Clock::now();
        const bool ok = !client.get("rightascension").is_null();
        into.push_back(millisSince(start) * 1000.0);
        return ok;
    };
    std::size_t positionsBefore = 0;
    for (const auto& line : tolvane::sim::readWireLog(run.wire()))
        positionsBefore += line.fromHost && line.bytes == ":GEP#" ? 1 : 0;
    for (int pair = 0; pair < pairs; ++pair) {
        const bool alpacaFirst = pair % 2 == 0;
        const bool ok = alpacaFirst ? timed(alpaca, trips.alpacaUs) && timed(bare, trips.bareUs)
                                    : timed(bare, trips.bareUs) && timed(alpaca, trips.alpacaUs);
        if (!ok) {
            trips.problem = "a round trip failed: " + alpaca.lastProblem() + bare.lastProblem();
            return trips;
        }
    }
    std::size_t positionsAfter = 0;
    for (const auto& line : tolvane::sim::readWireLog(run.wire()))
        positionsAfter += line.fromHost && line.bytes == ":GEP#" ? 1 : 0;
    trips.positionExchanges = positionsAfter - positionsBefore;
    return trips;
}


// Many clients, each on its own kept-alive connection, polling at 10 Hz, their
// ticks spread over the period.
struct ManyClientsFigures {
    std::vector<double> latencyUs;
    long ticks = 0;
    long lateTicks = 0;  // a tick's requests still running at the next tick
    long closedByServer = 0;
    std::string problem;
};

void manyClientsRound(int port, std::chrono::milliseconds length, ManyClientsFigures& figures) {
    std::mutex merge;
    std::vector<std::thread> clients;
    const auto begin = Clock::now() + 200ms;
    for (int i = 0; i < ManyClients; ++i) {
        clients.emplace_back([&, i] {
            AlpacaClient client(port, 200 + i);
            std::vector<double> latencies;
            long ticks = 0;
            long late = 0;
            std::string problem;
            auto next = begin + ClientPeriod * i / ManyClients;
            const auto end = begin + length;
            while (next < end && problem.empty()) {
                std::this_thread::sleep_until(next);
                for (const char* member : {"rightascension", "slewing"}) {
                    const auto start = Clock::now();
                    if (client.get(member).is_null()) problem = client.lastProblem();
                    latencies.push_back(millisSince(start) * 1000.0);
                }
                ++ticks;
                next += ClientPeriod;
                if (Clock::now() > next) ++late;
            }
            std::lock_guard<std::mutex> hold(merge);
            figures.latencyUs.insert(figures.latencyUs.end(), latencies.begin(), latencies.end());
            figures.ticks += ticks;
            figures.lateTicks += late;
            figures.closedByServer += client.closedByServer();
            if (figures.problem.empty() && !problem.empty()) figures.problem = problem;
        });
    }
    for (std::thread& client : clients) client.join();
}

json manyClientsReport(const ManyClientsFigures& figures) {
    return {{"requests", figures.latencyUs.size()},
            {"problem", figures.problem},
            {"p50_us", percentile(figures.latencyUs, 0.50)},
            {"p99_us", percentile(figures.latencyUs, 0.99)},
            {"ticks", figures.ticks},
            {"late_ticks", figures.lateTicks},
            {"closed_by_server", figures.closedByServer}};
}

json gotoReport(const GotoFigures& figures) {
    return {{"ok", figures.problem.empty()},
            {"problem", figures.problem},
            {"latency_ms", figures.latencyMs},
            {"commands_to_slew", figures.commandsToSlew},
            {"window_s", figures.windowSeconds},
            {"positions", figures.positions},
            {"statuses", figures.statuses},
            {"busiest_position", figures.busiestPosition},
            {"busiest_status", figures.busiestStatus},
            {"requests", figures.requests},
            {"poll_s", figures.pollSeconds}};
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string connectJson;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) out = argv[i + 1];
        if (std::strcmp(argv[i], "--connect-json") == 0) connectJson = argv[i + 1];
    }

    json report = {{"clients", Clients}, {"client_hz", 10}};
    bool complete = false;
    {
        AlpacaRun run;
        const std::string problem = run.start();
        if (!problem.empty()) {
            report["problem"] = problem;
        } else {
            if (!connectJson.empty())
                std::ofstream(connectJson) << connectReport(run.connectExchanges()).dump(2) << "\n";
            const RoundTrips trips =
                roundTrips(run, static_cast<int>(bench::iterations(4000, 1000)));
            report["round_trips"] = {{"pairs", trips.alpacaUs.size()},
                                     {"problem", trips.problem},
                                     {"alpaca_p50_us", percentile(trips.alpacaUs, 0.50)},
                                     {"alpaca_p95_us", percentile(trips.alpacaUs, 0.95)},
                                     {"bare_p50_us", percentile(trips.bareUs, 0.50)},
                                     {"bare_p95_us", percentile(trips.bareUs, 0.95)},
                                     {"position_exchanges", trips.positionExchanges}};
            // Back and forth between two targets high in the simulator's sky (latitude
            // 45.5): each goto with clients covers the distance of the one before it,
            // 90° of RA at 8°/s (45° in a short run), longer than the window.
            const auto window = bench::shortRun() ? 3000ms : 6000ms;
            const double east = 2.0;
            const double west = bench::shortRun() ? 5.0 : 8.0;
            run.gotoWith(0, east, 70.0, window);
            json gotos = json::array();
            complete = trips.problem.empty();
            for (int round = 0; round < bench::repetitions(3); ++round) {
                const GotoFigures none = run.gotoWith(0, west, 70.0, window);
                const GotoFigures loaded = run.gotoWith(Clients, east, 70.0, window);
                complete = complete && none.problem.empty() && loaded.problem.empty();
                gotos.push_back({{"no_client", gotoReport(none)}, {"clients", gotoReport(loaded)}});
            }
            report["gotos"] = gotos;
            // Rounds that alternate, so that a noisy spell hits both servers alike.
            ManyClientsFigures alpaca;
            ManyClientsFigures bare;
            const auto length = bench::shortRun() ? 3000ms : 10000ms;
            for (int round = 0; round < bench::repetitions(3, 2); ++round) {
                manyClientsRound(run.alpacaPort(), length, alpaca);
                manyClientsRound(run.barePort(), length, bare);
            }
            report["many_clients"] = {{"clients", ManyClients},
                                      {"client_hz", 10},
                                      {"alpaca", manyClientsReport(alpaca)},
                                      {"bare", manyClientsReport(bare)}};
            complete = complete && alpaca.problem.empty() && bare.problem.empty();
        }
    }
    report["complete"] = complete;
    const std::string text = report.dump(2);
    std::printf("%s\n", text.c_str());
    if (!out.empty()) std::ofstream(out) << text << "\n";
    return complete ? 0 : 1;
}
