// Tracking rates: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::applyTrackingRates(bool&, bool&, double&, double&) { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::haltTracking() { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::resumeSiderealTracking() { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::reportTrackingRates(bool&, double&, double&) { return guarded(nullptr, [] { return result::CommandFailed; }); }

}  // namespace tolvane
