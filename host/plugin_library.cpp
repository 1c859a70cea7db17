#include "host/plugin_library.h"

#include "host/text_sink.h"

namespace tolvane::host {
namespace {

constexpr const char* HostVersion = "tolvane stand-in host";

}  // namespace

LoadedDriver::LoadedDriver(std::shared_ptr<void> library, MountDriverInterface* driver)
    : library_(std::move(library)), driver_(driver) {}

LoadedDriver::~LoadedDriver() {
    // The destructor's code lives in the library: run it while the library is loaded.
    delete driver_;
    library_.reset();
}

PluginLibrary::PluginLibrary(std::string path, std::shared_ptr<void> library,
                             PlugInNameFunction name, PlugInFactoryFunction factory)
    : path_(std::move(path)), library_(std::move(library)), name_(name), factory_(factory) {}

std::string PluginLibrary::pluginName() const {
    TextSink sink;
    name_(&sink);
    return sink.text();
}

std::unique_ptr<LoadedDriver> PluginLibrary::createDriver(HostServices services, int instanceIndex,
                                                          std::string& error) const {
    MountDriverInterface* driver = nullptr;
    const int result =
        factory_(HostVersion, instanceIndex, services.serial.get(), services.facade.get(),
                 services.sleep.get(), services.settings.get(), services.logger.get(),
                 services.ioMutex.get(), services.ticks.get(), &driver);
    // The pointer decides, since a factory can return a non-zero result and still have made a
    // driver that holds the services.
    if (driver == nullptr) {
        // No driver took the services: they are still ours, and go with `services`.
        error = "the plug-in " + path_ + " made no driver (result " + std::to_string(result) + ")";
        return nullptr;
    }
    // The driver owns them now and destroys them itself.
    services.serial.release();
    services.facade.release();
    services.sleep.release();
    services.settings.release();
    services.logger.release();
    services.ioMutex.release();
    services.ticks.release();
    // Wrapped before the result is checked, so a driver that came with an error code is destroyed
    // on return, and its services with it.
    auto loaded = std::make_unique<LoadedDriver>(library_, driver);
    if (result != 0) {
        error = "the plug-in " + path_ + " made a driver but answered " + std::to_string(result);
        return nullptr;
    }
    return loaded;
}

}  // namespace tolvane::host
