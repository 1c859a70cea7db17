/*
 * Runs the clock push and the site push as two separate guarded calls, so one can fail without the
 * other: unlinked, the guard answers NotLinked before the push starts, and an exception inside it
 * comes back as CommandFailed.
 */
#include "plugin/clock_and_site_push_capability.h"

#include <utility>

#include "protocol/clock_and_site_push.h"

namespace tolvane {

ClockAndSitePushCapability::ClockAndSitePushCapability(Guard& guard, MountController& controller,
                                                       SkyFacadeInterface* facade,
                                                       std::function<void(const char*)> note)
    : guard_(guard), controller_(controller), facade_(facade), note_(std::move(note)) {}

int ClockAndSitePushCapability::pushClockNow() {
    return guard_.run(guard::OnTheLink,
                      [&] { return pushClock(controller_, facade_, nullptr, note_); });
}

int ClockAndSitePushCapability::pushSiteNow() {
    return guard_.run(guard::OnTheLink, [&] { return pushSite(controller_, facade_); });
}

}  // namespace tolvane
