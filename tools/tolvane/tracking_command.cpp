// track sidereal|lunar|solar|king|off, track custom RA_RATE DEC_RATE.
#include "host/change_readback.h"
#include "tools/tolvane/subcommands.h"
#include "tools/tolvane/tracking_rate_names.h"

namespace tolvane::cli {
namespace {

struct TrackingPreset {
    TrackingChoice choice;
    double raShortfall;
};

// The driver picks lunar and solar from the rate asked for, and the King rate from
// no shortfall at all; sidereal and off have their own operations.

constexpr TrackingPreset TrackingPresets[] = {
    {TrackingChoice::Lunar, LunarShortfall},
    {TrackingChoice::Solar, SolarShortfall},
    {TrackingChoice::King, SiderealShortfall},
};

host::TrackingRequest trackingRequest(const Request& request) {
    host::TrackingRequest asked;
    asked.on = request.tracking != TrackingChoice::Off;
    if (request.tracking == TrackingChoice::Sidereal || !asked.on) return asked;
    // The Dec rate is 0: the mount tracks in RA only.
    asked.rate = host::TrackingRequest::Rate::Shortfall;
    asked.value = request.raRate;
    for (const TrackingPreset& preset : TrackingPresets)
        if (preset.choice == request.tracking) asked.value = preset.raShortfall;
    return asked;
}

}  // namespace

std::string reportedState(MountSession& session) {
    const std::optional<MountStatusReport> status = lastMountStatus(session);
    if (!status) return "";
    return std::string(" (it reports: ") + status->systemStateWords + ", " +
           status->trackingRateWords + ")";
}

std::string runTrack(MountSession& session, const Request& request, Report& report, Console&) {
    const host::TrackingRequest asked = trackingRequest(request);
    // Stopping is never refused; a rate set on a parked mount would start it moving.
    if (asked.on) {
        const std::string refused = session.startProblem(host::MotionKind::TrackingOn);
        if (!refused.empty()) return refused;
    }
    session.watchLine();
    const int applied = session.host().setTracking(asked);
    if (applied != result::Ok) return session.failure(applied);

    // The mount's own word on what it does now.
    host::MountSnapshot read;
    session.watchLine();
    const int readBack = host::readBackTracking(session.host(), asked, read);
    if (host::change_problem::isChangeProblem(readBack))
        return session.failure(readBack) + reportedState(session);
    if (readBack != result::Ok)
        return "the mount acknowledged, but reading it back failed: " + session.failure(readBack);
    addTrackingRates(report, read.tracking, read.raRate, read.decRate);
    return "";
}

}  // namespace tolvane::cli
