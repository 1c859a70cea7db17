#pragma once
// Broken-down civil time, UTC and the computer's own zone, as each system gives it.
#include <ctime>

namespace tolvane::host {

// False when the system cannot break the instant down.
bool utcFields(std::time_t when, std::tm& fields);
// The instant of UTC fields (timegm).
std::time_t instantOfUtcFields(std::tm& fields);
// The local fields and the zone's offset east of UTC at that instant, summer time included.
bool localFields(std::time_t when, std::tm& fields, long& utcOffsetSeconds);

}  // namespace tolvane::host
