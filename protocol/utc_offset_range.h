#pragma once
// The one judgement of an offset's text before it goes into ":SG%s#".
#include "tolvane/x2/utc_offset_limits.h"

namespace tolvane {

enum class UtcOffsetVerdict { Acceptable, OutOfRange, MissingSign, Malformed };

// The checks in order: the number (read as atoi reads it) within range, a
// leading sign, then nothing but a sign and 1 to 3 digits.
UtcOffsetVerdict judgeUtcOffset(const char* text);

// A sign, then 1 to 3 digits, within the mount's range: nothing else reaches ":SG".
inline bool isMountUtcOffset(const char* offset) {
    return judgeUtcOffset(offset) == UtcOffsetVerdict::Acceptable;
}

}  // namespace tolvane
