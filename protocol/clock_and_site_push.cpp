/*
 * Sends the host's clock and site to the mount through a MountController. pushClock runs its
 * stages inside one lambda that moves step forward before each stage and returns at the first
 * result that ends the push, so the code after it can tell the caller which stage that was. A
 * second lambda, passes, decides if a refused zone setting is noted and stepped over instead.
 * pushSite needs no stages: it reads both coordinates and sends them in one call.
 */
#include "protocol/clock_and_site_push.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "protocol/facade_values.h"
#include "protocol/utc_offset_range.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

constexpr int DaylightSavingInEffect = 1;
constexpr int OffsetNoteSize = 512;

}  // namespace

int pushClock(MountController& controller, SkyFacadeInterface* facade, ClockPushStep* failedStep,
              const std::function<void(const char*)>& noteLeftAsItWas, ZoneRefusal zoneRefusal) {
    ClockPushStep step = ClockPushStep::HostClock;
    // The mount's "no" (not a lost reply) to a zone setting, noted where it may pass.
    const auto passes = [&](int outcome, const char* setting) {
        // Only result::Refused can pass; a lost reply or a dead line ends the push even at link.
        // Without a callback the refusal fails too, as nobody would be told of it.
        if (outcome != result::Refused || zoneRefusal != ZoneRefusal::NotedAtLink ||
            !noteLeftAsItWas)
            return false;
        char line[OffsetNoteSize];
        std::snprintf(line, sizeof line,
                      "the mount refused %s at link; it keeps its own, and the link goes on",
                      setting);
        noteLeftAsItWas(line);
        return true;
    };
    const int outcome = [&] {
        if (facade == nullptr) return result::CommandFailed;
        // Only daylightSaving is used further on; the date and time sent come from julianDate.
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, daylightSaving = 0;
        double second = 0.0;
        const int clock =
            facade->localDateTime(year, month, day, hour, minute, second, daylightSaving);
        if (clock != result::Ok) return clock;
        step = ClockPushStep::DaylightSaving;
        const bool inEffect = daylightSaving == DaylightSavingInEffect;
        const int dst = controller.setDaylightSaving(inEffect);
        if (dst != result::Ok &&
            !passes(dst, inEffect ? "daylight saving on" : "daylight saving off"))
            return dst;
        step = ClockPushStep::UtcOffset;
        const double zoneHours = facade->timeZone();
        // A zone that is no number at all fails the push.
        if (!std::isfinite(zoneHours)) return result::Refused;
        const UtcOffsetText offset = utcOffsetText(zoneHours);
        // Without a callback an out-of-range zone still goes to setUtcOffset, and the answer to
        // that decides the push.
        if (noteLeftAsItWas && !isMountUtcOffset(offset.text)) {
            char line[OffsetNoteSize];
            std::snprintf(line, sizeof line,
                          "time zone %s minutes is outside the mount's range (%+d to %+d "
                          "minutes); its UTC offset is left as it was",
                          offset.text, UtcOffsetMinMinutes, UtcOffsetMaxMinutes);
            noteLeftAsItWas(line);
        } else {
            const int utc = controller.setUtcOffset(offset.text);
            const std::string setting = std::string("the UTC offset ") + offset.text;
            if (utc != result::Ok && !passes(utc, setting.c_str())) return utc;
        }
        step = ClockPushStep::DateTime;
        // Asked for only now, so the exchanges above do not age it.
        return controller.setDateTime(facade->julianDate());
    }();
    // On success the caller's variable stays untouched.
    if (outcome != result::Ok && failedStep != nullptr) *failedStep = step;
    return outcome;
}

int pushSite(MountController& controller, SkyFacadeInterface* facade) {
    if (facade == nullptr) return result::CommandFailed;
    // The host counts longitude west positive, the mount east positive.
    const double mountLongitude = -facade->longitude();
    const double latitude = facade->latitude();
    // A facade longitude of +71.5, which is west, goes out as -71.5.
    return controller.setLocation(latitude, mountLongitude);
}

}  // namespace tolvane
