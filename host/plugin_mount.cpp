/*
 * Brings up one driver from a plug-in library and holds a typed pointer to every capability the
 * program uses. load opens the library and makes the facade; start then fills in missing services,
 * hands them all to the new driver and resolves the capabilities; create runs both steps on the
 * default path. Later, lastRefusal and portProblem turn a failure into text, drawing on the
 * driver's refusal interface and on the serial port remembered during start.
 */
#include "host/plugin_mount.h"

#include "host/serial_errors.h"
#include "host/std_io_mutex.h"
#include "host/steady_tick_service.h"
#include "host/thread_sleep_service.h"
#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

// Writes the result straight into the caller's member, so a false return also leaves that member
// null.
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
                                                 SerialPort* wrappedPort) {
    // The empty path makes load fall back to defaultPluginPath.
    std::unique_ptr<PluginMount> mount = load("", problem);
    // A mount that fails to start is dropped here, because its accessors dereference their
    // pointers without a check.
    if (mount == nullptr || !mount->start(std::move(services), problem, wrappedPort))
        return nullptr;
    return mount;
}

std::unique_ptr<PluginMount> PluginMount::load(const std::string& path, std::string& problem) {
    std::unique_ptr<PluginMount> mount(new PluginMount());
    // library_ is declared ahead of loaded_, so on destruction the driver goes first and this hold
    // on the library after it.
    mount->library_ = PluginLibrary::open(path.empty() ? defaultPluginPath() : path, problem);
    if (mount->library_ == nullptr) return nullptr;
    mount->ownFacade_ = std::make_unique<SkyFacade>();
    // The plain pointer keeps facade() working after start moves ownership away; the object itself
    // stays where it is.
    mount->facade_ = mount->ownFacade_.get();
    return mount;
}

bool PluginMount::start(HostServices services, std::string& problem,
                        SerialPort* wrappedPort) {
    // Replaces any facade the caller put in services, and leaves ownFacade_ null, so start can be
    // used once per load.
    services.facade = std::move(ownFacade_);
    if (services.serial == nullptr) services.serial = std::make_unique<SerialPort>();
    // Must come before services is moved into createDriver. The cast gives null for a service that
    // is not a SerialPort; wrappedPort then stands in and may be null too, which is why later uses
    // of port_ test it.
    port_ = dynamic_cast<SerialPort*>(services.serial.get());
    if (port_ == nullptr) port_ = wrappedPort;
    if (services.sleep == nullptr) services.sleep = std::make_unique<ThreadSleepService>();
    if (services.ioMutex == nullptr) services.ioMutex = std::make_unique<StdIoMutex>();
    if (services.ticks == nullptr) services.ticks = std::make_unique<SteadyTickService>();
    loaded_ = library_->createDriver(std::move(services), 0, problem);
    if (loaded_ == nullptr) return false;

    LoadedDriver& loaded = *loaded_;
    // The chain stops at the first capability the driver lacks, leaving the later pointers null,
    // so a mount is usable only when start returned true.
    const bool complete = find(loaded, capability::SyncMount, sync_) &&
                          find(loaded, capability::SlewTo, slew_) &&
                          find(loaded, capability::AsymmetricalEquatorial, pierSide_) &&
                          find(loaded, capability::OpenLoopMove, moves_) &&
                          find(loaded, capability::TrackingRates, tracking_) &&
                          find(loaded, capability::Park, park_) &&
                          find(loaded, capability::Unpark, unpark_) &&
                          find(loaded, capability::HardwareInfo, hardware_) &&
                          find(loaded, capability::ClockAndSitePush, push_) &&
                          find(loaded, capability::RefusalReason, refusals_) &&
                          find(loaded, capability::MountFeatures, features_) &&
                          find(loaded, capability::GuideMove, guiding_) &&
                          find(loaded, capability::MountStatus, mountStatus_) &&
                          find(loaded, capability::CustomTracking, customTracking_) &&
                          find(loaded, capability::LinkChoices, linkChoices_);
    if (!complete) {
        problem = "the plug-in at " + library_->path() +
                  " lacks an interface this program needs; is it an older build?";
        return false;
    }
    return true;
}

std::string PluginMount::lastRefusal() const {
    FailedStep step;
    TextSink stepName;
    refusals_->reportLastFailedStep(step, stepName);
    // Serial failures are worded here, from the code, the device path and the step name, and the
    // plug-in's own refusal text is not asked for.
    if (isSerialError(step.code))
        return serialErrorText(step.code, port_ != nullptr ? port_->devicePath() : "",
                               stepName.text());
    const std::string words = textOf(&RefusalReasonInterface::reportLastRefusal, *refusals_);
    // Where nobody answered, which port was tried.
    if (step.code == result::MountNotResponding && port_ != nullptr && !port_->devicePath().empty())
        return words + " on " + port_->devicePath();
    return words;
}

std::string PluginMount::portProblem() const {
    return port_ != nullptr ? port_->lastError() : "";
}

}  // namespace tolvane::host
