#pragma once
// Values the host's motion calls take: the directions and speeds of an
// open-loop move, the tracking rates of TrackingRatesInterface, the sky of a target.

namespace tolvane {

// The direction argument of startOpenLoopMove.
namespace move_direction {
inline constexpr int North = 0;
inline constexpr int South = 1;
inline constexpr int East = 2;
inline constexpr int West = 3;
}  // namespace move_direction

// The speeds of an open-loop move, rate indexes 0 to JogRateCount - 1.
inline constexpr int JogRateCount = 7;

// The sidereal rate, arcseconds per second, that TrackingRatesInterface counts
// its RA rate short of.
inline constexpr double SiderealRate = 15.0410681;
// What TrackingRatesInterface reports for the lunar and solar rates: arcseconds
// per second short of sidereal.
inline constexpr double LunarShortfall = 0.5490149;
inline constexpr double SolarShortfall = 0.0410681;

// The mount's tracking rate codes, as MountStatusInterface reports them.
namespace tracking_rate_code {
inline constexpr int Sidereal = 0;
inline constexpr int Lunar = 1;
inline constexpr int Solar = 2;
inline constexpr int King = 3;
inline constexpr int Custom = 4;
}  // namespace tracking_rate_code

// The sky a target may lie in; the plug-in refuses any other without asking the mount.
inline constexpr bool raInSky(double hours) { return hours >= 0.0 && hours < 24.0; }
inline constexpr bool decInSky(double degrees) { return degrees >= -90.0 && degrees <= 90.0; }
// A custom rate goes to the mount as its ratio to sidereal, d.dddd: below the
// slowest the driver stops tracking instead; from the fastest on it no longer
// prints in that field.
inline constexpr double SlowestCustomRatio = 0.0001;
inline constexpr double FastestCustomRatio = 9.99995;
// The field's last digit: a ratio that prints as 1.0000 is the sidereal rate.
inline constexpr double CustomRatioStep = 0.0001;

}  // namespace tolvane
