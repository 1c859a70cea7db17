// The built-in simulator on a pseudo-terminal.
#include "alpaca/built_in_simulator.h"

#include "sim/mount_simulator.h"
#include "sim/pty_server.h"

namespace tolvane::alpaca {
namespace {

// Made only around a server that has already started, so portName and the destructor need no check
// for one.
class PtySimulator final : public BuiltInSimulator {
public:
    explicit PtySimulator(std::unique_ptr<sim::PtyServer> server) : server_(std::move(server)) {}
    ~PtySimulator() override { server_->stop(); }
    std::string portName() const override { return server_->devicePath(); }

private:
    std::unique_ptr<sim::PtyServer> server_;
};

}  // namespace

std::unique_ptr<BuiltInSimulator> BuiltInSimulator::start(double slewDegreesPerSecond,
                                                          std::string& problem) {
    sim::SimOptions options;
    options.mount.slewDegreesPerSecond = slewDegreesPerSecond;
    auto server = std::make_unique<sim::PtyServer>(std::make_shared<sim::MountSimulator>(options));
    std::string error;
    // On failure the server is destroyed with its unique_ptr and the caller gets null, with the
    // server's own error inside problem. On success problem is left as it was.
    if (!server->start(error)) {
        problem = "the built-in simulator could not open a pseudo-terminal (" + error + ")";
        return nullptr;
    }
    return std::make_unique<PtySimulator>(std::move(server));
}

}  // namespace tolvane::alpaca
