#pragma once
// Opens a driver's settings dialog on screen, for the command line.
#include <iosfwd>

#include "tolvane/x2/mount_interfaces.h"

namespace tolvane::qtgui {

// Runs the driver's ModalSettingsDialogInterface with a QApplication (the running one,
// or one made for the call) and returns its result. Without a display Qt can start
// on (displayProblem), or when the driver has no settings dialog, says so in one
// line on messages and returns an error.
// The driver's facade must hand out Qt loaders (qtLoaderFactory).
int runQtSettingsDialog(MountDriverInterface& driver, std::ostream& messages);

}  // namespace tolvane::qtgui
