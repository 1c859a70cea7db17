#pragma once
// The Qt dialog host as a module that the command loads only when it shows a
// dialog, so that no other subcommand loads Qt. The module and the program that
// loads it come from one build: the table passes C++ types.
#include <iosfwd>
#include <string>

#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/mount_interfaces.h"

namespace tolvane::qtgui {

struct DialogModule {
    // A Qt loader for the dialog files beside the plug-in library at pluginPath,
    // reporting to eventSink; the caller owns it. Null on failure.
    GuiLoaderInterface* (*makeLoader)(const std::string& pluginPath,
                                      X2GUIEventInterface* eventSink);
    // runQtSettingsDialog: the driver's facade must hand out loaders made by makeLoader.
    int (*runSettingsDialog)(MountDriverInterface& driver, std::ostream& messages);
};

// The name of the module's one entry point, a `const DialogModule* ()`.
inline constexpr char DialogModuleEntryPoint[] = "tolvaneQtDialogModule";

}  // namespace tolvane::qtgui
