/*
 * Turns a zone in hours into signed whole-minute text and narrows angles to float.
 */
#include "protocol/facade_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tolvane {

UtcOffsetText utcOffsetText(double zoneHours) {
    UtcOffsetText offset;
    std::memset(offset.text, 0, sizeof offset.text);
    std::snprintf(offset.text, sizeof offset.text, "%+03.0f", zoneHours * 60.0);
    return offset;
}

float siteDegrees(double degrees) {
    constexpr double largest = std::numeric_limits<float>::max();
    // The range is tested first because casting an out-of-range double is undefined; NaN fails
    // both tests and stays NaN.
    if (degrees > largest) return std::numeric_limits<float>::infinity();
    if (degrees < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(degrees);
}

}  // namespace tolvane
