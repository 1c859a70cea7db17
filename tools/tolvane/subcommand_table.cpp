// Which function runs which subcommand.
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

using SubcommandRun = std::string (*)(MountSession&, const Request&, Report&, Console&);

// In the shell, config and ports run beside the open link.
std::string runConfigLine(MountSession&, const Request& request, Report& report, Console&) {
    int exitCode = 0;
    return runConfig(request, report, exitCode);
}

std::string runPortsLine(MountSession&, const Request& request, Report& report, Console&) {
    int exitCode = 0;
    return runPorts(request, report, exitCode);
}

struct SubcommandEntry {
    Subcommand subcommand;
    SubcommandRun run;
};

constexpr SubcommandEntry SubcommandTable[] = {
    {Subcommand::Info, runInfo},
    {Subcommand::Status, runStatus},
    {Subcommand::Goto, runGoto},
    {Subcommand::Sync, runSync},
    {Subcommand::Abort, runAbort},
    {Subcommand::Track, runTrack},
    {Subcommand::Park, runPark},
    {Subcommand::Unpark, runUnpark},
    {Subcommand::Jog, runJog},
    {Subcommand::Settings, runSettings},
    {Subcommand::Shell, runShell},
    {Subcommand::Demo, runDemo},
    {Subcommand::MountFeature, runMountFeature},
    {Subcommand::Config, runConfigLine},
    {Subcommand::Ports, runPortsLine},
};

}  // namespace

std::string runSubcommand(MountSession& session, const Request& request, Report& report,
                          Console& console) {
    report.identify(session.port(), session.onBuiltInSimulator());
    for (const SubcommandEntry& entry : SubcommandTable) {
        if (entry.subcommand == request.subcommand)
            return entry.run(session, request, report, console);
    }
    return "no subcommand was given";
}

}  // namespace tolvane::cli
