// The custom tracking rate our own hosts ask for by its ratio to sidereal.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::startCustomTracking(double siderealRatio) {
    return failingWithItsCode([&] { return controller.startCustomTracking(siderealRatio); });
}

}  // namespace tolvane
