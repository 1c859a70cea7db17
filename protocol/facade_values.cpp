/*
 * Turns a zone in hours into signed whole minutes as text: 5.5 gives "+330", 0 gives "+00".
 */
#include "protocol/facade_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tolvane {

UtcOffsetText utcOffsetText(double zoneHours) {
    UtcOffsetText offset;
    std::memset(offset.text, 0, sizeof offset.text);
    std::snprintf(offset.text, sizeof offset.text, "%+03.0f", zoneHours * 60.0);
    return offset;
}

}  // namespace tolvane
