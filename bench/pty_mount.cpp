/*
 * Owns a simulator and the server that offers it on a pseudo-terminal; start returns true only
 * once the server reports that it is serving, so the caller may then open devicePath.
 */
#include "bench/pty_mount.h"

#include <chrono>
#include <utility>

namespace tolvane::bench {

PtyMount::PtyMount(sim::SimOptions options)
    : mount_(std::make_shared<sim::MountSimulator>(std::move(options))), server_(mount_) {}

PtyMount::~PtyMount() { server_.stop(); }

bool PtyMount::start(std::string& error) {
    if (!server_.start(error)) return false;
    if (server_.awaitServing(std::chrono::seconds(5))) return true;
    error = "the simulator did not start serving its pseudo-terminal";
    return false;
}

std::string PtyMount::devicePath() const { return server_.devicePath(); }

}  // namespace tolvane::bench
