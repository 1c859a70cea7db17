#include "host/plugin_mount.h"

#include "host/serial_errors.h"
#include "host/std_io_mutex.h"
#include "host/steady_tick_service.h"
#include "host/thread_sleep_service.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::host {
namespace {

template <class Interface>
bool find(LoadedDriver& loaded, const char* identifier, Interface*& answer) {
    answer = loaded.capability<Interface>(identifier);
    return answer != nullptr;
}

}  // namespace

std::unique_ptr<PluginMount> PluginMount::create(std::unique_ptr<SettingsStoreInterface> settings,
                                                 std::unique_ptr<LoggerInterface> logger,
                                                 std::string& problem) {
    HostServices services;
    services.settings = std::move(settings);
    services.logger = std::move(logger);
    return create(std::move(services), problem);
}

std::unique_ptr<PluginMount> PluginMount::create(HostServices services, std::string& problem,
                                                 PosixSerialPort* wrappedPort) {
    std::unique_ptr<PluginMount> mount(new PluginMount());
    mount->library_ = PluginLibrary::open(defaultPluginPath(), problem);
    if (mount->library_ == nullptr) return nullptr;

    auto facade = std::make_unique<SkyFacade>();
    mount->facade_ = facade.get();
    services.facade = std::move(facade);
    if (services.serial == nullptr) services.serial = std::make_unique<PosixSerialPort>();
    mount->port_ = dynamic_cast<PosixSerialPort*>(services.serial.get());
    if (mount->port_ == nullptr) mount->port_ = wrappedPort;
    if (services.sleep == nullptr) services.sleep = std::make_unique<ThreadSleepService>();
    if (services.ioMutex == nullptr) services.ioMutex = std::make_unique<StdIoMutex>();
    if (services.ticks == nullptr) services.ticks = std::make_unique<SteadyTickService>();
    mount->loaded_ = mount->library_->createDriver(std::move(services), 0, problem);
    if (mount->loaded_ == nullptr) return nullptr;

    LoadedDriver& loaded = *mount->loaded_;
    const bool complete = find(loaded, capability::SyncMount, mount->sync_) &&
                          find(loaded, capability::SlewTo, mount->slew_) &&
                          find(loaded, capability::AsymmetricalEquatorial, mount->pierSide_) &&
                          find(loaded, capability::OpenLoopMove, mount->moves_) &&
                          find(loaded, capability::TrackingRates, mount->tracking_) &&
                          find(loaded, capability::Park, mount->park_) &&
                          find(loaded, capability::Unpark, mount->unpark_) &&
                          find(loaded, capability::HardwareInfo, mount->hardware_) &&
                          find(loaded, capability::ClockAndSitePush, mount->push_) &&
                          find(loaded, capability::RefusalReason, mount->refusals_) &&
                          find(loaded, capability::MountFeatures, mount->features_) &&
                          find(loaded, capability::GuideMove, mount->guiding_) &&
                          find(loaded, capability::MountStatus, mount->mountStatus_) &&
                          find(loaded, capability::CustomTracking, mount->customTracking_);
    if (!complete) {
        problem = "the plug-in at " + mount->library_->path() +
                  " lacks an interface this program needs; is it an older build?";
        return nullptr;
    }
    return mount;
}

std::string PluginMount::lastRefusal() const {
    FailedStep step;
    TextSink stepName;
    refusals_->reportLastFailedStep(step, stepName);
    if (isSerialError(step.code))
        return serialErrorText(step.code, port_ != nullptr ? port_->devicePath() : "",
                               stepName.text());
    return textOf(&RefusalReasonInterface::reportLastRefusal, *refusals_);
}

std::string PluginMount::portProblem() const {
    return port_ != nullptr ? port_->lastError() : "";
}

}  // namespace tolvane::host
