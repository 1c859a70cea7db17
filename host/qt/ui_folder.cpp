/*
 * Derives the ui folder from a library's path by swapping the file name for "ui":
 * "/opt/x/libTolvane.so" gives "/opt/x/ui", and a bare file name gives the relative "ui".
 */
#include "host/qt/ui_folder.h"

#include <dlfcn.h>

namespace tolvane::qtgui {

std::string uiFolderBeside(const std::string& libraryPath) {
    const std::string::size_type slash = libraryPath.find_last_of('/');
    if (slash == std::string::npos) return "ui";
    return libraryPath.substr(0, slash + 1) + "ui";
}

std::string uiFolderOfLibraryAt(const void* addressInLibrary) {
    Dl_info where{};
    // dladdr() reports failure, not success, with 0.
    if (addressInLibrary == nullptr || dladdr(addressInLibrary, &where) == 0 ||
        where.dli_fname == nullptr) {
        return {};
    }
    return uiFolderBeside(where.dli_fname);
}

}  // namespace tolvane::qtgui
