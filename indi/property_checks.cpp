/*
 * Judges custom tracking rates, answering with a refusal sentence or an empty string, and finds
 * the tracking mode that has a given rate code.
 */
#include "indi/property_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::indi {
namespace {

std::string sentence(const char* format, double value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string customRateProblem(double raRate, double decRate) {
    // Must come first: NaN fails every comparison, so it would pass the range test below.
    if (!std::isfinite(raRate) || !std::isfinite(decRate)) return "tracking rates must be numbers";
    if (decRate != 0.0)
        return sentence("the mount has no Dec tracking rate: TRACK_RATE_DE must be 0, not %g",
                        decRate);
    const double ratio = raRate / SiderealRate;
    // The fastest ratio itself is refused, the slowest accepted.
    if (ratio < SlowestCustomRatio || ratio >= FastestCustomRatio)
        return sentence(
            "an RA rate of %g arcseconds per second is beyond the mount's custom rates "
            "(0.0015 to 150); switch tracking off with TELESCOPE_TRACK_STATE",
            raRate);
    return "";
}

bool isSiderealCustomRate(double raRate) {
    // Within half a step of 1, sidereal is the nearest ratio.
    return std::fabs(raRate / SiderealRate - 1.0) < CustomRatioStep / 2;
}

int trackingModeOfRateCode(int rateCode) {
    for (int mode = 0; mode < TrackingModeCount; ++mode)
        if (TrackingModes[mode].rateCode == rateCode) return mode;
    // No mode has this code; check before using the result as an index.
    return -1;
}

}  // namespace tolvane::indi
