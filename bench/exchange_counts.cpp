// The exchanges each operation makes, counted on the simulator's wire log: `tolvane
// info` and `tolvane status` as whole processes, each against a simulator of its own
// on a pseudo-terminal, with a settings file that does not exist. An operation
// needs each of its commands once; the goal is the number of distinct commands it
// sent. A plain, deterministic program: it exits 1 when an operation did not run.
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
    if (jsonPath != nullptr)
        std::ofstream(jsonPath) << nlohmann::json{{"operations", operations}}.dump(2) << '\n';
    return ran ? 0 : 1;
}
