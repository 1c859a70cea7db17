/*
 * Passes the ratio on as given, under the I/O mutex; without a link the guard answers NotLinked
 * and the controller isn't called.
 */
#include "plugin/custom_tracking_capability.h"

namespace tolvane {

CustomTrackingCapability::CustomTrackingCapability(Guard& guard, MountController& controller)
    : guard_(guard), controller_(controller) {}

int CustomTrackingCapability::startCustomTracking(double siderealRatio) {
    return guard_.run(guard::OnTheLink,
                      [&] { return controller_.startCustomTracking(siderealRatio); });
}

}  // namespace tolvane
