/*
 * Copies the host's clock and site into the mount through the controller. The clock goes over in a
 * fixed order, each step running only if the one before it succeeded or, for an unsuitable time
 * zone, was deliberately skipped. The site is a single command with the longitude's sign turned.
 * Nothing is kept between calls, so a push can be repeated as a whole after a failure.
 */
#include "protocol/clock_and_site_push.h"

#include <cmath>
#include <cstdio>

#include "protocol/facade_values.h"
#include "protocol/utc_offset_range.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

// Any other value from the facade is sent as no daylight saving.
constexpr int DaylightSavingInEffect = 1;
constexpr int OffsetNoteSize = 512;

}  // namespace

// The steps run inside a lambda so that every early return leaves step at the one that failed, and
// a single place afterwards reports it. failedStep is left untouched on success.
int pushClock(MountController& controller, SkyFacadeInterface* facade, ClockPushStep* failedStep,
              const std::function<void(const char*)>& noteSkippedOffset) {
    ClockPushStep step = ClockPushStep::HostClock;
    const int outcome = [&] {
        if (facade == nullptr) return result::CommandFailed;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, daylightSaving = 0;
        double second = 0.0;
        const int clock =
            facade->localDateTime(year, month, day, hour, minute, second, daylightSaving);
        if (clock != result::Ok) return clock;
        step = ClockPushStep::DaylightSaving;
        const int dst = controller.setDaylightSaving(daylightSaving == DaylightSavingInEffect);
        if (dst != result::Ok) return dst;
        step = ClockPushStep::UtcOffset;
        const double zoneHours = facade->timeZone();
        const UtcOffsetText offset = utcOffsetText(zoneHours);
        // A zone that is no number at all is refused by setUtcOffset, and fails the push.
        if (noteSkippedOffset && std::isfinite(zoneHours) && !isMountUtcOffset(offset.text)) {
            char line[OffsetNoteSize];
            std::snprintf(line, sizeof line,
                          "time zone %s minutes is outside the mount's range (%+d to %+d "
                          "minutes); its UTC offset is left as it was",
                          offset.text, UtcOffsetMinMinutes, UtcOffsetMaxMinutes);
            // Skipping is no failure: the push goes on to the date and time. Without a sink, the
            // same zone would go to setUtcOffset and the code returned there would decide.
            noteSkippedOffset(line);
        } else {
            const int utc = controller.setUtcOffset(offset.text);
            if (utc != result::Ok) return utc;
        }
        step = ClockPushStep::DateTime;
        // The Julian date is read only now, after the earlier exchanges have taken their time, so
        // the mount does not get a moment that has already passed. Of the local time read at the
        // start, only the daylight-saving flag is used.
        return controller.setDateTime(facade->julianDate());
    }();
    if (outcome != result::Ok && failedStep != nullptr) *failedStep = step;
    return outcome;
}

// A host longitude of 71 (west) is passed on as -71. The controller takes the latitude first.
int pushSite(MountController& controller, SkyFacadeInterface* facade) {
    if (facade == nullptr) return result::CommandFailed;
    // The host counts longitude west positive, the mount east positive.
    const float mountLongitude = siteDegrees(-facade->longitude());
    const float latitude = siteDegrees(facade->latitude());
    return controller.setLocation(latitude, mountLongitude);
}

}  // namespace tolvane
