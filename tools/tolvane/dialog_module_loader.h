#pragma once
// Finds and loads the Qt dialog module, only when a dialog is to be shown.
#include <string>

#include "host/qt/dialog_module.h"

namespace tolvane::cli {

// The module installed beside the program (<bin>/../lib/tolvane/), else this build
// tree's. It stays loaded to the end of the process: Qt does not unload cleanly.
// Null, with problem set to one sentence, when it cannot be loaded.
const qtgui::DialogModule* loadDialogModule(std::string& problem);

}  // namespace tolvane::cli
