// Manual moves and guiding: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::startOpenLoopMove(std::int32_t&, int&) { return guarded("startOpenLoopMove ERROR", [] { return result::CommandFailed; }); }
int X2Mount::endOpenLoopMove() { return guarded("endOpenLoopMove ERROR", [] { return result::CommandFailed; }); }
bool X2Mount::openLoopMoveOption() { return false; }
int X2Mount::openLoopRateCount() { return 0; }
int X2Mount::rateNameFromIndexOpenLoopMove(int&, char*, int&) { return result::CommandFailed; }
int X2Mount::openLoopRateSelected() { return openLoopRateIndex; }
int X2Mount::pulseGuideOpenLoop(std::int32_t&, void**) { return result::CommandFailed; }

}  // namespace tolvane
