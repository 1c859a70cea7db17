#pragma once
// The UTC offset the user typed, judged before it goes into ":SG%s#".

#include "protocol/utc_offset_range.h"

namespace tolvane::dialog {

inline constexpr int MinimumUtcOffsetMinutes = UtcOffsetMinMinutes;
inline constexpr int MaximumUtcOffsetMinutes = UtcOffsetMaxMinutes;

enum class UtcOffsetVerdict { Acceptable, OutOfRange, MissingSign, Malformed };

// The checks in order: the number (read as atoi reads it) within range, a
// leading sign, then nothing but a sign and 1 to 3 digits.
UtcOffsetVerdict judgeUtcOffset(const char* text);

// The "Error" message for a refused text; null for an acceptable one.
const char* utcOffsetMessage(UtcOffsetVerdict verdict);

}  // namespace tolvane::dialog
