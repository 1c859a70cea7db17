// Parking and unparking: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

bool X2Mount::queryParked() { return guardedAnswer([] { return false; }); }
int X2Mount::beginPark() { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::queryParkDone(bool&) { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::finishPark() { return result::CommandFailed; }
int X2Mount::beginUnpark() { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::queryUnparkDone(bool&) { return guarded(nullptr, [] { return result::CommandFailed; }); }
int X2Mount::finishUnpark() { return result::CommandFailed; }

}  // namespace tolvane
