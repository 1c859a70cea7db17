/*
 * Finds which other processes hold a port and words that for a person. portHolders identifies the
 * port by its device node and looks for locks on that node in /proc/locks; only when that yields
 * nobody does it search the open descriptors of the running processes. Both routes name a process
 * through programName, and that name later selects the advice in howToStopThere. Nothing is kept
 * between calls, so a holder may have ended by the time its text is printed.
 */
#include "tools/tolvane/port_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>

#include "tools/tolvane/echoed_argument.h"

namespace tolvane::cli {
namespace {

struct StopAdvice {
    const char* program;
    const char* how;  // {pid} stands for its PID
};

// Every one of our hosts stops what it started when it is ended.
constexpr StopAdvice Advice[] = {
    {"tolvane",
     "Ctrl-C in its terminal, or kill -TERM {pid}, stops what it started"},
    {"indi_tolvane_telescope",
     "abort from an INDI client (TELESCOPE_ABORT_MOTION), or end it with kill -TERM {pid}, "
     "which stops what it started"},
    {"tolvane-alpaca",
     "abort from an Alpaca client (AbortSlew), or end it with kill -TERM {pid}, which stops "
     "what its clients started"},
};

bool holdsDevice(const std::string& pid, dev_t device) {
    const std::string folder = "/proc/" + pid + "/fd";
    DIR* descriptors = ::opendir(folder.c_str());
    if (descriptors == nullptr) return false;  // gone, or another user's
    bool holds = false;
    while (const dirent* entry = ::readdir(descriptors)) {
        struct stat opened {};
        if (entry->d_name[0] == '.') continue;
        // Flags of 0 follow the descriptor's link to the open file, whose device number is
        // compared instead of a path, so a port opened through a by-id link still matches. A
        // descriptor closed since readdir listed it fails here and is passed over.
        if (::fstatat(::dirfd(descriptors), entry->d_name, &opened, 0) == 0 &&
            S_ISCHR(opened.st_mode) && opened.st_rdev == device) {
            holds = true;
            break;
        }
    }
    ::closedir(descriptors);
    return holds;
}

// Picks the process folders out of /proc: "1234" passes, "self" does not, so std::stol is given
// digits only.
bool isNumber(const char* name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name) {
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
    }
    return true;
}

}  // namespace

std::string programName(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    // Arguments in cmdline are separated by NUL bytes, so this reads the first alone:
    // "/usr/bin/tolvane", cut to "tolvane" below. If the process is gone, first stays empty.
    std::getline(file, first, '\0');
    const std::size_t slash = first.rfind('/');
    if (slash != std::string::npos) first.erase(0, slash + 1);
    return first.empty() ? "" : echoed(first);
}

std::vector<PortHolder> portHolders(const std::string& port) {
    std::vector<PortHolder> holders;
    struct stat device {};
    if (::stat(port.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return holders;
    const pid_t self = ::getpid();
    // The port's lock names its holder, whoever's it is:
    // "1: FLOCK ADVISORY WRITE 1234 00:19:3 0 EOF".
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        long pid = 0;
        unsigned int major = 0;
        unsigned int minor = 0;
        unsigned long inode = 0;
        // Major and minor are hexadecimal: 00:19:3 is major 0, minor 25, inode 3. A waiter's line
        // has "->" before FLOCK and does not match, so only holders are taken.
        if (std::sscanf(line.c_str(), "%*s FLOCK %*s %*s %ld %x:%x:%lu", &pid, &major, &minor,
                        &inode) != 4)
            continue;
        // A lock belongs to the node as a file, hence st_dev and st_ino; the descriptor search
        // below compares st_rdev, the device the node stands for.
        if (::makedev(major, minor) != device.st_dev || inode != device.st_ino || pid == self)
            continue;
        holders.push_back({static_cast<pid_t>(pid), programName(static_cast<pid_t>(pid))});
    }
    if (!holders.empty()) return holders;
    // A program that takes no lock but keeps others out: those that have the port open.
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) return holders;
    while (const dirent* entry = ::readdir(processes)) {
        if (!isNumber(entry->d_name)) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(entry->d_name));
        if (pid == self || !holdsDevice(entry->d_name, device.st_rdev)) continue;
        holders.push_back({pid, programName(pid)});
    }
    ::closedir(processes);
    return holders;
}

std::string holderText(const PortHolder& holder) {
    const std::string pid = "PID " + std::to_string(holder.pid);
    return holder.program.empty() ? pid : holder.program + " (" + pid + ")";
}

std::string howToStopThere(const PortHolder& holder) {
    std::string how = "stop the mount from that program, or at the hand controller";
    for (const StopAdvice& advice : Advice) {
        if (holder.program == advice.program) how = advice.how;
    }
    const std::string mark = "{pid}";
    const std::size_t at = how.find(mark);
    // The general advice has no {pid} and stays as it is; for PID 4321 the others say "kill -TERM
    // 4321".
    if (at != std::string::npos) how.replace(at, mark.size(), std::to_string(holder.pid));
    return how;
}

}  // namespace tolvane::cli
