#pragma once
// What the settings dialog says of a UTC offset it will not send; the
// judgement itself is the mount's rule in protocol/utc_offset_range.h.
#include "protocol/utc_offset_range.h"

namespace tolvane::dialog {

// The "Error" message for a refused text; null for an acceptable one.
const char* utcOffsetMessage(UtcOffsetVerdict verdict);

}  // namespace tolvane::dialog
