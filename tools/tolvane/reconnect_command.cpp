// reconnect: the shell's link opened again. tolvane's links keep the mount's
// tracking rate; one that differs from before (the mount was restarted) is said.
#include <ostream>

#include "tolvane/x2/extension_capabilities.h"
#include "tools/common/exit_codes.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

namespace exit_code = ::tolvane::exit_code;

// Also the measure of change in runReconnect: the rate is left out while the mount does not track,
// so two such reports compare equal whatever their rate words.
std::string trackingWords(const MountStatusReport& status) {
    return status.tracking ? std::string("tracks at the ") + status.trackingRateWords
                           : std::string("does not track");
}

}  // namespace

// Tests the link first, so that mount() is not asked without one; a report that fails also gives
// nullopt, not a half-filled status.
std::optional<MountStatusReport> lastMountStatus(MountSession& session) {
    MountStatusReport report;
    if (!session.linked() || session.mount().mountStatus().reportMountStatus(report) != 0)
        return std::nullopt;
    return report;
}

// Returns "" on success, else the problem, with exitCode telling its kind: BadUsage for extra
// words, Failed when linking again did not work. exitCode still holds Failed after a success, so
// callers must go by the returned text.
std::string runReconnect(MountSession& session, const std::vector<std::string>& words,
                         const std::optional<MountStatusReport>& before, Console& console,
                         int& exitCode) {
    exitCode = exit_code::BadUsage;
    if (words.size() > 1) return "reconnect takes no arguments";
    exitCode = exit_code::Failed;
    const std::string problem = session.relink(console.messages);
    if (!problem.empty()) return problem;
    console.messages << "tolvane: linked again on " << session.port();
    const std::optional<MountStatusReport> after = lastMountStatus(session);
    if (before && after && trackingWords(*before) != trackingWords(*after))
        console.messages << "; the mount " << trackingWords(*after) << " (before: it "
                         << trackingWords(*before) << ")";
    console.messages << "\n";
    return "";
}

}  // namespace tolvane::cli
