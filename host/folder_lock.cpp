/*
 * Opens the folder and waits for an exclusive flock on that descriptor, trying again when a signal
 * interrupts the wait. On failure fd_ stays -1 and problem_ holds the reason.
 */
#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "host/system_reason.h"

namespace tolvane::host {

FolderLock::FolderLock(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem_ = "cannot open the folder " + folder + " to lock it: " + systemReason(errno);
        return;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        problem_ = "cannot lock the folder " + folder + ": " + systemReason(errno);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

FolderLock::~FolderLock() {
    // There is no explicit unlock: closing the descriptor gives the lock up.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tolvane::host
