// The one symbol of the Qt dialog module.
#include <memory>

#include "host/qt/dialog_module.h"
#include "host/qt/qt_gui_loader.h"
#include "host/qt/qt_settings_dialog.h"
#include "host/qt/ui_folder.h"

namespace tolvane::qtgui {
namespace {

// Ownership passes to the caller through release; an exception on the way becomes null.
GuiLoaderInterface* makeLoader(const std::string& pluginPath, X2GUIEventInterface* eventSink) {
    try {
        return std::make_unique<QtGuiLoader>(uiFolderBeside(pluginPath), eventSink).release();
    } catch (...) {
        return nullptr;
    }
}

constexpr DialogModule Module{makeLoader, runQtSettingsDialog};

}  // namespace
}  // namespace tolvane::qtgui

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// DialogModuleEntryPoint.
extern "C" __attribute__((visibility("default"))) const tolvane::qtgui::DialogModule*
tolvaneQtDialogModule() {
    return &tolvane::qtgui::Module;
}
