#pragma once
// Loads the built plug-in library and makes drivers through its two entry points.
// This is the only way the tools reach the plug-in.
#include <memory>
#include <string>

#include "tolvane/x2/entry_points.h"

namespace tolvane::host {

// The seven services a new driver takes; it owns them once it exists.
struct HostServices {
    std::unique_ptr<SerialIoInterface> serial;
    std::unique_ptr<SkyFacadeInterface> facade;
    std::unique_ptr<SleepServiceInterface> sleep;
    std::unique_ptr<SettingsStoreInterface> settings;
    std::unique_ptr<LoggerInterface> logger;
    std::unique_ptr<IoMutexInterface> ioMutex;
    std::unique_ptr<TickServiceInterface> ticks;
};

// A driver made by the plug-in. It keeps the library loaded; destroying it destroys
// the driver (and with it the services) before the library may be closed.
class LoadedDriver {
public:
    LoadedDriver(std::shared_ptr<void> library, MountDriverInterface* driver);
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    MountDriverInterface& driver() const { return *driver_; }
    // The driver's interface for a capability identifier, or null.
    template <class Interface>
    Interface* capability(const char* identifier) const {
        void* answer = nullptr;
        driver_->lookupCapability(identifier, &answer);
        return static_cast<Interface*>(answer);
    }

private:
    std::shared_ptr<void> library_;
    MountDriverInterface* driver_;
};

class PluginLibrary {
public:
    // Null, with error set to one sentence, when the file cannot be loaded or lacks
    // either entry point.
    static std::unique_ptr<PluginLibrary> open(const std::string& path, std::string& error);

    const std::string& path() const { return path_; }
    // What the plug-in says it is ("Mount Plug In Version 1.0").
    std::string pluginName() const;
    // Null, with error set, when the factory makes no driver; the services are then
    // destroyed here. The driver may outlive this object.
    std::unique_ptr<LoadedDriver> createDriver(HostServices services, int instanceIndex,
                                               std::string& error) const;

private:
    PluginLibrary(std::string path, std::shared_ptr<void> library, PlugInNameFunction name,
                  PlugInFactoryFunction factory);

    std::string path_;
    std::shared_ptr<void> library_;
    PlugInNameFunction name_;
    PlugInFactoryFunction factory_;
};

// fileName in the library folder of the installed program (<bin>/../lib/tolvane/),
// when it is there; else "".
std::string installedBesideProgram(const std::string& fileName);

// $TOLVANE_PLUGIN when set; else the library installed beside the running program
// (<bin>/../lib/tolvane/); else the one in this build tree.
std::string defaultPluginPath();

}  // namespace tolvane::host
