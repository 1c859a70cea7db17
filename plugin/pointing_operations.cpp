// Position, slewing and syncing: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::reportRaDec(double&, double&) { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::abortMotion() { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::syncPosition(double&, double&) { return guarded(nullptr, [] { return result::CommandFailed; }); }
bool X2Mount::querySynced() { return guardedAnswer([] { return false; }); }
int X2Mount::startSlewTo(double&, double&) { return guarded("startSlewTo ERROR", [] { return result::CommandFailed; }); }
int X2Mount::querySlewDone(bool&) { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::finishSlew() { return guarded(nullptr, [] { return result::CommandFailed; }); }
bool X2Mount::knowsPierSide() { return false; }
int X2Mount::queryBeyondPole(bool&) { return result::CommandFailed; }
double X2Mount::reportFlipHourAngle() { return 0.0; }
int X2Mount::reportHourAngleLimits(double&, double&) { return guarded(nullptr, [] { return result::CommandFailed; }); }

}  // namespace tolvane
