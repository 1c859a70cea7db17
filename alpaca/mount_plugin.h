#pragma once
// The plug-in loaded through the stand-in host: one driver, its capabilities
// resolved once, and the services this server hands it.
#include <memory>
#include <string>

#include "host/plugin_library.h"
#include "host/posix_serial_port.h"
#include "host/sky_facade.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/mount_interfaces.h"

namespace tolvane::alpaca {

class MountPlugin {
public:
    // Null, with problem set to one sentence, when the plug-in cannot be loaded,
    // makes no driver or lacks a capability. logger may be null.
    static std::unique_ptr<MountPlugin> create(std::unique_ptr<SettingsStoreInterface> settings,
                                               std::unique_ptr<LoggerInterface> logger,
                                               std::string& problem);

    MountDriverInterface& driver() const { return loaded_->driver(); }
    // The site and clock the plug-in pushes to the mount.
    host::SkyFacade& facade() const { return *facade_; }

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

    const std::string& path() const { return library_->path(); }
    // The last refusal in the plug-in's words.
    std::string lastRefusal() const;
    // The serial port's last failure, one sentence naming the device ("" when none).
    std::string portProblem() const;

private:
    MountPlugin() = default;

    std::unique_ptr<host::PluginLibrary> library_;
    std::unique_ptr<host::LoadedDriver> loaded_;
    host::SkyFacade* facade_ = nullptr;
    host::PosixSerialPort* port_ = nullptr;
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
};

// The text a host call writes into a sink.
template <class Interface>
std::string textOf(void (Interface::*query)(TextOutInterface&), Interface& from);

}  // namespace tolvane::alpaca

#include "host/text_sink.h"

template <class Interface>
std::string tolvane::alpaca::textOf(void (Interface::*query)(TextOutInterface&), Interface& from) {
    host::TextSink sink;
    (from.*query)(sink);
    return sink.text();
}
