/*
 * Creates, replaces and removes the link by looking at the link itself and never at what it leads
 * to. linkPathProblem decides whether a path may be used, and pointLink asks it before touching
 * anything. Removal instead compares the link's target with the caller's device, so a link since
 * pointed elsewhere stays.
 */
#include "sim/device_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolvane::sim {
namespace {

constexpr char PseudoTerminalFolder[] = "/dev/pts/";

// Where a symbolic link points; "" when path is no symbolic link.
std::string linkTarget(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    // readlink adds no terminating zero, so the length it returns sets the end of the string.
    if (length <= 0) return "";
    return std::string(target, static_cast<std::size_t>(length));
}

// "/dev/pts/7": by its name, since a dead simulator's terminal is gone.
bool namesPseudoTerminal(const std::string& target) {
    // sizeof counts the literal's closing zero, hence the 1 taken off.
    const std::size_t prefix = sizeof PseudoTerminalFolder - 1;
    return target.size() > prefix && target.compare(0, prefix, PseudoTerminalFolder) == 0 &&
           target.find_first_not_of("0123456789", prefix) == std::string::npos;
}

}  // namespace

std::string linkPathProblem(const std::string& path) {
    struct stat status {};
    // lstat does not follow the link, so one whose terminal is gone is still found here instead of
    // looking like an empty path.
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return "";
        return "cannot look at the link path " + path + ": " + std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return "the link path " + path +
               " is a directory; give the path of the link to make, e.g. " + path +
               (path.back() == '/' ? "" : "/") + "mount";
    }
    if (S_ISLNK(status.st_mode) && namesPseudoTerminal(linkTarget(path))) return "";
    return "the link path " + path +
           " already exists and is not a simulator's link to a pseudo-terminal; it is left as it "
           "is";
}

bool pointLink(const std::string& path, const std::string& device, std::string& error) {
    error = linkPathProblem(path);
    if (!error.empty()) return false;
    // A new link beside it, renamed over the old one: the path never names nothing.
    const std::string fresh = path + ".new-" + std::to_string(::getpid());
    if (::symlink(device.c_str(), fresh.c_str()) != 0) {
        error = "cannot make the link " + path + ": " + std::strerror(errno);
        return false;
    }
    // If this fails, the old link is still in place and only the temporary one has to go.
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        error = "cannot make the link " + path + ": " + std::strerror(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

void removeLinkTo(const std::string& path, const std::string& device) {
    // linkTarget gives "" for anything that is no link, so without the test for an empty device an
    // ordinary file would match and be deleted.
    if (!device.empty() && linkTarget(path) == device) ::unlink(path.c_str());
}

}  // namespace tolvane::sim
