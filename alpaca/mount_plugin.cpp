/*
 * Loads the plug-in library, hands it the host's services and collects the interfaces the server
 * calls. Creation is all or nothing: a missing library, driver or interface gives null with
 * problem set. The plug-in object keeps the library and the driver, and plain pointers to the
 * port, the facade and the interfaces, which it does not own.
 */
#include "alpaca/mount_plugin.h"

#include "host/std_io_mutex.h"
#include "host/steady_tick_service.h"
#include "host/thread_sleep_service.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::alpaca {
namespace {

// The type of the pointer passed in selects the interface, so each identifier must be paired with
// the matching member. False means the driver does not offer it.
template <class Interface>
bool find(host::LoadedDriver& loaded, const char* identifier, Interface*& answer) {
    answer = loaded.capability<Interface>(identifier);
    return answer != nullptr;
}

}  // namespace

std::unique_ptr<MountPlugin> MountPlugin::create(std::unique_ptr<SettingsStoreInterface> settings,
                                                 std::unique_ptr<LoggerInterface> logger,
                                                 std::string& problem) {
    std::unique_ptr<MountPlugin> plugin(new MountPlugin());
    plugin->library_ = host::PluginLibrary::open(host::defaultPluginPath(), problem);
    if (plugin->library_ == nullptr) return nullptr;

    auto facade = std::make_unique<host::SkyFacade>();
    // Taken before ownership moves into the services below. Moving a unique_ptr leaves the object
    // where it is, so this pointer and the port's stay correct while the services live.
    plugin->facade_ = facade.get();
    auto port = std::make_unique<host::PosixSerialPort>();
    plugin->port_ = port.get();
    host::HostServices services;
    services.serial = std::move(port);
    services.facade = std::move(facade);
    services.sleep = std::make_unique<host::ThreadSleepService>();
    services.settings = std::move(settings);
    services.logger = std::move(logger);
    services.ioMutex = std::make_unique<host::StdIoMutex>();
    services.ticks = std::make_unique<host::SteadyTickService>();
    plugin->loaded_ = plugin->library_->createDriver(std::move(services), 0, problem);
    if (plugin->loaded_ == nullptr) return nullptr;

    host::LoadedDriver& loaded = *plugin->loaded_;
    // The chain stops at the first interface not found and leaves the later pointers unset. That
    // does no harm, because the incomplete object is then discarded and never reaches a caller.
    const bool complete = find(loaded, capability::SyncMount, plugin->sync_) &&
                          find(loaded, capability::SlewTo, plugin->slew_) &&
                          find(loaded, capability::AsymmetricalEquatorial, plugin->pierSide_) &&
                          find(loaded, capability::OpenLoopMove, plugin->moves_) &&
                          find(loaded, capability::TrackingRates, plugin->tracking_) &&
                          find(loaded, capability::Park, plugin->park_) &&
                          find(loaded, capability::Unpark, plugin->unpark_) &&
                          find(loaded, capability::HardwareInfo, plugin->hardware_) &&
                          find(loaded, capability::ClockAndSitePush, plugin->push_) &&
                          find(loaded, capability::RefusalReason, plugin->refusals_) &&
                          find(loaded, capability::MountFeatures, plugin->features_) &&
                          find(loaded, capability::GuideMove, plugin->guiding_) &&
                          find(loaded, capability::MountStatus, plugin->mountStatus_) &&
                          find(loaded, capability::CustomTracking, plugin->customTracking_);
    if (!complete) {
        problem = "the plug-in at " + plugin->library_->path() +
                  " lacks an interface this server needs; is it an older build?";
        return nullptr;
    }
    return plugin;
}

std::string MountPlugin::lastRefusal() const {
    return textOf(&RefusalReasonInterface::reportLastRefusal, *refusals_);
}

// Read from the port object itself, through the pointer kept when it was handed over.
std::string MountPlugin::portProblem() const { return port_->lastError(); }

}  // namespace tolvane::alpaca
