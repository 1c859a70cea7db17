#pragma once
// The mount's last status as the plug-in holds it, with the status panel's
// words for its codes; nothing is sent to the mount.
#include "plugin/guard.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

class MountStatusCapability final : public MountStatusInterface {
public:
    MountStatusCapability(Guard& guard, MountController& controller);

    int reportTrackingRateCode(int& code) override;
    int reportMountSite(double& latitude, double& eastLongitude) override;
    int reportMountStatus(MountStatusReport& status) override;

private:
    Guard& guard_;
    MountController& controller_;
};

}  // namespace tolvane
