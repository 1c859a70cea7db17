#include "protocol/clock_and_site_push.h"

#include "protocol/facade_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

constexpr int DaylightSavingInEffect = 1;

}  // namespace

int pushClock(MountController& controller, SkyFacadeInterface* facade,
              ClockPushStep* failedStep) {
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
        const int utc = controller.setUtcOffset(utcOffsetText(facade->timeZone()).text);
        if (utc != result::Ok) return utc;
        step = ClockPushStep::DateTime;
        return controller.setDateTime(facade->julianDate());
    }();
    if (outcome != result::Ok && failedStep != nullptr) *failedStep = step;
    return outcome;
}

int pushSite(MountController& controller, SkyFacadeInterface* facade) {
    if (facade == nullptr) return result::CommandFailed;
    // The host counts longitude west positive, the mount east positive.
    const float mountLongitude = siteDegrees(-facade->longitude());
    const float latitude = siteDegrees(facade->latitude());
    return controller.setLocation(latitude, mountLongitude);
}

}  // namespace tolvane
