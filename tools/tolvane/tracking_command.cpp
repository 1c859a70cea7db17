// track sidereal|lunar|solar|king|off, track custom RA_RATE DEC_RATE.
#include <chrono>
#include <thread>

#include "tools/tolvane/parked_check.h"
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

int applyChoice(TrackingRatesInterface& tracking, const Request& request) {
    if (request.tracking == TrackingChoice::Sidereal) return tracking.resumeSiderealTracking();
    if (request.tracking == TrackingChoice::Off) return tracking.haltTracking();
    bool on = true;
    bool ignoreRates = false;
    double raRate = request.raRate;
    double decRate = request.decRate;
    for (const TrackingPreset& preset : TrackingPresets) {
        if (preset.choice != request.tracking) continue;
        raRate = preset.raShortfall;
        decRate = 0.0;
    }
    return tracking.applyTrackingRates(on, ignoreRates, raRate, decRate);
}

}  // namespace

std::string runTrack(MountSession& session, const Request& request, Report& report, Console&) {
    TrackingRatesInterface& tracking = session.mount().tracking();
    // Stopping is never refused; a rate set on a parked mount would start it moving.
    if (request.tracking != TrackingChoice::Off) {
        const std::string parked = parkedProblem(session);
        if (!parked.empty()) return parked;
    }
    session.watchLine();
    const int applied = applyChoice(tracking, request);
    if (applied != result::Ok) return session.failure(applied, "tracking change");
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + TrackingCacheLife);

    bool on = false;
    double raRate = 0.0;
    double decRate = 0.0;
    session.watchLine();
    const int reported = tracking.reportTrackingRates(on, raRate, decRate);
    if (reported != result::Ok) return session.failure(reported, "tracking query");
    addTrackingRates(report, on, raRate, decRate);
    return "";
}

}  // namespace tolvane::cli
