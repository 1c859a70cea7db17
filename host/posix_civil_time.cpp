/*
 * Converts between instants and calendar fields through the reentrant POSIX calls; localFields
 * also gives the offset in seconds east of UTC, 3600 for UTC+1.
 */
#include <time.h>

#include "host/civil_time.h"

namespace tolvane::host {

bool utcFields(std::time_t when, std::tm& fields) { return ::gmtime_r(&when, &fields) != nullptr; }

std::time_t instantOfUtcFields(std::tm& fields) { return ::timegm(&fields); }

bool localFields(std::time_t when, std::tm& fields, long& utcOffsetSeconds) {
    if (::localtime_r(&when, &fields) == nullptr) return false;
    utcOffsetSeconds = fields.tm_gmtoff;
    return true;
}

}  // namespace tolvane::host
