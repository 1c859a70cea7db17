#pragma once
// The UTC offsets the mount's time zone can hold, in minutes east of UTC, and
// the one judgement of an offset's text before it goes into ":SG%s#".

namespace tolvane {

inline constexpr int UtcOffsetMinMinutes = -720;
inline constexpr int UtcOffsetMaxMinutes = 780;

enum class UtcOffsetVerdict { Acceptable, OutOfRange, MissingSign, Malformed };

// The checks in order: the number (read as atoi reads it) within range, a
// leading sign, then nothing but a sign and 1 to 3 digits.
UtcOffsetVerdict judgeUtcOffset(const char* text);

// A sign, then 1 to 3 digits, within the mount's range: nothing else reaches ":SG".
inline bool isMountUtcOffset(const char* offset) {
    return judgeUtcOffset(offset) == UtcOffsetVerdict::Acceptable;
}

}  // namespace tolvane
