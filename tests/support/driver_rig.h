#pragma once
// An X2Mount wired to fakes that the test can still reach.
#include <functional>
#include <memory>

#include "plugin/x2_mount.h"
#include "tests/support/destruction_log.h"
#include "tests/support/driver_dialog_context.h"
#include "tests/support/fake_facade.h"
#include "tests/support/fake_idle_services.h"
#include "tests/support/fake_io_mutex.h"
#include "tests/support/fake_logger.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/manual_counter.h"
#include "tests/support/scripted_serial_peer.h"

namespace tolvane::testing {

// A status reply of a mount with a valid site (longitude +20, latitude -54),
// GPS data valid, tracking at the sidereal rate.
inline constexpr char HealthyStatusReply[] = "+0720000012960000210511#";

struct DriverRig {
    struct Options {
        bool withSettings = true;
        bool withMutex = true;
        bool withLogger = true;
        bool withFacade = true;
    };

    DriverRig() : DriverRig(Options{}) {}
    explicit DriverRig(Options options);
    static Options without(bool Options::*service) {
        Options options;
        options.*service = false;
        return options;
    }
    ~DriverRig() = default;

    // Scripts the replies of a healthy mount for every command of connect.
    void scriptHealthyMount();
    // Scripts a healthy mount, then alter, and links; clears the serial record afterwards.
    void link(const std::function<void(ScriptedSerialPeer&)>& alter = {});
    // What the driver hands its dialogs.
    dialog::DialogContext dialogContext() { return driverDialogContext(*mount, facade, settings); }

    ManualCounter counter;
    DestructionLog destroyed;
    ScriptedSerialPeer* serial = nullptr;
    FakeFacade* facade = nullptr;
    FakeSleepService* sleep = nullptr;
    FakeSettingsStore* settings = nullptr;
    FakeLogger* logger = nullptr;
    FakeIoMutex* mutex = nullptr;
    FakeTickService* ticks = nullptr;
    std::unique_ptr<X2Mount> mount;
};

}  // namespace tolvane::testing
