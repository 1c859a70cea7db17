/*
 * Builds a driver on scripted fakes and brings it to a linked state, so that a test starts with an
 * empty serial record and zero lock counts.
 */
#include "tests/support/driver_rig.h"

#include <gtest/gtest.h>

namespace tolvane::testing {

DriverRig::DriverRig(Options options) {
    serial = new ScriptedSerialPeer;
    serial->recordDestructionIn(&destroyed);
    // A scripted time-out moves the manual counter, so time passes for the driver without real
    // waiting.
    serial->advanceOnTimeout(&counter);
    facade = options.withFacade ? new FakeFacade(&destroyed) : nullptr;
    sleep = new FakeSleepService(&destroyed);
    settings = options.withSettings ? new FakeSettingsStore(&destroyed) : nullptr;
    logger = options.withLogger ? new FakeLogger(&destroyed) : nullptr;
    mutex = options.withMutex ? new FakeIoMutex(&destroyed) : nullptr;
    ticks = new FakeTickService(&destroyed);
    // The driver owns the fakes from here; the rig's raw pointers are only for access.
    mount = std::make_unique<X2Mount>(7, serial, facade, sleep, settings, logger, mutex, ticks,
                                      counter);
}

void DriverRig::scriptHealthyMount() {
    serial->answer(":MountInfo#", "0120");
    serial->answer(":RT3#", "1");
    serial->answer(":GMT#", "114#");
    serial->answer(":GAL#", "+30#");
    serial->answer(":GLS#", HealthyStatusReply);
    serial->answer(":GEP#", "+3240000006480000010#");
    serial->answer(":FW1#", "210105210105#");
    serial->answer(":FW2#", "210105210105#");
}

void DriverRig::link(const std::function<void(ScriptedSerialPeer&)>& alter) {
    scriptHealthyMount();
    // Runs after the healthy script so that a test can replace single replies before connecting.
    if (alter) alter(*serial);
    // A failed ASSERT returns from link only; the calling test carries on.
    ASSERT_EQ(mount->openLink(), 0);
    ASSERT_TRUE(mount->guard.linked());
    serial->clearRecord();
    if (mutex != nullptr) {
        mutex->locks = 0;
        mutex->unlocks = 0;
    }
}

}  // namespace tolvane::testing
