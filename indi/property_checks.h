#pragma once
// What the INDI driver accepts from a client before anything reaches the mount,
// and how INDI's tracking modes map onto the plug-in's rates.
#include <string>

#include "tolvane/x2/motion_values.h"

namespace tolvane::indi {

// "" when the custom rate can be sent: RA in arcseconds per second (INDI counts
// the whole rate, sidereal 15.041), Dec exactly 0 (the mount has no Dec rate).
std::string customRateProblem(double raRate, double decRate);

enum class TrackingKind { Sidereal, Preset, Custom };

struct TrackingModeEntry {
    const char* name;  // TELESCOPE_TRACK_MODE element
    const char* label;
    TrackingKind kind;
    double
        raShortfall;  // the plug-in's RA rate for a preset: arcseconds per second short of sidereal
    int rateCode;     // the mount's tracking rate code
};

// In the order the property lists them.
inline constexpr TrackingModeEntry TrackingModes[] = {
    {"TRACK_SIDEREAL", "Sidereal", TrackingKind::Sidereal, 0.0, tracking_rate_code::Sidereal},
    {"TRACK_SOLAR", "Solar", TrackingKind::Preset, SolarShortfall, tracking_rate_code::Solar},
    {"TRACK_LUNAR", "Lunar", TrackingKind::Preset, LunarShortfall, tracking_rate_code::Lunar},
    {"TRACK_KING", "King", TrackingKind::Preset, 0.0, tracking_rate_code::King},
    {"TRACK_CUSTOM", "Custom", TrackingKind::Custom, 0.0, tracking_rate_code::Custom},
};
inline constexpr int TrackingModeCount =
    static_cast<int>(sizeof TrackingModes / sizeof TrackingModes[0]);

// A custom RA rate (arcseconds per second) the mount's ratio cannot tell from sidereal.
bool isSiderealCustomRate(double raRate);

// The mode of the mount's rate code, or -1 for a code the mount does not define.
int trackingModeOfRateCode(int rateCode);


}  // namespace tolvane::indi
