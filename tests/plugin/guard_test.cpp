/*
 * Probes the guard through startSlewTo: an unlinked mount refuses without touching mutex, port or
 * log, and a throwing mutex is turned into a result code.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tolvane/x2/result_codes.h"
#include "tests/support/driver_rig.h"

namespace tolvane {
namespace {

using testing::DriverRig;

// A failing operation that uses the guard, with a log line.
int startSlewAnywhere(X2Mount& mount) {
    double ra = 1.0;
    double dec = 2.0;
    return mount.startSlewTo(ra, dec);
}

TEST(Guard, RefusesWhileUnlinkedWithoutTrafficOrLock) {
    DriverRig rig;
    EXPECT_EQ(startSlewAnywhere(*rig.mount), result::NotLinked);
    EXPECT_EQ(rig.mutex->locks, 0);
    EXPECT_TRUE(rig.serial->calls().empty());
    EXPECT_TRUE(rig.logger->lines().empty());
}

TEST(Guard, ExceptionFromTheMutexDoesNotCrossTheBoundary) {
    DriverRig rig;
    rig.mount->guard.setLinked(true);
    rig.mutex->throwOnLock = true;
    int outcome = 0;
    EXPECT_NO_THROW(outcome = startSlewAnywhere(*rig.mount));
    EXPECT_EQ(outcome, result::CommandFailed);
    // The lock was not obtained, so an unlock here would release a mutex the guard does not hold.
    EXPECT_EQ(rig.mutex->unlocks, 0);
}

}  // namespace
}  // namespace tolvane
