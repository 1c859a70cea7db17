#pragma once
// Hands out Qt loaders for the stand-in facade's dialog service.
#include <functional>
#include <memory>
#include <string>

#include "tolvane/x2/gui_services.h"

namespace tolvane::qtgui {

using QtLoaderFactory = std::function<std::unique_ptr<GuiLoaderInterface>(X2GUIEventInterface*)>;

// Each loader reads its dialog files from uiFolder and reports to the sink it is made for.
QtLoaderFactory qtLoaderFactory(std::string uiFolder);

}  // namespace tolvane::qtgui
