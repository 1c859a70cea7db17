#pragma once
// The preset tracking rates in the host's terms: arcseconds per second short of sidereal.

namespace tolvane::cli {

inline constexpr double SiderealShortfall = 0.0;
inline constexpr double LunarShortfall = 0.5490149;
inline constexpr double SolarShortfall = 0.0410681;

// "sidereal or King", "lunar", "solar" or "custom" for a reported RA rate.
const char* trackingRateName(double raShortfall);

}  // namespace tolvane::cli
