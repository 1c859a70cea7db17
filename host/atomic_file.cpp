/*
 * Replaces a file by writing the whole new text to a temporary neighbour, syncing it and renaming
 * it into place, so a reader opening the path never meets half-written text. The folder is created
 * first and synced last. Each failing step after the temporary file exists removes it again and
 * reports the system's reason.
 */
#include "host/atomic_file.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/system_reason.h"

namespace tolvane::host {
namespace {

// A write may take only part of the text, so the loop goes on from what was accepted: after 4096
// of 10000 bytes, the next call offers 5904. An interrupted call is repeated, and a result of 0
// counts as failure so that the loop cannot spin forever.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Over a file-size limit (RLIMIT_FSIZE) a write raises SIGXFSZ, which ends the process:
// held back, the write fails with EFBIG instead and the signal is taken here.
class FileSizeSignalHeld {
public:
    // Blocks the signal for the calling thread only and remembers that thread's earlier mask.
    FileSizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &signal_, &previous_);
    }
    ~FileSizeSignalHeld() {
        const timespec now{0, 0};
        // With a zero timeout this takes a pending signal without waiting. It must come before the
        // old mask returns, or the signal would be delivered at that moment.
        while (::sigtimedwait(&signal_, nullptr, &now) > 0) {}
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t signal_{};
    sigset_t previous_{};
};

// The rename itself is only durable once the folder's entry is on disk.
void syncFolder(const std::string& folder) {
    // Failure is ignored because the new file is already in place by then.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates one prefix after another: "/a/b" gives "/a", then "/a/b". The search starts at index 1,
// which skips a leading slash. An empty folder creates nothing and fails the check at the end.
bool makeFolders(const std::string& folder, std::string& error) {
    std::size_t next = 0;
    while (next != std::string::npos) {
        next = folder.find('/', next + 1);
        const std::string prefix = folder.substr(0, next);
        if (prefix.empty()) continue;
        // EEXIST is also what mkdir says of a plain file with that name, which is why the result
        // is checked with stat below.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + prefix + ": " + systemReason(errno);
            return false;
        }
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

bool replaceFileAtomically(const std::string& path, const std::string& text,
                           const std::string& setAsidePath, std::string& error) {
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, error)) return false;

    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems.
    std::string nameTemplate = path + ".XXXXXX";
    std::vector<char> tempName(nameTemplate.begin(), nameTemplate.end());
    tempName.push_back('\0');
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot create a temporary file in " + folder + ": " + systemReason(errno);
        return false;
    }
    // Keep the old file's permissions; a new file is readable by all, as config files are.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;

    bool written = false;
    int systemError = 0;
    {
        const FileSizeSignalHeld held;
        // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly. The sync
        // must precede the rename, or a crash could leave the new name on contents that never
        // reached the disk.
        written = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
        // Saved at once, since the signal handling, close and unlink that follow may change errno.
        systemError = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        systemError = errno;
    }
    if (!written) {
        error = "cannot write " + std::string(tempName.data()) + ": " + systemReason(systemError);
        ::unlink(tempName.data());
        return false;
    }
    // ENOENT only means there is no old file to set aside, as on a first save.
    if (!setAsidePath.empty() && ::rename(path.c_str(), setAsidePath.c_str()) != 0 &&
        errno != ENOENT) {
        error = "cannot move " + path + " aside to " + setAsidePath + ": " + systemReason(errno);
        ::unlink(tempName.data());
        return false;
    }
    if (::rename(tempName.data(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + systemReason(errno);
        ::unlink(tempName.data());
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace tolvane::host
