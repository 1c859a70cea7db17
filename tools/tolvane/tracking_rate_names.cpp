#include "tools/tolvane/tracking_rate_names.h"

#include <cmath>

namespace tolvane::cli {
namespace {

struct PresetRate {
    double raShortfall;
    const char* name;
};

// The driver reports sidereal and King alike, as no shortfall.
constexpr PresetRate PresetRates[] = {
    {SiderealShortfall, "sidereal or King"},
    {LunarShortfall, "lunar"},
    {SolarShortfall, "solar"},
};

constexpr double SameRate = 1e-6;

}  // namespace

const char* trackingRateName(double raShortfall) {
    for (const PresetRate& preset : PresetRates) {
        if (std::fabs(raShortfall - preset.raShortfall) < SameRate) return preset.name;
    }
    return "custom";
}

}  // namespace tolvane::cli
