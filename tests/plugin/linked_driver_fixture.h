#pragma once
// A driver linked to a healthy mount that answers every host command, with
// the serial record and the lock counts cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/driver_rig.h"
#include "tests/support/mount_replies.h"

namespace tolvane::testing {

class LinkedDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.link();
        answerHostCommands(*rig.serial);
    }
    X2Mount& mount() { return *rig.mount; }
    std::vector<std::string> writes() const { return rig.serial->writes(); }
    std::vector<std::string> logLines() const { return rig.logger->lines(); }
    // Lets the next call of every cache refresh the mount's state.
    void expireWatches() { rig.counter.advanceSeconds(3.0); }
    void forget() { rig.serial->clearRecord(); }

    DriverRig rig;
};

using Writes = std::vector<std::string>;

}  // namespace tolvane::testing
