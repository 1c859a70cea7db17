#pragma once
// The UTC offsets the mount's time zone can hold, in minutes east of UTC.

namespace tolvane {

inline constexpr int UtcOffsetMinMinutes = -720;
inline constexpr int UtcOffsetMaxMinutes = 780;

// A sign, then 1 to 3 digits, within the mount's range: nothing else reaches ":SG".
bool isMountUtcOffset(const char* offset);

}  // namespace tolvane
