/*
 * Turns a verdict on a UTC offset into the user's message, with the verdict's numeric value as the
 * table index.
 */
#include "dialog/utc_offset_text.h"

namespace tolvane::dialog {
namespace {

// Indexed by UtcOffsetVerdict.
constexpr const char* UtcOffsetMessages[] = {
    nullptr,
    "Valid values for UTC offset are -720 to +780",
    "You must prefix your offset with a + or - sign",
    "UTC offset must be a sign and whole minutes, for example +480 or -300",
};

}  // namespace

const char* utcOffsetMessage(UtcOffsetVerdict verdict) {
    // The index is not range-checked, so a new verdict needs its row at the matching position.
    return UtcOffsetMessages[static_cast<int>(verdict)];
}

}  // namespace tolvane::dialog
