#pragma once
// The plug-in as our own hosts load it (tolvane, the INDI driver, the Alpaca server): one
// driver, every capability they use resolved once, and the stand-in host's
// POSIX services.
#include <memory>
#include <string>

#include "host/plugin_library.h"
#include "host/serial_port.h"
#include "host/sky_facade.h"
#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/mount_interfaces.h"

namespace tolvane::host {

class PluginMount {
public:
    // Null, with problem set to one sentence, when the plug-in cannot be loaded,
    // makes no driver or lacks a capability. logger may be null.
    static std::unique_ptr<PluginMount> create(std::unique_ptr<SettingsStoreInterface> settings,
                                               std::unique_ptr<LoggerInterface> logger,
                                               std::string& problem);
    // As above with services of the caller's (a simulator's port, a logging port,
    // layered settings); each one left null is the stand-in host's, the serial
    // one this system's port (SerialPort). The facade is always a SkyFacade made here. Only a
    // SerialPort's failures name the device: the serial service's own, or
    // wrappedPort, one a wrapping service (an exchange log) holds.
    static std::unique_ptr<PluginMount> create(HostServices services, std::string& problem,
                                               SerialPort* wrappedPort = nullptr);

    // create in two steps, for a host that readies the facade and its settings
    // once the plug-in is known to load: load opens the library at path ("": the
    // default) and makes the facade; start makes the driver as create does.
    // Until start, only facade() and pluginPath() may be used.
    static std::unique_ptr<PluginMount> load(const std::string& path, std::string& problem);
    // False, with problem set, as create fails.
    bool start(HostServices services, std::string& problem, SerialPort* wrappedPort = nullptr);

    MountDriverInterface& driver() const { return loaded_->driver(); }
    // The site and clock the plug-in reads and pushes to the mount.
    SkyFacade& facade() const { return *facade_; }

    SyncMountInterface& sync() const { return *sync_; }
    SlewToInterface& slew() const { return *slew_; }
    AsymmetricalEquatorialInterface& pierSide() const { return *pierSide_; }
    OpenLoopMoveInterface& moves() const { return *moves_; }
    TrackingRatesInterface& tracking() const { return *tracking_; }
    ParkInterface& park() const { return *park_; }
    UnparkInterface& unpark() const { return *unpark_; }
    HardwareInfoInterface& hardware() const { return *hardware_; }
    ClockAndSitePushInterface& push() const { return *push_; }
    RefusalReasonInterface& refusals() const { return *refusals_; }
    MountFeaturesInterface& features() const { return *features_; }
    GuideMoveInterface& guiding() const { return *guiding_; }
    MountStatusInterface& mountStatus() const { return *mountStatus_; }
    CustomTrackingInterface& customTracking() const { return *customTracking_; }
    LinkChoicesInterface& linkChoices() const { return *linkChoices_; }

    const std::string& pluginPath() const { return library_->path(); }
    // The last refusal in the plug-in's words; a failure of the port in the
    // port's own, naming the device, as tolvane says it.
    std::string lastRefusal() const;
    // The serial port's last failure, one sentence naming the device ("" when none).
    std::string portProblem() const;

private:
    PluginMount() = default;

    std::unique_ptr<PluginLibrary> library_;
    std::unique_ptr<SkyFacade> ownFacade_;  // until start hands it to the driver
    std::unique_ptr<LoadedDriver> loaded_;
    SkyFacade* facade_ = nullptr;
    SerialPort* port_ = nullptr;
    SyncMountInterface* sync_ = nullptr;
    SlewToInterface* slew_ = nullptr;
    AsymmetricalEquatorialInterface* pierSide_ = nullptr;
    OpenLoopMoveInterface* moves_ = nullptr;
    TrackingRatesInterface* tracking_ = nullptr;
    ParkInterface* park_ = nullptr;
    UnparkInterface* unpark_ = nullptr;
    HardwareInfoInterface* hardware_ = nullptr;
    ClockAndSitePushInterface* push_ = nullptr;
    RefusalReasonInterface* refusals_ = nullptr;
    MountFeaturesInterface* features_ = nullptr;
    GuideMoveInterface* guiding_ = nullptr;
    MountStatusInterface* mountStatus_ = nullptr;
    CustomTrackingInterface* customTracking_ = nullptr;
    LinkChoicesInterface* linkChoices_ = nullptr;
};

// The text a host call writes into a sink.
template <class Interface>
std::string textOf(void (Interface::*query)(TextOutInterface&), Interface& from) {
    TextSink sink;
    (from.*query)(sink);
    return sink.text();
}

}  // namespace tolvane::host
