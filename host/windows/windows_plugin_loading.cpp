// Loading the plug-in on Windows: LoadLibrary, and the DLL beside the program.
#include <windows.h>

#include <cstdlib>

#include "host/plugin_library.h"
#include "host/windows/windows_text.h"

namespace tolvane::host {
namespace {

// A path whose attributes cannot be read counts as no file, and so does a folder.
bool isFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideFrom(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string runningProgramFolder() {
    std::wstring program(MAX_PATH, L'\0');
    // GetModuleFileNameW cuts a path that does not fit and then returns the full buffer size, so
    // only a length below the size proves the path whole. The buffer doubles until it does: 260,
    // 520, 1040 characters.
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return "";
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    const std::string path = utf8From(program);
    return path.substr(0, path.find_last_of("\\/"));
}

template <class Function>
Function entryPoint(HMODULE library, const char* name) {
    // GetProcAddress's one type for every export; the plug-in's signature is known.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error) {
    // Its own folder first for what it needs, as the planetarium host loads it.
    const HMODULE handle =
        ::LoadLibraryExW(wideFrom(path).c_str(), nullptr,
                         LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (handle == nullptr) {
        error = "cannot load the plug-in " + path + ": " + windowsReason(::GetLastError());
        return nullptr;
    }
    // From here the shared pointer owns the module, so both early returns below unload it. The two
    // entry points are addresses inside the module and hold only while it stays loaded, which is
    // why the library is handed over together with them.
    std::shared_ptr<void> library(handle,
                                  [](void* loaded) { ::FreeLibrary(static_cast<HMODULE>(loaded)); });
    const auto name = entryPoint<PlugInNameFunction>(handle, "sbPlugInName2");
    if (name == nullptr) {
        error = "the plug-in " + path + " has no entry point sbPlugInName2";
        return nullptr;
    }
    const auto factory = entryPoint<PlugInFactoryFunction>(handle, "sbPlugInFactory2");
    if (factory == nullptr) {
        error = "the plug-in " + path + " has no entry point sbPlugInFactory2";
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(path, std::move(library), name, factory));
}

// The installer puts the server's own copy of the plug-in beside it.
std::string installedBesideProgram(const std::string& fileName) {
    const std::string programFolder = runningProgramFolder();
    if (programFolder.empty()) return "";
    const std::string candidate = programFolder + "\\" + fileName;
    return isFile(candidate) ? candidate : "";
}

// The first match wins: a non-empty TOLVANE_PLUGIN, taken without checking that the file exists,
// then the copy beside the program, then the build's own plug-in. When none is found the result is
// still the path beside the program, so a caller gets a path that may name no file.
std::string defaultPluginPath() {
    const wchar_t* chosen = ::_wgetenv(L"TOLVANE_PLUGIN");
    if (chosen != nullptr && chosen[0] != L'\0') return utf8From(chosen);

    const std::string installed = installedBesideProgram(TOLVANE_PLUGIN_FILE_NAME);
    if (!installed.empty()) return installed;
    if (isFile(TOLVANE_BUILD_PLUGIN_PATH)) return TOLVANE_BUILD_PLUGIN_PATH;
    return runningProgramFolder() + "\\" TOLVANE_PLUGIN_FILE_NAME;
}

}  // namespace tolvane::host
