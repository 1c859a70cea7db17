// The confirmation dialog: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::askConfirmation(const char*, bool& okPressed) { okPressed = false; return result::DialogFailed; }

}  // namespace tolvane
