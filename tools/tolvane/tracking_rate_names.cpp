/*
 * Names the RA rate the driver reports by comparing it with the presets, and writes the tracking
 * state, that name and both rates into a report. While tracking is on, a rate that matches no
 * preset is called custom, and so is one that is not a number.
 */
#include "tools/tolvane/tracking_rate_names.h"

#include <cmath>

#include "tools/tolvane/report.h"

namespace tolvane::cli {
namespace {

struct PresetRate {
    double raShortfall;
    TrackingRateName name;
};

// The driver reports sidereal and King alike, as no shortfall.
constexpr PresetRate PresetRates[] = {
    {SiderealShortfall, {"sidereal or King", "sidereal_or_king"}},
    {LunarShortfall, {"lunar", "lunar"}},
    {SolarShortfall, {"solar", "solar"}},
};

constexpr TrackingRateName CustomRate{"custom", "custom"};
constexpr TrackingRateName NotTracking{"off", "off"};

// A margin, as a reported double need not equal its preset exactly: 0.0000004 still counts as no
// shortfall.
constexpr double SameRate = 1e-6;

}  // namespace

TrackingRateName trackingRateName(bool tracking, double raShortfall) {
    // Tested first, since a shortfall of 0 with tracking off would otherwise be named sidereal or
    // King.
    if (!tracking) return NotTracking;
    for (const PresetRate& preset : PresetRates) {
        if (std::fabs(raShortfall - preset.raShortfall) < SameRate) return preset.name;
    }
    return CustomRate;
}

void addTrackingRates(Report& report, bool tracking, double raShortfall, double decRate) {
    const TrackingRateName rate = trackingRateName(tracking, raShortfall);
    report.add("tracking", tracking);
    report.add("tracking rate", rate.text, rate.jsonKey);
    // The mount does not tell a custom ratio another link set.
    if (std::isfinite(raShortfall)) report.add("ra rate", raShortfall, 7);
    else report.add("ra rate", "not reported by the mount", nullptr);
    report.add("dec rate", decRate, 7);
}

}  // namespace tolvane::cli
