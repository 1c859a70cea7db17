// Dialog events: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

void X2Mount::handleGuiEvent(GuiExchangeInterface*, const char*) {}
int X2Mount::dispatchDialogEvent(GuiExchangeInterface*, const char*) { return linked ? result::CommandFailed : result::NotLinked; }

}  // namespace tolvane
