// indi_tolvane_telescope under indiserver against tolvane-sim (replies paced at
// 115200 baud): the mount's traffic during a goto with four clients asking for the
// coordinates at 10 Hz, against the same goto with no client asking (the floor,
// same run), each command's fastest rate against the plug-in's cache ceilings;
// and the time from indi_setprop of a target until ":MS1#" reaches the mount,
// against the wire time of one exchange measured in the same goto.
// Writes a Markdown table (--out) and exits 1 only when a run could not be made.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_processes.h"
#include "bench/run_mode.h"
#include "bench/wire_rates.h"
#include "sim/wire_log.h"

namespace {

using namespace std::chrono_literals;
using tolvane::bench::busiestSecond;
using tolvane::bench::freePort;
using tolvane::bench::spawn;
using tolvane::bench::stop;
using tolvane::bench::waitFor;
using Clock = std::chrono::steady_clock;

constexpr int Clients = 4;
constexpr auto ClientPeriod = 100ms;  // 10 Hz
// Most commands in any one second the plug-in lets out: its position cache (0.1 s)
// and the slew's end, which reads the position afresh; its status caches (tracking
// 1 s, slew 2 s, park 2 s), the goto's own status read and the driver's readiness
// check (every 10 s).
constexpr int PositionCeiling = 10 + 1;
constexpr int StatusCeiling = 1 + 1 + 1 + 1 + 1;

struct WireLine {
    double seconds;
    bool fromHost;
    std::string text;
};

std::vector<WireLine> readWire(const std::string& path) {
    std::vector<WireLine> lines;
    for (const tolvane::sim::WireLogLine& line : tolvane::sim::readWireLog(path))
        if (!line.fromHost || line.bytes.rfind(':', 0) == 0)
            lines.push_back({line.seconds, line.fromHost, line.bytes});
    return lines;
}

std::size_t hostCommands(const std::string& path) {
    std::size_t count = 0;
    for (const WireLine& line : readWire(path)) count += line.fromHost ? 1 : 0;
    return count;
}

// A client that keeps asking the server for the coordinates, as a planetarium does.
void pollingClient(int port, const std::atomic<bool>& running) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    const std::string ask =
        "<getProperties version=\"1.7\" device=\"Tolvane\" name=\"EQUATORIAL_EOD_COORD\"/>\n";
    char sink[65536];
    auto next = Clock::now();
    while (running) {
        if (::write(fd, ask.data(), ask.size()) < 0) break;
        next += ClientPeriod;
        while (Clock::now() < next) {
            timeval wait{0, 5000};
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            if (::select(fd + 1, &readable, nullptr, nullptr, &wait) > 0 &&
                ::read(fd, sink, sizeof sink) <= 0)
                break;
        }
    }
    ::close(fd);
}

struct GotoFigures {
    bool ok = false;
    double latencyMs = 0.0;   // indi_setprop spawned until ":MS1#" is in the wire log
    double exchangeMs = 0.0;  // median wire time of one exchange in the goto's burst
    double seconds = 0.0;     // the window: ":MS1#" to the end of the slew
    std::map<std::string, int> counts;
    int busiestPosition = 0;  // most ":GEP#" in any one second
    int busiestStatus = 0;    // most ":GLS#" in any one second
};

class IndiRun {
public:
    IndiRun(std::string simProgram, std::string driverFolder) {
        char pattern[] = "/tmp/tolvane-indi-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        wire_ = folder_ + "/wire.log";
        port_ = std::to_string(freePort());
        sim_ = spawn({simProgram, "--pace", "--slew-speed", "8", "--wire-log", wire_, "--link",
                      folder_ + "/mount"});
        const char* path = std::getenv("PATH");
        server_ = spawn({"/usr/bin/env", "HOME=" + folder_,
                         "PATH=" + driverFolder + ":" + (path != nullptr ? path : "/usr/bin"),
                         TOLVANE_INDISERVER, "-p", port_, "-u", folder_ + "/indi.socket",
                         "indi_tolvane_telescope"});
    }
    ~IndiRun() {
        stop(server_);
        stop(sim_);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    int setprop(const std::string& assignment) {
        return waitFor(
            spawn({TOLVANE_INDI_SETPROP, "-p", port_, "-t", "2", "Tolvane." + assignment}));
    }
    bool awaitState(const std::string& property, int state, int seconds) {
        return waitFor(spawn({TOLVANE_INDI_EVAL, "-p", port_, "-t", std::to_string(seconds), "-w",
                              "\"Tolvane." + property + "._STATE\"==" + std::to_string(state)})) ==
               0;
    }
    bool connect() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (setprop("DEVICE_PORT.PORT=" + folder_ + "/mount") == 0) break;
            std::this_thread::sleep_for(50ms);
        }
        return setprop("CONNECTION.CONNECT=On") == 0 && awaitState("CONNECTION", 1, 10);
    }

    // The commands on the wire so far, each with the bytes of its reply.
    std::vector<std::pair<std::string, std::size_t>> exchangesSoFar() const {
        std::vector<std::pair<std::string, std::size_t>> exchanges;
        for (const WireLine& line : readWire(wire_)) {
            if (line.fromHost) exchanges.emplace_back(line.text, 0);
            else if (!exchanges.empty()) exchanges.back().second += line.text.size();
        }
        return exchanges;
    }

    // One goto to (ra, dec), with clients polling meanwhile when asked.
    GotoFigures gotoWith(int clients, double ra, double dec) {
        GotoFigures figures;
        std::atomic<bool> running{true};
        std::vector<std::thread> pollers;
        for (int i = 0; i < clients; ++i)
            pollers.emplace_back(pollingClient, std::stoi(port_), std::cref(running));
        std::this_thread::sleep_for(300ms);  // the clients are polling before the goto

        const std::size_t before = hostCommands(wire_);
        const auto sent = Clock::now();
        char target[64];
        std::snprintf(target, sizeof target, "EQUATORIAL_EOD_COORD.RA;DEC=%.4f;%.4f", ra, dec);
        const pid_t setter =
            spawn({TOLVANE_INDI_SETPROP, "-p", port_, "-t", "2", std::string("Tolvane.") + target});
        double latency = -1.0;
        while (Clock::now() - sent < 5s) {
            const std::vector<WireLine> wire = readWire(wire_);
            std::size_t host = 0;
            for (const WireLine& line : wire) {
                if (!line.fromHost) continue;
                if (++host > before && line.text == ":MS1#")
                    latency =
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            }
            if (latency >= 0.0) break;
            std::this_thread::sleep_for(1ms);
        }
        waitFor(setter);
        const bool ended =
            awaitState("EQUATORIAL_EOD_COORD", 2, 5) && awaitState("EQUATORIAL_EOD_COORD", 1, 60);
        running = false;
        for (std::thread& poller : pollers) poller.join();
        if (latency < 0.0 || !ended) return figures;

        // The wire from the goto's first command to the end.
        const std::vector<WireLine> wire = readWire(wire_);
        std::vector<WireLine> window;
        std::size_t host = 0;
        for (const WireLine& line : wire) {
            if (line.fromHost) ++host;
            if (host > before) window.push_back(line);
        }
        std::vector<double> exchanges;
        std::vector<double> positions;
        std::vector<double> statuses;
        double slewStarted = -1.0;
        for (std::size_t i = 0; i < window.size(); ++i) {
            const WireLine& line = window[i];
            if (!line.fromHost) continue;
            ++figures.counts[line.text];
            if (line.text == ":MS1#") slewStarted = line.seconds;
            // A command and the next command of the same burst: one exchange apart.
            if (slewStarted < 0.0 && i + 2 < window.size() && window[i + 2].fromHost)
                exchanges.push_back((window[i + 2].seconds - line.seconds) * 1000.0);
            if (line.text == ":GEP#") positions.push_back(line.seconds);
            if (line.text == ":GLS#") statuses.push_back(line.seconds);
        }
        figures.busiestPosition = busiestSecond(positions);
        figures.busiestStatus = busiestSecond(statuses);
        if (exchanges.empty() || window.empty()) return figures;
        std::sort(exchanges.begin(), exchanges.end());
        figures.exchangeMs = exchanges[exchanges.size() / 2];
        figures.latencyMs = latency;
        figures.seconds = window.back().seconds - window.front().seconds;
        figures.ok = true;
        return figures;
    }

private:
    std::string folder_;
    std::string wire_;
    std::string port_;
    pid_t sim_ = -1;
    pid_t server_ = -1;
};

double perSecond(const GotoFigures& figures, const char* command) {
    const auto found = figures.counts.find(command);
    return found == figures.counts.end() || figures.seconds <= 0.0
               ? 0.0
               : found->second / figures.seconds;
}

const char* verdict(bool met) { return met ? "met" : "missed"; }

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string connectJson;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        if (std::strcmp(argv[i], "--connect-json") == 0) connectJson = argv[i + 1];
    }

    IndiRun run(TOLVANE_SIM_PROGRAM, TOLVANE_INDI_DRIVER_DIR);
    if (!run.connect()) {
        std::fprintf(stderr, "indi_load: the driver did not connect\n");
        return 1;
    }
    // The connect's own exchanges: what the wire holds once the connection is up.
    if (!connectJson.empty()) {
        std::map<std::string, int> byCommand;
        std::size_t bytes = 0;
        const auto exchanges = run.exchangesSoFar();
        for (const auto& [command, replyBytes] : exchanges) {
            ++byCommand[command];
            bytes += command.size() + replyBytes;
        }
        std::ofstream json(connectJson);
        json << "{\"operation\": \"INDI connect\", \"exchanges\": " << exchanges.size()
             << ", \"distinct_commands\": " << byCommand.size() << ", \"wire_bytes\": " << bytes
             << ", \"by_command\": {";
        const char* separator = "";
        for (const auto& [command, count] : byCommand) {
            json << separator << "\"" << command << "\": " << count;
            separator = ", ";
        }
        json << "}}\n";
    }
    // The gotos with clients take a minute and judge nothing a loaded machine keeps: full run only.
    if (tolvane::bench::shortRun()) {
        if (!out.empty())
            std::ofstream(out) << "# INDI driver under load\n\nA short run: the connect only; the "
                                  "gotos with clients run in the full run.\n\n";
        return 0;
    }
    // Back and forth between two targets high in the sky of the simulator's site
    // (latitude 45.5): the goto without clients and the one with them cover the
    // same distance.
    const int rounds = tolvane::bench::repetitions(3);
    std::vector<GotoFigures> floors;
    std::vector<GotoFigures> loaded;
    run.gotoWith(0, 2.0, 70.0);
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(run.gotoWith(0, 8.0, 70.0));
        loaded.push_back(run.gotoWith(Clients, 2.0, 70.0));
    }
    std::ostringstream table;
    table << "# INDI driver under load\n\nWritten by `bench/indi_load` (" << rounds
          << " gotos with and without clients, paced at 115200 baud).\n\n"
          << "| Figure | Measured | Goal or floor | Ratio | Verdict |\n| --- | --- | --- | --- | "
             "--- |\n";
    bool complete = true;
    for (int round = 0; round < rounds; ++round) {
        const GotoFigures& none = floors[round];
        const GotoFigures& four = loaded[round];
        if (!none.ok || !four.ok) {
            complete = false;
            continue;
        }
        const double traffic = (perSecond(four, ":GEP#") + perSecond(four, ":GLS#")) /
                               std::max(1e-9, perSecond(none, ":GEP#") + perSecond(none, ":GLS#"));
        char line[1024];
        std::snprintf(
            line, sizeof line,
            "| goto %d: `:GEP#` + `:GLS#` per second, four clients at 10 Hz / no client | %.2f / "
            "%.2f | ≤ 1.10 × no client | %.2f | %s |\n"
            "| goto %d: most `:GEP#` in any one second, four clients | %d | ≤ %d | %.2f | %s |\n"
            "| goto %d: most `:GLS#` in any one second, four clients | %d | ≤ %d | %.2f | %s |\n"
            "| goto %d: `indi_setprop` of the target to `:MS1#` on the wire, four clients / no "
            "client | %.1f ms / %.1f ms | one exchange: %.2f ms | %.1f exchanges | (for "
            "information) |\n",
            round + 1, perSecond(four, ":GEP#") + perSecond(four, ":GLS#"),
            perSecond(none, ":GEP#") + perSecond(none, ":GLS#"), traffic, verdict(traffic <= 1.10),
            round + 1, four.busiestPosition, PositionCeiling,
            static_cast<double>(four.busiestPosition) / PositionCeiling,
            verdict(four.busiestPosition <= PositionCeiling), round + 1, four.busiestStatus,
            StatusCeiling, static_cast<double>(four.busiestStatus) / StatusCeiling,
            verdict(four.busiestStatus <= StatusCeiling), round + 1, four.latencyMs, none.latencyMs,
            four.exchangeMs, four.latencyMs / std::max(1e-9, four.exchangeMs));
        table << line;
    }
    std::printf("%s", table.str().c_str());
    if (!out.empty()) std::ofstream(out) << table.str();
    return complete ? 0 : 1;
}
