#pragma once
// One driver under indiserver, linked to tolvane-sim, for each test; what it
// last wrote is printed when a test fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/indi/indi_rig.h"

namespace tolvane::indi_e2e {

using Commands = std::vector<std::string>;
constexpr int Idle = 0;
constexpr int Ok = 1;
constexpr int Busy = 2;
constexpr int Alert = 3;

class IndiDriver : public ::testing::Test {
protected:
    // The mount slews fast, so that gotos end within a test's few seconds.
    explicit IndiDriver(std::vector<std::string> simArguments = {"--slew-speed", "90"})
        : rig(std::move(simArguments)) {}
    void SetUp() override {
        std::string problem;
        ASSERT_TRUE(rig.connect(problem)) << problem;
    }
    // What the driver last wrote, to read a failure by.
    void TearDown() override {
        if (!HasFailure()) return;
        const std::vector<WireCommand> wire = rig.wire();
        const std::size_t from = wire.size() > 40 ? wire.size() - 40 : 0;
        for (std::size_t i = from; i < wire.size(); ++i)
            std::printf("wire %10.6f %s\n", wire[i].seconds, wire[i].text.c_str());
    }
    double number(const std::string& propertyElement) {
        return std::atof(rig.get(propertyElement).c_str());
    }

    IndiRig rig;
};

}  // namespace tolvane::indi_e2e
