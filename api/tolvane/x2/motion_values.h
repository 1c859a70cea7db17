#pragma once
// Values the host's motion calls take: the directions of an open-loop move and
// the tracking rates of TrackingRatesInterface.

namespace tolvane {

// The direction argument of startOpenLoopMove.
namespace move_direction {
inline constexpr int North = 0;
inline constexpr int South = 1;
inline constexpr int East = 2;
inline constexpr int West = 3;
}  // namespace move_direction

// The sidereal rate, arcseconds per second, that TrackingRatesInterface counts
// its RA rate short of.
inline constexpr double SiderealRate = 15.0410681;
// The preset rates as TrackingRatesInterface counts them: short of sidereal by.
inline constexpr double LunarRateShortfall = 0.5490149;
inline constexpr double SolarRateShortfall = 0.0410681;
// A custom rate goes to the mount as its ratio to sidereal, d.dddd: below the
// slowest the driver stops tracking instead; from the fastest on it no longer
// prints in that field.
inline constexpr double SlowestCustomRatio = 0.0001;
inline constexpr double FastestCustomRatio = 9.99995;

}  // namespace tolvane
