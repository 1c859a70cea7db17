#pragma once
// The plug-in loaded through the stand-in host, one driver per INDI connection,
// with the services the INDI driver hands it.
#include <memory>
#include <string>

#include "host/plugin_library.h"
#include "host/posix_serial_port.h"
#include "host/sky_facade.h"
#include "indi/driver_settings.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/mount_interfaces.h"

namespace tolvane::indi {

class PluginSession {
public:
    // Null, with problem set to one sentence, when the plug-in cannot be loaded
    // or makes no driver. Log lines of the plug-in go to deviceName's INDI log.
    static std::unique_ptr<PluginSession> create(const std::string& deviceName,
                                                 std::shared_ptr<DriverSettings> settings,
                                                 std::string& problem);

    MountDriverInterface& driver() const { return loaded_->driver(); }
    // The facade the driver reads its site and clock from; the session owns it
    // through the driver.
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

    const std::string& pluginPath() const { return library_->path(); }
    // The last refusal in words.
    std::string lastRefusal() const;
    // The serial port's last failure, one sentence naming the device ("" when none).
    std::string portProblem() const;

private:
    PluginSession() = default;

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
};

// Text of a host call that answers through a sink.
std::string textOf(void (HardwareInfoInterface::*query)(TextOutInterface&),
                   HardwareInfoInterface& hardware);

}  // namespace tolvane::indi
