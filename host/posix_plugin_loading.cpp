// Loading the plug-in on POSIX systems: dlopen, and the library folder beside the program.
#include "host/plugin_library.h"

#include <cstdlib>
#include <climits>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::host {
namespace {

// dlerror clears its message as it returns it, so this gives the text once per failure.
std::string lastLoaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown reason";
}

template <class Function>
Function entryPoint(void* library, const char* name) {
    ::dlerror();
    // The dlerror call above discards any older message, so that lastLoaderError after a null
    // result speaks of this lookup.
    return reinterpret_cast<Function>(::dlsym(library, name));
}

bool isFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string runningProgramFolder() {
    char target[PATH_MAX] = {};
    // readlink adds no terminator, so the length bounds the string: /usr/bin/tolvane gives
    // /usr/bin. Where the link cannot be read the result is empty.
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0) return "";
    const std::string program(target, static_cast<std::size_t>(length));
    return program.substr(0, program.find_last_of('/'));
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the plug-in's symbols out of libraries loaded afterwards.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = "cannot load the plug-in " + path + ": " + lastLoaderError();
        return nullptr;
    }
    // From here the handle is owned, so each early return below closes the library.
    std::shared_ptr<void> library(handle, [](void* loaded) { ::dlclose(loaded); });
    const auto name = entryPoint<PlugInNameFunction>(handle, "sbPlugInName2");
    if (name == nullptr) {
        error = "the plug-in " + path + " has no entry point sbPlugInName2: " + lastLoaderError();
        return nullptr;
    }
    const auto factory = entryPoint<PlugInFactoryFunction>(handle, "sbPlugInFactory2");
    if (factory == nullptr) {
        error =
            "the plug-in " + path + " has no entry point sbPlugInFactory2: " + lastLoaderError();
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(path, std::move(library), name, factory));
}

// For a program in /usr/bin the second candidate is /usr/bin/../lib/tolvane/ plus the file name;
// the first regular file found wins.
std::string installedBesideProgram(const std::string& fileName) {
    const std::string programFolder = runningProgramFolder();
    if (programFolder.empty()) return "";
    for (const char* libraryFolder :
         {"/../" TOLVANE_INSTALL_LIBDIR "/tolvane/", "/../lib/tolvane/"}) {
        const std::string candidate = programFolder + libraryFolder + fileName;
        if (isFile(candidate)) return candidate;
    }
    return "";
}

std::string defaultPluginPath() {
    const char* chosen = std::getenv("TOLVANE_PLUGIN");
    // A non-empty override is taken without checking that the file exists, so a wrong one fails in
    // PluginLibrary::open instead of falling through to the places below.
    if (chosen != nullptr && chosen[0] != '\0') return chosen;

    const std::string installed = installedBesideProgram(TOLVANE_PLUGIN_FILE_NAME);
    if (!installed.empty()) return installed;
    if (isFile(TOLVANE_BUILD_PLUGIN_PATH)) return TOLVANE_BUILD_PLUGIN_PATH;
    // Nothing was found, yet the installed location is still returned, so the loading error names
    // a path where the plug-in would be expected.
    return runningProgramFolder() + "/../" TOLVANE_INSTALL_LIBDIR
                                    "/tolvane/" TOLVANE_PLUGIN_FILE_NAME;
}

}  // namespace tolvane::host
