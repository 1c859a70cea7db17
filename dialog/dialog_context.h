#pragma once
// What the dialogs reach of the driver: its controller, the flags they may
// change, and the host's services. The driver hands one to every dialog call.
#include <atomic>

#include "protocol/mount_controller.h"
#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/host_services.h"

namespace tolvane::dialog {

struct DialogContext {
    MountController& controller;
    const std::atomic<bool>& linked;
    // Set while the confirmation runs: the settings dialog's events are dropped.
    bool& confirmationOpen;
    // The clock and site are pushed at every link.
    bool& autoDateTime;
    // The user confirmed the mount's zero position.
    bool& zeroPositionDone;
    // Where the loaded dialogs send their events: the driver.
    X2GUIEventInterface& eventSink;
    int deviceKind;
    int instanceIndex;
    SkyFacadeInterface* facade;        // may be null
    SettingsStoreInterface* settings;  // may be null
};

}  // namespace tolvane::dialog
