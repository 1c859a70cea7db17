#pragma once
// What the settings dialog's buttons and timer do to the mount. Each action
// runs inside the dialog's modal run, under the I/O mutex held around it.
#include "dialog/dialog_context.h"
#include "tolvane/x2/gui_services.h"

namespace tolvane::dialog {

struct DialogActionContext {
    DialogContext& driver;
    GuiExchangeInterface& exchange;  // of the dialog that raised the event
    // The message shown when the action fails (printf, "%d" the code);
    // an action of several steps sets the one of the failed step.
    const char* errorFormat;
};

// 0, or the code of the failed step.
using DialogAction = int (*)(DialogActionContext&);

int pushSiteLocation(DialogActionContext& context);
int pushDateAndTime(DialogActionContext& context);
int storeParkPosition(DialogActionContext& context);
int goToZeroPosition(DialogActionContext& context);
int searchMechanicalZero(DialogActionContext& context);
int goToFlatsPosition(DialogActionContext& context);
int storeAltitudeLimit(DialogActionContext& context);
int storeMeridianTreatment(DialogActionContext& context);
int refreshStatus(DialogActionContext& context);

}  // namespace tolvane::dialog
