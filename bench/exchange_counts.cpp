// The exchanges each operation makes, counted on the simulator's wire log: `tolvane
// info` and `tolvane status` as whole processes, and the Alpaca connect (`PUT
// connected` to tolvane-alpaca, counted up to its answer), each against a simulator
// of its own on a pseudo-terminal, with a settings file that does not exist. An
// operation needs each of its commands once; the goal is the number of distinct
// commands it sent. A plain, deterministic program: it exits 1 when an operation
// did not run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_processes.h"
#include "bench/process_run.h"
#include "bench/pty_mount.h"
#include "bench/raw_replay.h"
#include "bench/report_path_option.h"
#include "bench/scratch_folder.h"

namespace tolvane::bench {
namespace {

nlohmann::json countsOf(const std::string& name, const std::vector<RecordedExchange>& exchanges) {
    std::map<std::string, int> byCommand;
    for (const RecordedExchange& exchange : exchanges) ++byCommand[exchange.command];
    nlohmann::json commands = nlohmann::json::object();
    for (const auto& [command, count] : byCommand) commands[command] = count;
    return {{"operation", name},
            {"exchanges", exchanges.size()},
            {"distinct_commands", byCommand.size()},
            {"wire_bytes", wireBytes(exchanges)},
            {"by_command", commands}};
}

// One tolvane subcommand against a simulator of its own; false with a reason.
bool countSubcommand(const ScratchFolder& scratch, const std::string& subcommand,
                     nlohmann::json& counts, std::string& failure) {
    sim::SimOptions options;
    options.wireLogPath = scratch.file(subcommand + "-wire.log");
    PtyMount mount(options);
    if (!mount.start(failure)) return false;
    const ProcessRun run = runProcess({TOLVANE_COMMAND_FILE, "--plugin", TOLVANE_PLUGIN_FILE,
                                       "--settings", scratch.file("absent-settings.ini"),
                                       "--port", mount.devicePath(), subcommand});
    if (!run.exitedWithZero()) {
        failure = "tolvane " + subcommand + " did not exit with 0";
        return false;
    }
    counts = countsOf("`tolvane " + subcommand + "`", exchangesInWireLog(options.wireLogPath));
    return true;
}

#ifdef TOLVANE_ALPACA_PROGRAM
// One HTTP request to 127.0.0.1:port, the connection closed after it: the response, "" on failure.
std::string httpRequest(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            response.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return response;
}

// The Alpaca connect: tolvane-alpaca started on the simulator's terminal, one client's
// PUT connected answered, the wire read at once.
bool countAlpacaConnect(const ScratchFolder& scratch, nlohmann::json& counts,
                        std::string& failure) {
    sim::SimOptions options;
    options.wireLogPath = scratch.file("alpaca-wire.log");
    PtyMount mount(options);
    if (!mount.start(failure)) return false;
    const int port = freePort();
    const pid_t server =
        spawn({TOLVANE_ALPACA_PROGRAM, "--port", mount.devicePath(), "--listen",
               "127.0.0.1:" + std::to_string(port), "--discovery-port", "0", "--settings",
               scratch.file("absent-settings.ini"), "--quiet"});
    const std::string body = "Connected=True&ClientID=1&ClientTransactionID=1";
    const std::string put = "PUT /api/v1/telescope/0/connected HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::string response;
    for (int attempt = 0; attempt < 100 && response.empty(); ++attempt) {
        response = httpRequest(port, put);
        if (response.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::vector<RecordedExchange> exchanges = exchangesInWireLog(options.wireLogPath);
    stop(server);
    if (response.find("\"ErrorNumber\":0") == std::string::npos) {
        failure = "the Alpaca connect was not answered with success";
        return false;
    }
    counts = countsOf("Alpaca connect", exchanges);
    return true;
}
#endif

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
    const char* jsonPath = nullptr;
    if (!tolvane::bench::readReportPath(argc, argv, jsonPath)) return 2;
    const tolvane::bench::ScratchFolder scratch;
    nlohmann::json operations = nlohmann::json::array();
    bool ran = true;
    for (const char* subcommand : {"info", "status"}) {
        nlohmann::json counts;
        std::string failure;
        if (!tolvane::bench::countSubcommand(scratch, subcommand, counts, failure)) {
            std::fprintf(stderr, "exchange counts: %s\n", failure.c_str());
            ran = false;
            continue;
        }
        std::printf("%s: %d exchanges, %d distinct commands\n",
                    counts["operation"].get<std::string>().c_str(), counts["exchanges"].get<int>(),
                    counts["distinct_commands"].get<int>());
        operations.push_back(std::move(counts));
    }
#ifdef TOLVANE_ALPACA_PROGRAM
    nlohmann::json alpaca;
    std::string failure;
    if (tolvane::bench::countAlpacaConnect(scratch, alpaca, failure)) {
        std::printf("Alpaca connect: %d exchanges, %d distinct commands\n",
                    alpaca["exchanges"].get<int>(), alpaca["distinct_commands"].get<int>());
        operations.push_back(std::move(alpaca));
    } else {
        std::fprintf(stderr, "exchange counts: %s\n", failure.c_str());
        ran = false;
    }
#endif
    if (jsonPath != nullptr)
        std::ofstream(jsonPath) << nlohmann::json{{"operations", operations}}.dump(2) << '\n';
    return ran ? 0 : 1;
}
