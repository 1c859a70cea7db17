#pragma once
// The host facade's clock or site pushed into the mount when our own hosts ask,
// as the settings dialog's two buttons do (without asking).
#include <functional>

#include "plugin/guard.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/host_services.h"

namespace tolvane {

class ClockAndSitePushCapability final : public ClockAndSitePushInterface {
public:
    // facade may be null; note takes the clock push's lines for the log.
    ClockAndSitePushCapability(Guard& guard, MountController& controller,
                               SkyFacadeInterface* facade,
                               std::function<void(const char*)> note);

    int pushClockNow() override;
    int pushSiteNow() override;

private:
    Guard& guard_;
    MountController& controller_;
    SkyFacadeInterface* facade_;
    std::function<void(const char*)> note_;
};

}  // namespace tolvane
