#pragma once
// Guide moves and moves of each axis on its own, refused rather than aborting
// a slew or leaving the park.
#include "plugin/guard.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

class GuideMoveCapability final : public GuideMoveInterface {
public:
    GuideMoveCapability(Guard& guard, MountController& controller);

    int startGuideMove(int direction) override;
    int endGuideMove() override;
    int startAxisMove(int direction, int rateIndex) override;
    int endAxisMove(int axis) override;
    int stopAllMotion() override;
    int reportGuideRate(double& siderealMultiple) override;

private:
    Guard& guard_;
    MountController& controller_;
};

}  // namespace tolvane
