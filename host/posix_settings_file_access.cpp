// The settings file on POSIX systems: links followed, a regular file alone read, the
// XDG configuration folder.
#include "host/settings_file_access.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/atomic_file.h"
#include "host/settings_file.h"
#include "host/system_reason.h"

namespace tolvane::host {
namespace {

// A chain of symbolic links longer than this is taken as a loop, as the kernel does.
constexpr int MostLinksFollowed = 40;

struct FileKind {
    mode_t type;
    const char* name;
};

constexpr FileKind FileKinds[] = {
    {S_IFDIR, "a directory"},    {S_IFIFO, "a FIFO"},    {S_IFCHR, "a character device"},
    {S_IFBLK, "a block device"}, {S_IFSOCK, "a socket"},
};

// Compares only the S_IFMT bits, since the mode carries permissions as well.
const char* kindOf(mode_t mode) {
    for (const FileKind& kind : FileKinds) {
        if ((mode & S_IFMT) == kind.type) return kind.name;
    }
    return "a special file";
}

// Appends to text until read returns 0. On failure text may hold part of the file, and errno is
// still that of the failed read, which readRegularFile relies on.
bool readWhole(int fd, std::string& text) {
    char bytes[16384];
    for (;;) {
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(bytes, static_cast<std::size_t>(got));
    }
}

// Tries HOME, then the user's password entry, then the current folder.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        // pw_dir points into the local buffer; returning a std::string copies it before the buffer
        // goes.
        return found->pw_dir;
    }
    return ".";
}

}  // namespace

// Follows links one at a time, so target ends as the last path in the chain even when nothing
// exists there yet.
bool followLinks(const std::string& path, std::string& target, std::string& problem) {
    target = path;
    for (int followed = 0; followed < MostLinksFollowed; ++followed) {
        char next[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), next, sizeof next - 1);
        if (length < 0) {
            // No link there: a file, nothing, or a missing folder, which load and save explain.
            if (errno == EINVAL || errno == ENOENT || errno == ENOTDIR) return true;
            problem = "cannot be read (" + systemReason(errno) + ")";
            return false;
        }
        const std::string linked(next, static_cast<std::size_t>(length));
        // A relative link counts from the folder holding the link, not from the working directory:
        // /home/u/a.ini linking to dots/b.ini gives /home/u/dots/b.ini.
        target = linked.front() == '/' ? linked : folderOf(target) + "/" + linked;
    }
    problem = "cannot be read (" + systemReason(ELOOP) + ")";
    return false;
}

// Missing is returned without setting problem, so callers can tell an absent file from a refused
// one. The problem texts are predicates, meant to follow a file's name.
FileRead readRegularFile(const std::string& file, std::string& text, std::string& problem) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) return FileRead::Missing;
        problem = "cannot be read (" + systemReason(errno) + ")";
        return FileRead::Refused;
    }
    // Checked before open, because merely opening a device or FIFO can have effects of its own.
    if (!S_ISREG(status.st_mode)) {
        problem = std::string("is ") + kindOf(status.st_mode) + ", not a regular file";
        return FileRead::Refused;
    }
    // Non-blocking, in case something else took the path meanwhile.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        problem = "cannot be read (" + systemReason(errno) + ")";
        return FileRead::Refused;
    }
    // Looks at the opened descriptor itself, as the path may name another file by now than it did
    // at stat.
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool read = regular && readWhole(fd, text);
    // Saved at once, since close may overwrite errno.
    const int readError = errno;
    ::close(fd);
    if (!regular) {
        problem = "is not a regular file";
        return FileRead::Refused;
    }
    if (!read) {
        problem = "cannot be read (" + systemReason(readError) + ")";
        return FileRead::Refused;
    }
    return FileRead::Read;
}

// lstat does not follow links, so a dangling link counts as something there. Other failures, such
// as a folder that may not be searched, also give false.
bool nothingAt(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

std::string defaultSettingsPath() {
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME=/srv/conf the result is /srv/conf/tolvane/settings.ini; with conf, or
    // unset, and HOME=/home/u it is /home/u/.config/tolvane/settings.ini.
    const std::string base = configHome != nullptr && configHome[0] == '/'
                                 ? std::string(configHome)
                                 : homeFolder() + "/.config";
    return base + "/tolvane/settings.ini";
}

}  // namespace tolvane::host
