#pragma once
// The UTC offsets the mount's time zone can hold, in minutes east of UTC.

namespace tolvane {

inline constexpr int UtcOffsetMinMinutes = -720;
inline constexpr int UtcOffsetMaxMinutes = 780;

}  // namespace tolvane
