#pragma once
// When a goto got there.

namespace tolvane::host {

// Further than a mount's pointing can be off after a slew: a goto that stops
// further from its target than this did not get there.
inline constexpr double ArrivalToleranceDegrees = 1.0;

}  // namespace tolvane::host
