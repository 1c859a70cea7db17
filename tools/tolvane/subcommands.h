#pragma once
// The subcommands, each run on a session whose link is open. Each answers "" and
// fills the report, or answers one sentence.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/mount_session.h"
#include "tools/tolvane/report.h"
#include "tools/tolvane/request.h"

namespace tolvane::cli {

// Where a subcommand talks to the person.
struct Console {
    std::istream& in;
    std::ostream& out;       // results
    std::ostream& messages;  // progress, notices; nothing with -q
    std::ostream& errors;    // failures, always
    bool terminal;           // messages go to a terminal: progress bars
};

// Checks the arguments only the driver can judge (the jog rate names, the site a
// push needs); the link
// need not be open and nothing reaches the mount. "" or one sentence.
std::string driverArgumentProblem(MountSession& session, Request& request);

// Runs request.subcommand; the report names the session's mount.
std::string runSubcommand(MountSession& session, const Request& request, Report& report,
                          Console& console);

std::string runInfo(MountSession& session, const Request& request, Report& report,
                    Console& console);
std::string runStatus(MountSession& session, const Request& request, Report& report,
                      Console& console);
std::string runGoto(MountSession& session, const Request& request, Report& report,
                    Console& console);
std::string runSync(MountSession& session, const Request& request, Report& report,
                    Console& console);
std::string runAbort(MountSession& session, const Request& request, Report& report,
                     Console& console);
std::string runTrack(MountSession& session, const Request& request, Report& report,
                     Console& console);
std::string runPark(MountSession& session, const Request& request, Report& report,
                    Console& console);
std::string runUnpark(MountSession& session, const Request& request, Report& report,
                      Console& console);
std::string runJog(MountSession& session, const Request& request, Report& report, Console& console);
std::string runSettings(MountSession& session, const Request& request, Report& report,
                        Console& console);
std::string runShell(MountSession& session, const Request& request, Report& report,
                     Console& console);
std::string runMountFeature(MountSession& session, const Request& request, Report& report,
                            Console& console);
std::string runZeroGoto(MountSession& session, const Request& request, Report& report,
                        Console& console);
std::string runZeroSearch(MountSession& session, const Request& request, Report& report,
                          Console& console);
std::string runFlats(MountSession& session, const Request& request, Report& report,
                     Console& console);
std::string runDemo(MountSession& session, const Request& request, Report& report,
                    Console& console);

// " (it reports: STATE, RATE)" from the mount's last status, nothing sent; "" without one.
std::string reportedState(MountSession& session);

// busy (the link's failure on a port another program holds) with the programs that
// have it open named; howToStop: and how to stop the mount through the first.
std::string namingHolders(const std::string& busy, const std::string& port, bool howToStop);
// abort on a port another program holds (busy says so): a tolvane of this user
// holding it is asked to stop all motion, and its answer reported; a holder that
// leaves meanwhile frees the port for this run's own abort. Else busy, the holder
// named and how to stop the mount there.
std::string abortThroughHolder(MountSession& session, const Request& request, Report& report,
                               Console& console, std::string busy);

// The mount's last status as the driver holds it, nothing sent; none without a link.
std::optional<MountStatusReport> lastMountStatus(MountSession& session);
// The shell's reconnect: links again, and says so, with the mount's tracking when it
// is not what it was before. "" or one sentence; exitCode says which kind of failure.
std::string runReconnect(MountSession& session, const std::vector<std::string>& words,
                         const std::optional<MountStatusReport>& before, Console& console,
                         int& exitCode);

// config and ports need no mount and no plug-in: run on their own, in the shell too.
bool needsNoMount(Subcommand subcommand);
std::string runWithoutMount(const Request& request, Report& report, int& exitCode);

// config and ports need no mount and no plug-in. "" or one sentence; exitCode says
// which kind of failure it was.
std::string runConfig(const Request& request, Report& report, int& exitCode);
// The settings config names, and the words a value of one may be (none: any).
std::vector<std::string> configKeyNames();
std::vector<std::string> configValueWords(const std::string& key);
std::string runPorts(const Request& request, Report& report, int& exitCode);

}  // namespace tolvane::cli
