/*
 * Opens a shared library on construction, looks up its exports by name and closes it on
 * destruction, so a function pointer taken from it must not outlive the object.
 */
#pragma once
// A loaded plug-in library, opened the way the platform's hosts open it.
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tolvane::testing {

class SharedLibrary {
public:
    explicit SharedLibrary(const char* path) {
#if defined(_WIN32)
        handle_ = LoadLibraryA(path);
        if (handle_ == nullptr)
            error_ = "LoadLibrary failed, error " + std::to_string(GetLastError());
#else
        // RTLD_NOW resolves undefined symbols here, so a missing one fails the load and not some
        // later call.
        handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) error_ = dlerror();
#endif
    }
    ~SharedLibrary() {
        if (handle_ == nullptr) return;
#if defined(_WIN32)
        FreeLibrary(handle_);
#else
        dlclose(handle_);
#endif
    }
    // A copy would close the same handle a second time.
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // The exported function of that name, or null.
    template <typename Function>
    Function function(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
#else
        return reinterpret_cast<Function>(dlsym(handle_, name));
#endif
    }

private:
#if defined(_WIN32)
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
    std::string error_;
};

}  // namespace tolvane::testing
