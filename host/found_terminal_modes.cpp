/*
 * Keeps terminal modes in a fixed table that a signal handler can walk without locks or
 * allocation. A place is claimed through taken, filled, and then published through fd, so the
 * handler passes over places still being filled.
 */
#include "host/found_terminal_modes.h"

#include <atomic>

namespace tolvane::host {
namespace {

// More ports than any of our programs opens at once.
constexpr int Places = 16;

struct Place {
    std::atomic<bool> taken{false};
    std::atomic<int> fd{-1};  // published once modes holds its modes
    termios modes{};
};

Place places[Places];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read from a signal handler");

}  // namespace

bool rememberFoundModes(int fd, const termios& found) noexcept {
    for (Place& place : places) {
        if (place.taken.exchange(true, std::memory_order_acquire)) continue;
        place.modes = found;
        // The release store pairs with the acquire load in restoreFoundModes: whoever sees this fd
        // also sees its modes.
        place.fd.store(fd, std::memory_order_release);
        return true;
    }
    return false;
}

void forgetFoundModes(int fd) noexcept {
    for (Place& place : places) {
        if (place.fd.load(std::memory_order_acquire) != fd) continue;
        // The fd is cleared before the place is freed; the other way round, this store could wipe
        // out the fd of a new owner.
        place.fd.store(-1, std::memory_order_release);
        place.taken.store(false, std::memory_order_release);
        return;
    }
}

void restoreFoundModes() noexcept {
    for (Place& place : places) {
        const int fd = place.fd.load(std::memory_order_acquire);
        if (fd >= 0) ::tcsetattr(fd, TCSANOW, &place.modes);
    }
}

}  // namespace tolvane::host
