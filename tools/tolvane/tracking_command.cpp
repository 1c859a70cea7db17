// track sidereal|lunar|solar|king|off, track custom RA_RATE DEC_RATE.
#include <chrono>
#include <thread>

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
// The driver reads the mount's tracking state at most once a second and until then
// reports what it last read; the report waits for the mount's own word.
constexpr std::chrono::milliseconds TrackingCacheLife{1050};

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
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + TrackingCacheLife);

    bool on = false;
    double raRate = 0.0;
    double decRate = 0.0;
    session.watchLine();
    const int reported = session.mount().tracking().reportTrackingRates(on, raRate, decRate);
    if (reported != result::Ok) return session.failure(reported);
    addTrackingRates(report, on, raRate, decRate);
    return "";
}

}  // namespace tolvane::cli
