#include "protocol/clock_and_site_push.h"

#include <cmath>
#include <cstdio>

#include "protocol/facade_values.h"
#include "protocol/utc_offset_range.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

constexpr int DaylightSavingInEffect = 1;
constexpr int OffsetNoteSize = 512;

}  // namespace

int pushClock(MountController& controller, SkyFacadeInterface* facade,
              const std::function<void(const char*)>& note) {
    if (facade == nullptr) return result::CommandFailed;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, daylightSaving = 0;
    double second = 0.0;
    const int clock = facade->localDateTime(year, month, day, hour, minute, second, daylightSaving);
    if (clock != result::Ok) return clock;
    int outcome = controller.setDaylightSaving(daylightSaving == DaylightSavingInEffect);
    if (outcome != result::Ok) return outcome;
    const double zoneHours = facade->timeZone();
    const UtcOffsetText offset = utcOffsetText(zoneHours);
    // A zone that is no number at all is refused by setUtcOffset, and fails the push.
    if (std::isfinite(zoneHours) && !isMountUtcOffset(offset.text)) {
        char line[OffsetNoteSize];
        std::snprintf(line, sizeof line,
                      "time zone %s minutes is outside the mount's range (%+d to %+d minutes); "
                      "its UTC offset is left as it was",
                      offset.text, UtcOffsetMinMinutes, UtcOffsetMaxMinutes);
        note(line);
    } else {
        outcome = controller.setUtcOffset(offset.text);
        if (outcome != result::Ok) return outcome;
    }
    return controller.setDateTime(facade->julianDate());
}

int pushSite(MountController& controller, SkyFacadeInterface* facade) {
    if (facade == nullptr) return result::CommandFailed;
    // The host counts longitude west positive, the mount east positive.
    const float mountLongitude = siteDegrees(-facade->longitude());
    const float latitude = siteDegrees(facade->latitude());
    return controller.setLocation(latitude, mountLongitude);
}

}  // namespace tolvane
