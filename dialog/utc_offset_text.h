#pragma once
// The UTC offset the user typed, judged before it goes into ":SG%s#".

namespace tolvane::dialog {

inline constexpr int MinimumUtcOffsetMinutes = -720;
inline constexpr int MaximumUtcOffsetMinutes = 780;

enum class UtcOffsetVerdict { Acceptable, OutOfRange, MissingSign, Malformed };

// The checks in order: the number (read as atoi reads it) within range, a
// leading sign, then nothing but a sign and 1 to 3 digits.
UtcOffsetVerdict judgeUtcOffset(const char* text);

// The "Error" message for a refused text; null for an acceptable one.
const char* utcOffsetMessage(UtcOffsetVerdict verdict);

}  // namespace tolvane::dialog
