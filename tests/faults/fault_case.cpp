/*
 * Builds the stage for one fault case: a simulated mount behind a pseudo-terminal, and the
 * plug-in's driver linked to it through real host services, with the settings store and logger
 * faked. Setting up stops at the first step that fails, and problems are collected as text rather
 * than thrown, so a case has to look at them before it uses the driver. Afterwards a case drives
 * the plug-in through the interfaces fetched here and changes the mount behind its back, by
 * moving, rebooting or replugging it. The plug-in library and the folder for the port links are
 * shared by all cases of a run.
 */
#include "tests/faults/fault_case.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "host/sky_facade.h"
#include "host/std_io_mutex.h"
#include "host/steady_tick_service.h"
#include "host/thread_sleep_service.h"
#include "tolvane/x2/capability_ids.h"
#include "tests/support/fake_logger.h"
#include "tests/support/fake_settings_store.h"

namespace tolvane::faults {
namespace {

using namespace std::chrono_literals;

// 2023-02-24 00:00 UTC.
constexpr double SuiteMillisSinceJ2000 = 730555200000.0;

// One library for every case, loaded as a host loads it.
const host::PluginLibrary* plugin(std::string& error) {
    // The library is opened once, so the reason for a failure is kept here and handed to every
    // later caller. It has to be declared before the library, whose initialiser writes to it.
    static std::string openError;
    static const std::unique_ptr<host::PluginLibrary> library =
        host::PluginLibrary::open(TOLVANE_LIBRARY_PATH, openError);
    error = openError;
    return library.get();
}

// A folder of this run's own for the ports' links, as runs side by side (other presets,
// other checkouts) use the same case names. Empty path: it could not be made.
class LinkFolder {
public:
    // mkdtemp replaces the six X in place, which is why it gets the string's own buffer. The path
    // is stored only on success.
    LinkFolder() {
        std::string pattern = ::testing::TempDir() + "tolvane-faults-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~LinkFolder() {
        // rmdir takes only an empty folder, so one that still holds a link is left behind.
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    // A copy would remove the same folder a second time, or while the other one still uses it.
    LinkFolder(const LinkFolder&) = delete;
    LinkFolder& operator=(const LinkFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The folder is made on first use and removed when the program ends, after the cases have run.
const std::string& linkFolder() {
    static const LinkFolder folder;
    return folder.path();
}

// A missing interface is noted and null returned, without stopping, so one run lists every
// interface the driver lacks.
template <class Interface>
Interface* capabilityOf(const host::LoadedDriver& driver, const char* identifier, FaultCase& check,
                        const char* name) {
    Interface* answer = driver.capability<Interface>(identifier);
    check.require(answer != nullptr, std::string("the driver answers no ") + name);
    return answer;
}

}  // namespace

// The mount each case starts with. Its site is the same as the one given to the host's facade in
// the constructor, so the two agree until a case changes one of them.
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

// Differs from the suite's mount in site, GPS state, meridian setting and altitude limit, so a
// value the driver remembers from before the reboot can be told from one it has read again. Start
// time and slew speed stay the same.
sim::MountConfig rebootedMount() {
    sim::MountConfig config = suiteMount();
    config.latitudeDegrees = 40.0;
    config.longitudeDegrees = 10.0;
    config.gpsState = 2;
    config.meridianDegrees = 9;
    config.altitudeLimitDegrees = 10;
    return config;
}

// Each early return leaves driver_ null and the reason in problems_.
FaultCase::FaultCase(const std::string& name)
    : wireLogPath_(std::string(TOLVANE_FAULT_TABLE_DIR) + "/wire-" + name + ".log") {
    // A log left by an earlier run under the same name goes first, so what is read later belongs
    // to this case.
    std::remove(wireLogPath_.c_str());
    sim::SimOptions options;
    options.mount = suiteMount();
    options.wireLogPath = wireLogPath_;
    mount_ = std::make_shared<sim::MountSimulator>(options);
    if (linkFolder().empty()) {
        require(false, "no folder for the port's link under " + ::testing::TempDir());
        return;
    }
    server_ = std::make_unique<sim::PtyServer>(mount_, linkFolder() + "/" + name);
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
    // The driver finds the simulator the way it would find a real mount: through the port name in
    // its settings.
    settings->texts[{"Tolvane", "PortName"}] = server_->devicePath();
    auto facade = std::make_unique<host::SkyFacade>();
    facade->setSite({45.5, 7.25});
    facade->overrideTimeZone(1.0);
    facade->overrideDaylightSaving(false);
    facade->setGuiLoaderFactory(gui_.ownedLoaderFactory());

    host::HostServices services;
    auto port = std::make_unique<host::PosixSerialPort>();
    // Ownership moves to the services in the next step; this plain pointer is kept to ask for the
    // port's last error and must not outlive the driver that receives them.
    port_ = port.get();
    services.serial = std::move(port);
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
    sync_ = capabilityOf<SyncMountInterface>(*driver_, capability::SyncMount, *this,
                                             "SyncMountInterface");
    geometry_ = capabilityOf<AsymmetricalEquatorialInterface>(
        *driver_, capability::AsymmetricalEquatorial, *this, "AsymmetricalEquatorialInterface");
    tracking_ = capabilityOf<TrackingRatesInterface>(*driver_, capability::TrackingRates, *this,
                                                     "TrackingRatesInterface");
    park_ = capabilityOf<ParkInterface>(*driver_, capability::Park, *this, "ParkInterface");
    jog_ = capabilityOf<OpenLoopMoveInterface>(*driver_, capability::OpenLoopMove, *this,
                                               "OpenLoopMoveInterface");
    settingsDialog_ = capabilityOf<ModalSettingsDialogInterface>(
        *driver_, capability::ModalSettingsDialog, *this, "ModalSettingsDialogInterface");
    // A driver lacking even one interface is dropped, so a case has either the full set or no
    // driver at all. The interface pointers fetched above must not be used after this.
    if (!problems_.empty()) driver_.reset();
}

// The order matters: the link is closed and the driver destroyed while the terminal is still
// served. Both checks are needed because the constructor may have stopped before making either.
FaultCase::~FaultCase() {
    if (driver_) driver().closeLink();
    driver_.reset();
    if (server_) server_->stop();
}

// Failures add up, joined by "; ", so a later one does not hide the first.
void FaultCase::require(bool holds, const std::string& what) {
    if (holds) return;
    if (!problems_.empty()) problems_ += "; ";
    problems_ += what;
}

// Code 0 is success. Otherwise the port's own error and the link with its target are noted, which
// tells a missing terminal from a mount that does not answer.
bool FaultCase::openLinkNoting(const std::string& what) {
    const int code = driver().openLink();
    if (code == 0) return true;
    require(false, what + " (code " + std::to_string(code) + ", port: \"" + port_->lastError() +
                       "\", link " + server_->devicePath() + " -> " + server_->slavePath() + ")");
    return false;
}

// A log that does not exist yet reads as an empty string.
std::string FaultCase::wireLog() const {
    std::ifstream file(wireLogPath_);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Sets the position inside the model, with no traffic on the wire. RA is in hours, so 6h becomes a
// quarter of the full circle, and Dec is in degrees; both are cut to whole units toward zero.
void FaultCase::placeMount(const SkyPosition& where) {
    mount_->alter([&](sim::MountModel& model) {
        model.setTargetRa(static_cast<long long>(where.ra / 24.0 * sim::FullCircleUnits));
        model.setTargetDec(static_cast<long long>(where.dec * sim::UnitsPerDegree));
        return model.syncToTarget();
    });
}

// The whole model is replaced, so position, target and tracking state are lost as in a power cut,
// while the terminal and the driver's link stay open. The new model starts at the clock's present
// time.
void FaultCase::rebootMount() {
    mount_->alter([&](sim::MountModel& model) {
        model = sim::MountModel(rebootedMount(), mount_->clock().now());
    });
}

// Returns false if replies are still queued at the deadline. The queue is looked at before the
// time, so an empty one succeeds even with a timeout of 0.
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

// The driver lets go of its old end first, then waits for the terminal to be served again; opening
// before that would fail for the wrong reason.
bool FaultCase::replug() {
    driver().closeLink();
    if (!server_->awaitServing(5s)) {
        require(false, "the terminal did not serve again within 5 s");
        return false;
    }
    return openLinkNoting("openLink after the replug failed");
}

// This is real time, as the driver runs on the real sleep and tick services.
void FaultCase::letIntervalPass(std::chrono::milliseconds interval) {
    std::this_thread::sleep_for(interval);
}

}  // namespace tolvane::faults
