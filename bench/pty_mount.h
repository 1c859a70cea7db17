#pragma once
// A simulated mount served on a pseudo-terminal in this process, for the
// benchmarks that go through a real terminal device.
#include <memory>
#include <string>

#include "sim/mount_simulator.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"

namespace tolvane::bench {

class PtyMount {
public:
    explicit PtyMount(sim::SimOptions options);
    ~PtyMount();
    PtyMount(const PtyMount&) = delete;
    PtyMount& operator=(const PtyMount&) = delete;

    // False, with error set, when no pseudo-terminal could be served.
    bool start(std::string& error);
    // The terminal device the host's side opens.
    std::string devicePath() const;
    sim::MountSimulator& mount() const { return *mount_; }

private:
    std::shared_ptr<sim::MountSimulator> mount_;
    sim::PtyServer server_;
};

}  // namespace tolvane::bench
