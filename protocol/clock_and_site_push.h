#pragma once
// The host facade's clock and site, pushed into the mount: on link, and when
// one of our own hosts asks for it.
#include "tolvane/x2/host_services.h"
#include "protocol/mount_controller.h"

namespace tolvane {

// The clock push's steps, in the order they run.
enum class ClockPushStep { HostClock, DaylightSaving, UtcOffset, DateTime };

// Reading the host's clock, then daylight saving, UTC offset, date and time to
// the mount; the first failing step's code ends the push, and failedStep (when
// given) names that step. Without a facade there is no host clock to read.
int pushClock(MountController& controller, SkyFacadeInterface* facade,
              ClockPushStep* failedStep = nullptr);

// The facade's latitude and longitude, the longitude negated for the mount.
int pushSite(MountController& controller, SkyFacadeInterface* facade);

}  // namespace tolvane
