#pragma once
// The settings dialog's mount features without the dialog: the zero position,
// the flats position, the park position, the limits, and the slew verdict.
#include "plugin/guard.h"
#include "protocol/mount_controller.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

class MountFeaturesCapability final : public MountFeaturesInterface {
public:
    // zeroPositionDone: the driver's confirmation of the zero position on this link.
    MountFeaturesCapability(Guard& guard, MountController& controller, bool& zeroPositionDone);

    int searchMechanicalZero() override;
    int gotoZeroPosition() override;
    int gotoFlatsPosition() override;
    int confirmZeroPosition() override;
    int storeParkPosition(double azimuthHours, double altitudeDegrees) override;
    int reportParkPosition(double& azimuthHours, double& altitudeDegrees) override;
    int storeAltitudeLimit(int degrees) override;
    int reportAltitudeLimit(int& degrees) override;
    int storeMeridianTreatment(int treatment, int degreesPastMeridian) override;
    int reportMeridianTreatment(int& treatment, int& degreesPastMeridian) override;
    int reportSlewReadiness(SlewReadiness& readiness, TextOutInterface& verdict) override;

private:
    Guard& guard_;
    MountController& controller_;
    bool& zeroPositionDone_;
};

}  // namespace tolvane
