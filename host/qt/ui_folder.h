#pragma once
// Where the dialog files are: the "ui" folder beside the plug-in library
// (<build>/ui beside <build>/libTolvane.so; lib/tolvane/ui once installed).
#include <string>

namespace tolvane::qtgui {

// "<folder of libraryPath>/ui".
std::string uiFolderBeside(const std::string& libraryPath);

// The ui folder beside the loaded library that holds this address (an entry point
// found with dlsym, say); empty when no loaded library holds it.
std::string uiFolderOfLibraryAt(const void* addressInLibrary);

}  // namespace tolvane::qtgui
