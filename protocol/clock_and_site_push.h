#pragma once
// The host facade's clock and site, pushed into the mount: on link, and when
// one of our own hosts asks for it.
#include <functional>

#include "tolvane/x2/host_services.h"
#include "protocol/mount_controller.h"

namespace tolvane {

// Daylight saving, UTC offset, then date and time; the first failing step's
// code ends the push. Without a facade there is nothing to push from. The
// mount's clock runs in UTC and its offset only serves the local time it shows:
// a zone it cannot hold (UTC+13:45, UTC+14) is left out, with a line to note.
int pushClock(MountController& controller, SkyFacadeInterface* facade,
              const std::function<void(const char*)>& note);

// The facade's latitude and longitude, the longitude negated for the mount.
int pushSite(MountController& controller, SkyFacadeInterface* facade);

}  // namespace tolvane
