#include "protocol/utc_offset_range.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tolvane {
namespace {

constexpr std::size_t UtcOffsetMaxDigits = 3;

}  // namespace

bool isMountUtcOffset(const char* offset) {
    if (offset == nullptr || (offset[0] != '+' && offset[0] != '-')) return false;
    const std::size_t digits = std::strlen(offset + 1);
    if (digits < 1 || digits > UtcOffsetMaxDigits) return false;
    for (std::size_t i = 1; i <= digits; ++i)
        if (!std::isdigit(static_cast<unsigned char>(offset[i]))) return false;
    const long minutes = std::strtol(offset, nullptr, 10);
    return minutes >= UtcOffsetMinMinutes && minutes <= UtcOffsetMaxMinutes;
}

}  // namespace tolvane
