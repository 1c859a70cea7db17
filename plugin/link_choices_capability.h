#pragma once
// How the driver's links begin, as a host that links for each command chooses.
#include "plugin/guard.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

class LinkChoicesCapability final : public LinkChoicesInterface {
public:
    LinkChoicesCapability(Guard& guard, MountController& controller);

    int keepTrackingRateAtLink(bool keep) override;

private:
    Guard& guard_;
    MountController& controller_;
};

}  // namespace tolvane
