/*
 * Binds uiFolder into the returned closure, so one factory can build many loaders, each given its
 * own copy of the path.
 */
#include "host/qt/qt_loader_factory.h"

#include <utility>

#include "host/qt/qt_gui_loader.h"

namespace tolvane::qtgui {

QtLoaderFactory qtLoaderFactory(std::string uiFolder) {
    return [uiFolder = std::move(uiFolder)](X2GUIEventInterface* eventSink) {
        return std::unique_ptr<GuiLoaderInterface>(
            std::make_unique<QtGuiLoader>(uiFolder, eventSink));
    };
}

}  // namespace tolvane::qtgui
