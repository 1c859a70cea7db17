// reconnect [--keep-link-rate]: the shell's link opened again. The driver selects
// the King rate at every link; the rate the mount tracked at before comes back
// unless asked to keep the link's.
#include <ostream>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"
#include "tools/exit_codes.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

namespace exit_code = ::tolvane::exit_code;

// The rate before, tracking again; "" or one sentence.
std::string restoreRate(MountSession& session, const MountStatusReport& before) {
    host::TrackingRequest asked;
    // No shortfall at all is the King rate to the driver: sidereal has its own call.
    if (before.trackingRateCode != tracking_rate_code::Sidereal) {
        asked.rate = host::TrackingRequest::Rate::Shortfall;
        asked.value = before.raRate;
    }
    session.watchLine();
    const int applied = session.host().setTracking(asked);
    return applied == result::Ok ? "" : session.failure(applied);
}

}  // namespace

std::optional<MountStatusReport> lastMountStatus(MountSession& session) {
    MountStatusReport report;
    if (!session.linked() || session.mount().mountStatus().reportMountStatus(report) != 0)
        return std::nullopt;
    return report;
}

std::string runReconnect(MountSession& session, const std::vector<std::string>& words,
                         const std::optional<MountStatusReport>& before, Console& console,
                         int& exitCode) {
    exitCode = exit_code::BadUsage;
    const bool keepLinkRate = words.size() == 2 && words[1] == KeepLinkRateOption;
    if (words.size() > 2 || (words.size() == 2 && !keepLinkRate))
        return "reconnect takes only " + std::string(KeepLinkRateOption);
    exitCode = exit_code::Failed;
    const std::string problem = session.relink(console.messages);
    if (!problem.empty()) return problem;
    console.messages << "tolvane: linked again on " << session.port();
    const bool rateChanged =
        before && before->tracking && before->trackingRateCode != tracking_rate_code::King;
    if (!rateChanged) {
        console.messages << "\n";
        return "";
    }
    const std::string rate = before->trackingRateWords;
    if (keepLinkRate) {
        console.messages << "; the link selected the King rate (before: the " << rate << ")\n";
        return "";
    }
    const std::string restored = restoreRate(session, *before);
    if (!restored.empty()) {
        console.messages << "\n";
        return "the link selected the King rate, and the " + rate + " could not be restored: " +
               restored;
    }
    console.messages << "; tracking at the " << rate
                     << " again (the link selects the King rate; reconnect " << KeepLinkRateOption
                     << " keeps it)\n";
    return "";
}

}  // namespace tolvane::cli
