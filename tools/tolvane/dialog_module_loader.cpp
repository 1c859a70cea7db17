/*
 * Loads the Qt dialog module from the first path that applies and asks its entry function for the
 * table of dialogs, giving null and a sentence on failure.
 */
#include "tools/tolvane/dialog_module_loader.h"

#include <dlfcn.h>

#include "host/plugin_library.h"

namespace tolvane::cli {

const qtgui::DialogModule* loadDialogModule(std::string& problem) {
    std::string path = host::installedBesideProgram(TOLVANE_DIALOG_MODULE_FILE_NAME);
    if (path.empty()) path = TOLVANE_BUILD_DIALOG_MODULE_PATH;
    // RTLD_NOW makes a missing symbol fail here, where dlerror can explain it, and not in the
    // middle of a dialog.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* reason = ::dlerror();
        problem = "cannot load the Qt dialog host " + path + ": " +
                  (reason != nullptr ? reason : "unknown reason");
        return nullptr;
    }
    using Entry = const qtgui::DialogModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, qtgui::DialogModuleEntryPoint));
    const qtgui::DialogModule* table = entry != nullptr ? entry() : nullptr;
    if (table == nullptr) problem = "the Qt dialog host " + path + " has no dialog table";
    return table;
}

}  // namespace tolvane::cli
