#pragma once
// The custom tracking rate our own hosts ask for by its ratio to sidereal.
#include "plugin/guard.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

class CustomTrackingCapability final : public CustomTrackingInterface {
public:
    CustomTrackingCapability(Guard& guard, MountController& controller);

    int startCustomTracking(double siderealRatio) override;

private:
    Guard& guard_;
    MountController& controller_;
};

}  // namespace tolvane
