#include <time.h>

#include "host/civil_time.h"

namespace tolvane::host {

bool utcFields(std::time_t when, std::tm& fields) { return ::gmtime_s(&fields, &when) == 0; }

std::time_t instantOfUtcFields(std::tm& fields) { return ::_mkgmtime(&fields); }

bool localFields(std::time_t when, std::tm& fields, long& utcOffsetSeconds) {
    if (::localtime_s(&fields, &when) != 0) return false;
    // The local fields read as UTC are the offset ahead of the instant.
    std::tm asUtc = fields;
    const std::time_t shifted = ::_mkgmtime(&asUtc);
    if (shifted == static_cast<std::time_t>(-1)) return false;
    utcOffsetSeconds = static_cast<long>(shifted - when);
    return true;
}

}  // namespace tolvane::host
