#pragma once
// The host facade's clock and site, pushed into the mount: on link, and when
// one of our own hosts asks for it.
#include "tolvane/x2/host_services.h"
#include "protocol/mount_controller.h"

namespace tolvane {

// Daylight saving, UTC offset, then date and time; the first failing step's
// code ends the push. Without a facade there is nothing to push from.
int pushClock(MountController& controller, SkyFacadeInterface* facade);

// The facade's latitude and longitude, the longitude negated for the mount.
int pushSite(MountController& controller, SkyFacadeInterface* facade);

}  // namespace tolvane
