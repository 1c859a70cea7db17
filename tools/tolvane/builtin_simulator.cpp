/*
 * Runs a simulated mount behind a pseudo-terminal and gives out the device path under which it is
 * reached. start() wraps a server once it is running, and the destructor stops it, so the object
 * must be kept for as long as the path is in use.
 */
#include "tools/tolvane/builtin_simulator.h"

#include "sim/mount_simulator.h"
#include "sim/pty_server.h"

namespace tolvane::cli {
namespace {

// Fast enough that a demo slew across the sky ends in seconds.
constexpr double BuiltInSlewDegreesPerSecond = 20.0;

}  // namespace

BuiltInSimulator::BuiltInSimulator(std::unique_ptr<sim::PtyServer> server)
    : server_(std::move(server)) {}

BuiltInSimulator::~BuiltInSimulator() { server_->stop(); }

std::unique_ptr<BuiltInSimulator> BuiltInSimulator::start(std::string& problem) {
    sim::SimOptions options;
    options.mount.slewDegreesPerSecond = BuiltInSlewDegreesPerSecond;
    auto server = std::make_unique<sim::PtyServer>(std::make_shared<sim::MountSimulator>(options));
    std::string error;
    if (!server->start(error)) {
        problem = "the built-in simulator could not open a pseudo-terminal (" + error + ")";
        return nullptr;
    }
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<BuiltInSimulator>(new BuiltInSimulator(std::move(server)));
}

std::string BuiltInSimulator::devicePath() const { return server_->devicePath(); }

}  // namespace tolvane::cli
