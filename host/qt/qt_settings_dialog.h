#pragma once
// Opens a driver's settings dialog on screen, for the command line.
#include <functional>
#include <iosfwd>

#include "tolvane/x2/mount_interfaces.h"

namespace tolvane::qtgui {

inline constexpr char NoDisplayMessage[] =
    "the settings dialog needs a display; set DISPLAY or run under a desktop session";

// Reads one environment variable; null when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// True when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names a platform.
bool displayAvailable(const EnvironmentLookup& variable);

// Runs the driver's ModalSettingsDialogInterface with a QApplication (the running one,
// or one made for the call) and returns its result. Without a display, or when the
// driver has no settings dialog, says so in one line on messages and returns an error.
// The driver's facade must hand out Qt loaders (qtLoaderFactory).
int runQtSettingsDialog(MountDriverInterface& driver, std::ostream& messages);

}  // namespace tolvane::qtgui
