#pragma once
// The host facade's clock and site, pushed into the mount: on link, and when
// one of our own hosts asks for it.
#include <functional>

#include "tolvane/x2/host_services.h"
#include "protocol/mount_controller.h"

namespace tolvane {

// The clock push's steps, in the order they run.
enum class ClockPushStep { HostClock, DaylightSaving, UtcOffset, DateTime };

// What a mount's "no" to daylight saving or the UTC offset does to the push.
// At link only the clock itself is examined: the refusal is noted and the push
// goes on. Asked for by a person, it fails the push.
enum class ZoneRefusal { FailsThePush, NotedAtLink };

// Reading the host's clock, then daylight saving, UTC offset, date and time to
// the mount; the first failing step's code ends the push, and failedStep (when
// given) names that step. Without a facade there is no host clock to read.
// The mount's clock runs in UTC and its offset only serves the local time it
// shows: given noteLeftAsItWas, a zone it cannot hold (UTC+13:45, UTC+14) is
// left out with a line to it, instead of failing the push; with NotedAtLink
// (which needs the lines too) so is a refused daylight saving or UTC offset.
int pushClock(MountController& controller, SkyFacadeInterface* facade,
              ClockPushStep* failedStep = nullptr,
              const std::function<void(const char*)>& noteLeftAsItWas = {},
              ZoneRefusal zoneRefusal = ZoneRefusal::FailsThePush);

// The facade's latitude and longitude, the longitude negated for the mount.
int pushSite(MountController& controller, SkyFacadeInterface* facade);

}  // namespace tolvane
