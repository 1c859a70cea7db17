#pragma once
// The fixture of the end-to-end tests: tolvane-sim started with a wire log in a
// folder of the test's own, and tolvane run against it with a settings file there.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace tolvane::e2e {

using namespace std::chrono_literals;

// Generous bounds on every child: they only fire when something hangs.
inline constexpr auto SimStartsWithin = 5s;
inline constexpr auto CommandEndsWithin = 30s;

std::string fileText(const std::string& path);
std::size_t count(const std::string& text, const std::string& part);
// The last line of a child's output.
std::string lastLine(std::string text);

class TolvaneOnSim : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts tolvane-sim with a wire log; the device path comes on its first line.
    void startSim(std::vector<std::string> options = {});

    std::unique_ptr<ChildProcess> startTolvane(std::vector<std::string> arguments,
                                               const std::string& input = "");
    ChildProcess::Ending tolvane(std::vector<std::string> arguments) {
        return startTolvane(std::move(arguments))->finish(CommandEndsWithin);
    }

    // Every byte the host sent, in order, as the wire log has them.
    std::string hostBytes() const;
    // Waits until the host has sent text (the wire log is watched, not polled).
    bool awaitSent(const std::string& text, std::chrono::milliseconds within) const;

    // Waits, watching the wire log, until holds() or the time is up.
    bool awaitWireLog(const std::function<bool()>& holds, std::chrono::milliseconds within) const;

    // No dialog may reach a screen from these tests.
    const std::vector<std::string> DisplayVariables{"DISPLAY", "WAYLAND_DISPLAY",
                                                    "QT_QPA_PLATFORM"};

    std::string folder_;
    std::string wireLog_;
    std::string settings_;
    std::string device_;
    std::unique_ptr<ChildProcess> sim_;
};

}  // namespace tolvane::e2e
