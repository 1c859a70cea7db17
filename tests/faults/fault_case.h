#pragma once
// One fault case: a simulated mount on its own pseudo-terminal and a driver made
// by the built plug-in, with the real POSIX port, the host's std mutex, its sky
// facade and the headless dialog host. Problems are collected as sentences, so a
// case can run on a thread of its own.
#include <chrono>
#include <memory>
#include <string>

#include "host/headless/headless_gui_loader.h"
#include "host/plugin_library.h"
#include "host/posix_serial_port.h"
#include "tolvane/x2/mount_interfaces.h"
#include "sim/mount_simulator.h"
#include "sim/pty_server.h"

namespace tolvane::faults {

// A position on the sky, hours and degrees.
struct SkyPosition {
    double ra;
    double dec;
};

// The mount of the suite: a valid site at 45.5 N 7.25 E, at its zero position.
sim::MountConfig suiteMount();
// The same mount after a reboot: another site, settings and state.
sim::MountConfig rebootedMount();

class FaultCase {
public:
    // name: unique among the cases running at once (it names the port's link).
    explicit FaultCase(const std::string& name);
    ~FaultCase();
    FaultCase(const FaultCase&) = delete;
    FaultCase& operator=(const FaultCase&) = delete;

    // False, with a problem noted, when the pseudo-terminal or the driver could not be made.
    bool ready() const { return driver_ != nullptr; }

    // ---- checks ----
    void require(bool holds, const std::string& what);
    const std::string& problems() const { return problems_; }
    // openLink, with its code, the port's own reason and the device it opened on failure.
    bool openLinkNoting(const std::string& what);
    // Everything the mount heard and said so far, for a failure's text.
    std::string wireLog() const;

    // ---- the driver, through the host's interfaces ----
    MountDriverInterface& driver() const { return driver_->driver(); }
    SlewToInterface& slew() const { return *slew_; }
    SyncMountInterface& sync() const { return *sync_; }
    AsymmetricalEquatorialInterface& geometry() const { return *geometry_; }
    TrackingRatesInterface& tracking() const { return *tracking_; }
    ParkInterface& park() const { return *park_; }
    OpenLoopMoveInterface& jog() const { return *jog_; }
    ModalSettingsDialogInterface& settingsDialog() const { return *settingsDialog_; }
    headless::HeadlessGui& gui() { return gui_; }

    // ---- the mount ----
    sim::MountSimulator& mount() const { return *mount_; }
    sim::PtyServer& server() const { return *server_; }
    sim::MountState truth() const { return mount_->state(); }
    // Puts the mount at a position at once, as a sync by hand would.
    void placeMount(const SkyPosition& where);
    // The mount restarts as rebootedMount().
    void rebootMount();
    // Waits until the mount has sent every reply it owed (a late one included).
    bool awaitRepliesSent(std::chrono::milliseconds timeout);
    // Waits until the vanished port is back, then closes and reopens the link.
    bool replug();

    // The driver's position cache and refresh intervals run on the real clock.
    static void letIntervalPass(std::chrono::milliseconds interval);

private:
    std::string problems_;
    std::string wireLogPath_;
    host::PosixSerialPort* port_ = nullptr;  // owned by the driver
    std::shared_ptr<sim::MountSimulator> mount_;
    std::unique_ptr<sim::PtyServer> server_;
    headless::HeadlessGui gui_;
    std::unique_ptr<host::LoadedDriver> driver_;
    SlewToInterface* slew_ = nullptr;
    SyncMountInterface* sync_ = nullptr;
    AsymmetricalEquatorialInterface* geometry_ = nullptr;
    TrackingRatesInterface* tracking_ = nullptr;
    ParkInterface* park_ = nullptr;
    OpenLoopMoveInterface* jog_ = nullptr;
    ModalSettingsDialogInterface* settingsDialog_ = nullptr;
};

}  // namespace tolvane::faults
