#pragma once
// What a driver hands its dialogs, for tests that call the dialog layer directly.
#include "dialog/dialog_context.h"
#include "plugin/x2_mount.h"

namespace tolvane::testing {

// facade and settings: the services the driver was given (it owns them).
inline dialog::DialogContext driverDialogContext(X2Mount& mount, SkyFacadeInterface* facade,
                                                 SettingsStoreInterface* settings) {
    return {mount.controller,   mount.guard.linkFlag(), mount.confirmationOpen,
            mount.autoDateTime, mount.zeroPositionDone, mount,
            mount.deviceKind(), mount.instanceIndex,    facade,
            settings};
}

}  // namespace tolvane::testing
