// Tracking rates in and out.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::applyTrackingRates(bool& trackingOn, bool& ignoreRates, double& raRate,
                                double& decRate) {
    return failingAsCommandFailed(nullptr, [&] {
        return controller.selectTrackingRate(trackingOn, ignoreRates, raRate, decRate);
    });
}

int X2Mount::haltTracking() {
    return failingAsCommandFailed(nullptr, [&] { return controller.stopTracking(); });
}

// Sidereal on selects the sidereal rate, not the King rate of applyTrackingRates.
int X2Mount::resumeSiderealTracking() {
    return failingAsCommandFailed(nullptr, [&] { return controller.startSiderealTracking(); });
}

int X2Mount::reportTrackingRates(bool& trackingOn, double& raRate, double& decRate) {
    return failingAsCommandFailed(nullptr,
                   [&] { return controller.currentTrackingRate(trackingOn, raRate, decRate); });
}

}  // namespace tolvane
