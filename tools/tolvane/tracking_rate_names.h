#pragma once
// The preset tracking rates in the host's terms: arcseconds per second short of sidereal.
#include "tolvane/x2/motion_values.h"

namespace tolvane::cli {

class Report;

inline constexpr double SiderealShortfall = 0.0;

struct TrackingRateName {
    const char* text;     // for people: "sidereal or King", "lunar", "solar", "custom", "off"
    const char* jsonKey;  // one enum for scripts: sidereal_or_king, lunar, solar, custom, off
};

// What the driver reported: tracking on or off, and the RA rate.
TrackingRateName trackingRateName(bool tracking, double raShortfall);

// "tracking", "tracking rate" (the enum in JSON), "ra rate" and "dec rate".
void addTrackingRates(Report& report, bool tracking, double raShortfall, double decRate);

}  // namespace tolvane::cli
