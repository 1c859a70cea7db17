#include "tests/faults/fault_case.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "host/posix_serial_port.h"
#include "host/sky_facade.h"
#include "host/std_io_mutex.h"
#include "host/steady_tick_service.h"
#include "host/thread_sleep_service.h"
#include "plugin/capability_ids.h"
#include "tests/support/fake_logger.h"
#include "tests/support/fake_settings_store.h"

namespace tolvane::faults {
namespace {

using namespace std::chrono_literals;

// 2023-02-24 00:00 UTC.
constexpr double SuiteMillisSinceJ2000 = 730555200000.0;

// One library for every case, loaded as a host loads it.
const host::PluginLibrary* plugin(std::string& error) {
    static std::string openError;
    static const std::unique_ptr<host::PluginLibrary> library =
        host::PluginLibrary::open(TOLVANE_LIBRARY_PATH, openError);
    error = openError;
    return library.get();
}

template <class Interface>
Interface* capabilityOf(const host::LoadedDriver& driver, const char* identifier, FaultCase& check,
                        const char* name) {
    Interface* answer = driver.capability<Interface>(identifier);
    check.require(answer != nullptr, std::string("the driver answers no ") + name);
    return answer;
}

}  // namespace

sim::MountConfig suiteMount() {
    sim::MountConfig config;
    config.latitudeDegrees = 45.5;
    config.longitudeDegrees = 7.25;
    config.gpsState = 1;
    config.startMillisSinceJ2000 = SuiteMillisSinceJ2000;
    config.slewDegreesPerSecond = 8.0;
    config.meridianDegrees = 5;
    return config;
}

sim::MountConfig rebootedMount() {
    sim::MountConfig config = suiteMount();
    config.latitudeDegrees = 40.0;
    config.longitudeDegrees = 10.0;
    config.gpsState = 2;
    config.meridianDegrees = 9;
    config.altitudeLimitDegrees = 10;
    return config;
}

FaultCase::FaultCase(const std::string& name)
    : mount_(std::make_shared<sim::MountSimulator>([] {
          sim::SimOptions options;
          options.mount = suiteMount();
          return options;
      }())) {
    const std::string link = ::testing::TempDir() + "tolvane-fault-" + name;
    server_ = std::make_unique<sim::PtyServer>(mount_, link);
    std::string error;
    if (!server_->start(error)) {
        require(false, "the pseudo-terminal did not start: " + error);
        return;
    }
    const host::PluginLibrary* library = plugin(error);
    if (library == nullptr) {
        require(false, "the plug-in did not load: " + error);
        return;
    }

    auto settings = std::make_unique<testing::FakeSettingsStore>();
    settings->texts[{"Tolvane", "PortName"}] = server_->devicePath();
    auto facade = std::make_unique<host::SkyFacade>();
    facade->setSite({45.5, 7.25});
    facade->overrideTimeZone(1.0);
    facade->overrideDaylightSaving(false);
    facade->setGuiLoaderFactory(gui_.ownedLoaderFactory());

    host::HostServices services;
    services.serial = std::make_unique<host::PosixSerialPort>();
    services.facade = std::move(facade);
    services.sleep = std::make_unique<host::ThreadSleepService>();
    services.settings = std::move(settings);
    services.logger = std::make_unique<testing::FakeLogger>();
    services.ioMutex = std::make_unique<host::StdIoMutex>();
    services.ticks = std::make_unique<host::SteadyTickService>();
    driver_ = library->createDriver(std::move(services), 0, error);
    if (!driver_) {
        require(false, "the plug-in made no driver: " + error);
        return;
    }
    slew_ = capabilityOf<SlewToInterface>(*driver_, capability::SlewTo, *this, "SlewToInterface");
    sync_ = capabilityOf<SyncMountInterface>(*driver_, capability::SyncMount, *this, "SyncMountInterface");
    geometry_ = capabilityOf<AsymmetricalEquatorialInterface>(*driver_, capability::AsymmetricalEquatorial,
                                                              *this, "AsymmetricalEquatorialInterface");
    tracking_ = capabilityOf<TrackingRatesInterface>(*driver_, capability::TrackingRates, *this,
                                                     "TrackingRatesInterface");
    park_ = capabilityOf<ParkInterface>(*driver_, capability::Park, *this, "ParkInterface");
    jog_ = capabilityOf<OpenLoopMoveInterface>(*driver_, capability::OpenLoopMove, *this, "OpenLoopMoveInterface");
    settingsDialog_ = capabilityOf<ModalSettingsDialogInterface>(*driver_, capability::ModalSettingsDialog, *this,
                                                                 "ModalSettingsDialogInterface");
    if (!problems_.empty()) driver_.reset();
}

FaultCase::~FaultCase() {
    if (driver_) driver().closeLink();
    driver_.reset();
    server_->stop();
}

void FaultCase::require(bool holds, const std::string& what) {
    if (holds) return;
    if (!problems_.empty()) problems_ += "; ";
    problems_ += what;
}

void FaultCase::placeMount(const SkyPosition& where) {
    mount_->alter([&](sim::MountModel& model) {
        model.setTargetRa(static_cast<long long>(where.ra / 24.0 * sim::FullCircleUnits));
        model.setTargetDec(static_cast<long long>(where.dec * sim::UnitsPerDegree));
        return model.syncToTarget();
    });
}

void FaultCase::rebootMount() {
    mount_->alter([&](sim::MountModel& model) { model = sim::MountModel(rebootedMount(), mount_->clock().now()); });
}

bool FaultCase::awaitRepliesSent(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (mount_->nextArrival()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);  // the simulator signals nothing when its queue drains
    }
    // The server writes what it took to the line right after taking it.
    std::this_thread::sleep_for(20ms);
    return true;
}

bool FaultCase::replug() {
    driver().closeLink();
    if (!server_->awaitServing(5s)) return false;
    return driver().openLink() == 0;
}

void FaultCase::letIntervalPass(std::chrono::milliseconds interval) { std::this_thread::sleep_for(interval); }

}  // namespace tolvane::faults
