// Every guarded host operation on each path: unlinked, linked and healthy, a
// failing controller, a serial service that throws.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/support/driver_rig.h"
#include "tests/support/mount_replies.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::FakeTextSink;

// The answer overloads flatten return codes and output arguments into one string, so that
// operations with different signatures fit one table and one comparison.
std::string answer(bool value) { return value ? "true" : "false"; }

std::string answer(int code, double first, double second) {
    // An int takes at most 11 characters and each %g at most 13, so 64 bytes hold the text; code 0
    // with 12 and 90 gives "0 12 90".
    char text[64];
    std::snprintf(text, sizeof text, "%d %g %g", code, first, second);
    return text;
}

std::string answer(int code, bool flag) { return std::to_string(code) + " " + answer(flag); }

// One row per operation: the call receives the mount as an argument because the tests build a
// fresh rig for each row.
struct GuardedCall {
    const char* name;
    std::function<std::string(X2Mount&)> call;
    // What the host gets: unlinked, healthy mount, every write failing, serial throwing.
    std::string unlinked, healthy, failing, throwing;
};

std::string deviceText(X2Mount& mount, void (X2Mount::*report)(TextOutInterface&)) {
    FakeTextSink sink;
    (mount.*report)(sink);
    return sink.text;
}

const std::vector<GuardedCall>& guardedCalls() {
    // Built once on first use and shared by the four guarded tests; the lambdas capture nothing,
    // so no row carries state from one test to the next.
    static const std::vector<GuardedCall> calls = {
        {"reportRaDec",
         [](X2Mount& m) {
             // The healthy mount does not report -1 here, so it marks an untouched output: "206 -1
             // -1" means the failed read wrote neither coordinate.
             double ra = -1.0, dec = -1.0;
             const int code = m.reportRaDec(ra, dec);
             return answer(code, ra, dec);
         },
         "215 -1 -1", "0 12 90", "206 -1 -1", "206 -1 -1"},
        {"abortMotion", [](X2Mount& m) { return std::to_string(m.abortMotion()); }, "215", "0",
         "206", "206"},
        {"startSlewTo",
         [](X2Mount& m) {
             double ra = testing::TargetRa, dec = testing::TargetDec;
             return std::to_string(m.startSlewTo(ra, dec));
         },
         "215", "0", "206", "206"},
        {"querySlewDone",
         [](X2Mount& m) {
             // The two failures differ in the flag: a failed write sets it to true along with 206,
             // while after an exception it still reads false.
             bool complete = false;
             const int code = m.querySlewDone(complete);
             return answer(code, complete);
         },
         "215 false", "0 true", "206 true", "206 false"},
        {"finishSlew", [](X2Mount& m) { return std::to_string(m.finishSlew()); }, "215", "0", "0",
         "206"},
        {"syncPosition",
         [](X2Mount& m) {
             double ra = testing::TargetRa, dec = testing::TargetDec;
             return std::to_string(m.syncPosition(ra, dec));
         },
         "215", "0", "206", "206"},
        {"querySynced", [](X2Mount& m) { return answer(m.querySynced()); }, "false", "true", "true",
         "false"},
        {"reportHourAngleLimits",
         [](X2Mount& m) {
             // Both limits become 0 on a linked mount even when writes fail or throw, so this
             // answer does not depend on an exchange; only the unlinked call leaves the outputs at
             // -1.
             double east = -1.0, west = -1.0;
             const int code = m.reportHourAngleLimits(east, west);
             return answer(code, east, west);
         },
         "215 -1 -1", "0 0 0", "0 0 0", "0 0 0"},
        {"queryNeedsRefraction", [](X2Mount& m) { return answer(m.queryNeedsRefraction()); },
         "false", "false", "false", "false"},
        {"applyTrackingRates",
         [](X2Mount& m) {
             bool on = true, ignore = false;
             double ra = 0.0, dec = 0.0;
             return std::to_string(m.applyTrackingRates(on, ignore, ra, dec));
         },
         "215", "0", "206", "206"},
        {"haltTracking", [](X2Mount& m) { return std::to_string(m.haltTracking()); }, "215", "0",
         "206", "206"},
        {"resumeSiderealTracking",
         [](X2Mount& m) { return std::to_string(m.resumeSiderealTracking()); }, "215", "0", "206",
         "206"},
        {"reportTrackingRates",
         [](X2Mount& m) {
             // Both answer overloads print the code, so it appears twice: "0 true 0 0 0" is code
             // 0, tracking on, then code 0 and two zero rates. A failed write still gives that
             // success, while an exception gives 206 and leaves the outputs as they were.
             bool on = false;
             double ra = -1.0, dec = -1.0;
             const int code = m.reportTrackingRates(on, ra, dec);
             return answer(code, on) + " " + answer(code, ra, dec);
         },
         "215 false 215 -1 -1", "0 true 0 0 0", "0 true 0 0 0", "206 false 206 -1 -1"},
        {"queryParked", [](X2Mount& m) { return answer(m.queryParked()); }, "false", "false",
         "false", "false"},
        {"beginPark", [](X2Mount& m) { return std::to_string(m.beginPark()); }, "215", "0", "206",
         "206"},
        {"queryParkDone",
         [](X2Mount& m) {
             // Starts as true so that the unlinked "215 true" shows an untouched flag; on a linked
             // mount each outcome writes false, so a failed query does not read as a finished
             // park.
             bool complete = true;
             const int code = m.queryParkDone(complete);
             return answer(code, complete);
         },
         "215 true", "0 false", "206 false", "206 false"},
        {"beginUnpark", [](X2Mount& m) { return std::to_string(m.beginUnpark()); }, "215", "0",
         "206", "206"},
        {"queryUnparkDone",
         [](X2Mount& m) {
             // Unlike the park query, a failed write reports true beside its 206 and an exception
             // reports false: the two failures differ in the flag, not in the code.
             bool complete = true;
             const int code = m.queryUnparkDone(complete);
             return answer(code, complete);
         },
         "215 true", "0 true", "206 true", "206 false"},
        {"startOpenLoopMove",
         [](X2Mount& m) {
             std::int32_t direction = move_direction::North;
             int rateIndex = 0;
             return std::to_string(m.startOpenLoopMove(direction, rateIndex));
         },
         "215", "0", "206", "206"},
        {"endOpenLoopMove",
         [](X2Mount& m) {
             // Puts a jog direction straight into the controller's state without starting a move,
             // so the row exercises only the ending; the 206 under failing writes shows that the
             // ending does write to the mount.
             tolvane::testing::presetState(m.controller).jogDirection = move_direction::East;
             return std::to_string(m.endOpenLoopMove());
         },
         "215", "0", "206", "206"},
        // The model is the link's own reply: no exchange to fail.
        {"reportDeviceName", [](X2Mount& m) { return deviceText(m, &X2Mount::reportDeviceName); },
         "Not connected1", "CEM120", "CEM120", "CEM120"},
        {"reportModel", [](X2Mount& m) { return deviceText(m, &X2Mount::reportModel); },
         "Not connected", "CEM120", "CEM120", "CEM120"},
        {"reportFirmware", [](X2Mount& m) { return deviceText(m, &X2Mount::reportFirmware); },
         "Not connected", "210105210105 210105210105", "", ""},
    };
    return calls;
}

TEST(GuardedOperations, WhileUnlinkedAnswerAtOnceWithoutTrafficOrLock) {
    for (const GuardedCall& c : guardedCalls()) {
        DriverRig rig;
        EXPECT_EQ(c.call(*rig.mount), c.unlinked) << c.name;
        EXPECT_TRUE(rig.serial->calls().empty()) << c.name;
        EXPECT_EQ(rig.mutex->locks, 0) << c.name;
        EXPECT_TRUE(rig.logger->lines().empty()) << c.name;
    }
}

// Linked, every watch expired, so each operation reaches the mount.
void linkAndExpireWatches(DriverRig& rig) {
    // The order matters: link first, then script the replies the operations need, then move the
    // clock, so that what the link read is stale when the operation runs. link() leaves the lock
    // counts at zero, which the single-lock checks rely on.
    rig.link();
    testing::answerHostCommands(*rig.serial);
    rig.counter.advanceSeconds(3.0);
}

void expectOneLockAndRelease(const DriverRig& rig, const char* name) {
    EXPECT_EQ(rig.mutex->locks, 1) << name;
    EXPECT_EQ(rig.mutex->unlocks, 1) << name;
    EXPECT_FALSE(rig.mutex->held()) << name;
}

TEST(GuardedOperations, WithAHealthyMountLockOnceAndSucceed) {
    for (const GuardedCall& c : guardedCalls()) {
        DriverRig rig;
        linkAndExpireWatches(rig);
        EXPECT_EQ(c.call(*rig.mount), c.healthy) << c.name;
        expectOneLockAndRelease(rig, c.name);
    }
}

TEST(GuardedOperations, AControllerFailureReleasesTheLockAndBecomesCommandFailed) {
    for (const GuardedCall& c : guardedCalls()) {
        DriverRig rig;
        linkAndExpireWatches(rig);
        // Set only after linking, which needs working writes. The table does not expect the port's
        // own 77 anywhere: most operations turn it into 206, while finishSlew tolerates the
        // failure and gives 0.
        rig.serial->failEveryWrite(77);
        EXPECT_EQ(c.call(*rig.mount), c.failing) << c.name;
        expectOneLockAndRelease(rig, c.name);
    }
}

TEST(GuardedOperations, AnExceptionFromTheSerialServiceStaysInsideAndReleasesTheLock) {
    for (const GuardedCall& c : guardedCalls()) {
        DriverRig rig;
        linkAndExpireWatches(rig);
        // A throwing write takes another path than a failing one: finishSlew gives 0 for a failed
        // write but 206 here, and querySynced turns from true to false.
        rig.serial->throwOnWrite(true);
        std::string got;
        EXPECT_NO_THROW(got = c.call(*rig.mount)) << c.name;
        EXPECT_EQ(got, c.throwing) << c.name;
        expectOneLockAndRelease(rig, c.name);
    }
}

// Operations that answer from fixed values or single cached fields.
TEST(UnguardedOperations, AnswerWithoutTheLinkTheLockOrTraffic) {
    const struct {
        const char* name;
        std::function<std::string(X2Mount&)> call;
        std::string expected;
    } cases[] = {
        {"queryLinked", [](X2Mount& m) { return answer(m.queryLinked()); }, "false"},
        {"reportDeviceTitle", [](X2Mount& m) { return deviceText(m, &X2Mount::reportDeviceTitle); },
         "Tolvane Mount"},
        {"reportDescription", [](X2Mount& m) { return deviceText(m, &X2Mount::reportDescription); },
         "Tolvane mount X2 plugin by the Tolvane developers"},
        {"reportDriverVersion", [](X2Mount& m) { return answer(m.reportDriverVersion() == TOLVANE_DRIVER_VERSION); },
         "true"},
        {"knowsPierSide", [](X2Mount& m) { return answer(m.knowsPierSide()); }, "true"},
        {"queryBeyondPole",
         [](X2Mount& m) {
             // Starts as true so that the expected false can only come from the call.
             bool beyond = true;
             const int code = m.queryBeyondPole(beyond);
             return answer(code, beyond);
         },
         "0 false"},
        {"reportFlipHourAngle", [](X2Mount& m) { return answer(m.reportFlipHourAngle() == 0.0); },
         "true"},
        {"openLoopMoveOption", [](X2Mount& m) { return answer(m.openLoopMoveOption()); }, "true"},
        {"openLoopRateSelected",
         [](X2Mount& m) { return std::to_string(m.openLoopRateSelected()); }, "0"},
        {"finishPark", [](X2Mount& m) { return std::to_string(m.finishPark()); }, "0"},
        {"finishUnpark", [](X2Mount& m) { return std::to_string(m.finishUnpark()); }, "0"},
        {"rateNameFromIndexOpenLoopMove",
         [](X2Mount& m) {
             // Index 6 is the last of the 7 rates counted in the next test, and "256x" with its
             // terminator needs 5 of the 8 bytes; the zeroed buffer stays a valid string even if
             // the call writes nothing.
             int index = 6, size = 8;
             char name[8] = {};
             const int code = m.rateNameFromIndexOpenLoopMove(index, name, size);
             return std::to_string(code) + " " + name;
         },
         "0 256x"},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        EXPECT_EQ(c.call(*rig.mount), c.expected) << c.name;
        EXPECT_TRUE(rig.serial->calls().empty()) << c.name;
        EXPECT_EQ(rig.mutex->locks, 0) << c.name;
    }
}

// The count needs no mount, yet it passes through the mutex.
TEST(UnguardedOperations, TheRateCountTakesAndReleasesTheLockEvenUnlinked) {
    DriverRig rig;
    EXPECT_EQ(rig.mount->openLoopRateCount(), 7);
    EXPECT_EQ(rig.mutex->locks, 1);
    EXPECT_EQ(rig.mutex->unlocks, 1);
    // With a mutex that throws, the count still comes back as 7: the exception is swallowed and
    // the value does not depend on holding the lock.
    rig.mutex->throwOnLock = true;
    EXPECT_EQ(rig.mount->openLoopRateCount(), 7);
}

}  // namespace
}  // namespace tolvane
