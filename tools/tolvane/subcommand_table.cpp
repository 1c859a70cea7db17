// Which function runs which subcommand.
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

using SubcommandRun = std::string (*)(MountSession&, const Request&, Report&, Console&);

struct SubcommandEntry {
    Subcommand subcommand;
    SubcommandRun run;
};

// Config and Ports have no row: needsNoMount answers true for them and runWithoutMount runs them
// without a session. A subcommand without a row falls through to the closing sentence of
// runSubcommand.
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
};

}  // namespace

// The report is given the port before the lookup, so it names the mount even when the subcommand
// fails or no row matches.
std::string runSubcommand(MountSession& session, const Request& request, Report& report,
                          Console& console) {
    report.identify(session.port(), session.onBuiltInSimulator());
    for (const SubcommandEntry& entry : SubcommandTable) {
        if (entry.subcommand == request.subcommand)
            return entry.run(session, request, report, console);
    }
    return "no subcommand was given";
}

bool needsNoMount(Subcommand subcommand) {
    return subcommand == Subcommand::Config || subcommand == Subcommand::Ports;
}

// Call it once needsNoMount answered true: whatever is not Config goes to runPorts, so a Goto
// request would run as Ports.
std::string runWithoutMount(const Request& request, Report& report, int& exitCode) {
    return request.subcommand == Subcommand::Config ? runConfig(request, report, exitCode)
                                                    : runPorts(request, report, exitCode);
}

}  // namespace tolvane::cli
