#pragma once
// The instants the mount's clock takes: milliseconds since Julian date 2451545.0
// (2000-01-01 12:00 UTC), in 13 digits.

namespace tolvane {

inline constexpr double MountClockFirstJulianDate = 2451545.0;
inline constexpr double MountClockLastMilliseconds = 9999999999999.0;

}  // namespace tolvane
