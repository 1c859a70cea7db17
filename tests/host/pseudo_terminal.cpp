/*
 * Opens a pseudo-terminal master, unlocks its slave for opening by path, and moves bytes through
 * the master.
 */
#include "pseudo_terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tolvane::host::testing {

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no slave name");
    devicePath_ = name;
}

PseudoTerminal::~PseudoTerminal() { hangUp(); }

void PseudoTerminal::send(const std::string& bytes) {
    std::size_t sent = 0;
    // One write may take only part of the bytes, so the loop goes on from where it stopped and
    // repeats a write that a signal interrupted.
    while (sent < bytes.size()) {
        const ssize_t put = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw std::runtime_error("master write failed");
        sent += static_cast<std::size_t>(put);
    }
}

std::string PseudoTerminal::receive(std::size_t count, int timeoutMs) {
    std::string got;
    while (got.size() < count) {
        pollfd watch{master_, POLLIN, 0};
        // The time-out holds for each wait, not for the whole call. A quiet line, a hang-up or a
        // failed read ends the loop with what has come so far.
        if (::poll(&watch, 1, timeoutMs) <= 0 || (watch.revents & POLLIN) == 0) break;
        char buffer[256];
        const std::size_t want = std::min(sizeof buffer, count - got.size());
        const ssize_t n = ::read(master_, buffer, want);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void PseudoTerminal::hangUp() {
    if (master_ >= 0) ::close(master_);
    // -1 makes a second call do nothing, as when a test hangs up and the destructor runs later.
    master_ = -1;
}

}  // namespace tolvane::host::testing
