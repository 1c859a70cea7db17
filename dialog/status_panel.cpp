// The status panel: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::refreshStatusPanel(GuiExchangeInterface*) { return result::CommandFailed; }

}  // namespace tolvane
