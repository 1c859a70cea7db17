/*
 * Loads the plug-in library, gives it the host services, has it make one driver and looks up every
 * interface the INDI driver calls. The steps depend on each other in that order, and the first
 * failure ends create with null. Ownership of the facade and the port passes to the driver with
 * the services, while the session keeps plain pointers to both. Those pointers and the interface
 * pointers are therefore usable only as long as the session holds its driver. Answers that the
 * plug-in writes into a text sink are handed on as strings.
 */
#include "indi/plugin_session.h"

#include "host/posix_serial_port.h"
#include "host/serial_errors.h"
#include "host/std_io_mutex.h"
#include "host/steady_tick_service.h"
#include "host/text_sink.h"
#include "host/thread_sleep_service.h"
#include "indi/indi_log.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::indi {
namespace {

// Interface is deduced from the pointer passed as answer, so the identifier must name the same
// interface as that member. The bool result lets create chain the lookups.
template <class Interface>
bool find(host::LoadedDriver& loaded, const char* identifier, Interface*& answer) {
    answer = loaded.capability<Interface>(identifier);
    return answer != nullptr;
}

}  // namespace

std::unique_ptr<PluginSession> PluginSession::create(const std::string& deviceName,
                                                     std::shared_ptr<DriverSettings> settings,
                                                     std::string& problem) {
    // The constructor is private, so make_unique cannot be used. An early return destroys the
    // partly built session, and since loaded_ is declared after library_, the driver goes before
    // the library its code comes from.
    std::unique_ptr<PluginSession> session(new PluginSession());
    session->library_ = host::PluginLibrary::open(host::defaultPluginPath(), problem);
    if (session->library_ == nullptr) return nullptr;

    auto facade = std::make_unique<host::SkyFacade>();
    // The plain pointer is taken before the move below, which leaves facade empty; the port is
    // handled the same way.
    session->facade_ = facade.get();
    host::HostServices services;
    auto port = std::make_unique<host::PosixSerialPort>();
    session->port_ = port.get();
    services.serial = std::move(port);
    services.facade = std::move(facade);
    services.sleep = std::make_unique<host::ThreadSleepService>();
    services.settings = std::make_unique<DriverSettingsStore>(std::move(settings));
    services.logger = std::make_unique<IndiLog>(deviceName);
    services.ioMutex = std::make_unique<host::StdIoMutex>();
    services.ticks = std::make_unique<host::SteadyTickService>();
    session->loaded_ = session->library_->createDriver(std::move(services), 0, problem);
    if (session->loaded_ == nullptr) return nullptr;

    host::LoadedDriver& loaded = *session->loaded_;
    // The chain stops at the first interface not found and leaves the later pointers null. Such a
    // session is dropped below, so the accessors of a returned session have no null to
    // dereference.
    const bool complete = find(loaded, capability::SyncMount, session->sync_) &&
                          find(loaded, capability::SlewTo, session->slew_) &&
                          find(loaded, capability::AsymmetricalEquatorial, session->pierSide_) &&
                          find(loaded, capability::OpenLoopMove, session->moves_) &&
                          find(loaded, capability::TrackingRates, session->tracking_) &&
                          find(loaded, capability::Park, session->park_) &&
                          find(loaded, capability::Unpark, session->unpark_) &&
                          find(loaded, capability::HardwareInfo, session->hardware_) &&
                          find(loaded, capability::ClockAndSitePush, session->push_) &&
                          find(loaded, capability::RefusalReason, session->refusals_) &&
                          find(loaded, capability::MountFeatures, session->features_) &&
                          find(loaded, capability::GuideMove, session->guiding_) &&
                          find(loaded, capability::MountStatus, session->mountStatus_);
    if (!complete) {
        problem = "the plug-in at " + session->library_->path() +
                  " lacks an interface this driver needs; is it an older build?";
        return nullptr;
    }
    return session;
}

// The plug-in's words; a failure of the port in the port's own, as tolvane says it.
std::string PluginSession::lastRefusal() const {
    // The code of the last failed step decides which words are used: a serial error is described
    // with the device path and the step's name, and anything else takes the plug-in's own refusal
    // text.
    FailedStep step;
    host::TextSink stepName;
    refusals_->reportLastFailedStep(step, stepName);
    if (host::isSerialError(step.code))
        return host::serialErrorText(step.code, port_->devicePath(), stepName.text());
    host::TextSink sink;
    refusals_->reportLastRefusal(sink);
    return sink.text();
}

std::string PluginSession::portProblem() const { return port_->lastError(); }

// The query is passed as a pointer to member, so one helper serves each hardware question that
// answers through a sink.
std::string textOf(void (HardwareInfoInterface::*query)(TextOutInterface&),
                   HardwareInfoInterface& hardware) {
    host::TextSink sink;
    (hardware.*query)(sink);
    return sink.text();
}

}  // namespace tolvane::indi
