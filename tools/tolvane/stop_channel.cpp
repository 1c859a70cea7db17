/*
 * Works out where the stop socket of a serial device lives, and packs the holder's answer into one
 * line and back. The path is built from the device's major and minor numbers, and is handed out
 * only after the folder passed its checks. Writer and reader share the same two heads, which keeps
 * both ends of the format in step.
 */
#include "tools/tolvane/stop_channel.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/system_reason.h"

namespace tolvane::cli {
namespace {

constexpr std::string_view Stopped = "stopped ";
constexpr std::string_view Failed = "failed ";

std::string requestFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to the folder in /tmp, whose name carries
    // the effective user id to keep users apart.
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/tolvane";
    return "/tmp/tolvane-" + std::to_string(::geteuid());
}

// "" when only this user may enter folder, or it is not there and need not be.
std::string folderProblem(const std::string& folder, bool mustBeThere) {
    struct stat found {};
    if (::lstat(folder.c_str(), &found) != 0 && errno == ENOENT && !mustBeThere) return "";
    // lstat does not follow a symbolic link, so a link fails the folder test below wherever it
    // points.
    if (::lstat(folder.c_str(), &found) != 0)
        return "the folder of stop requests " + folder + " cannot be read (" +
               host::systemReason(errno) + ")";
    if (!S_ISDIR(found.st_mode)) return "the folder of stop requests " + folder + " is no folder";
    if (found.st_uid != ::geteuid())
        return "the folder of stop requests " + folder + " belongs to another user";
    if ((found.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "the folder of stop requests " + folder + " is open to other users";
    return "";
}

}  // namespace

std::string stopChannelPath(const std::string& port, bool makeFolder, std::string& problem) {
    problem.clear();
    struct stat device {};
    if (::stat(port.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) {
        problem = port + " is no device";
        return "";
    }
    const std::string folder = requestFolder();
    // A folder that is already there is no failure here; folderProblem judges its owner and mode
    // next.
    if (makeFolder && ::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        problem = "the folder of stop requests " + folder + " cannot be made (" +
                  host::systemReason(errno) + ")";
        return "";
    }
    problem = folderProblem(folder, makeFolder);
    if (!problem.empty()) return "";
    return folder + "/port-" + std::to_string(major(device.st_rdev)) + "-" +
           std::to_string(minor(device.st_rdev));
}

std::string stopAnswerLine(const StopAnswer& answer) {
    std::string line(answer.standing ? Stopped : Failed);
    // A line break inside the sentence would end the answer early for its reader.
    for (const char c : answer.sentence) line += c == '\n' || c == '\r' ? ' ' : c;
    // Leaves room for the line break: a longer line is cut to 1023 bytes, 1024 with the break.
    if (line.size() >= LongestStopAnswer) line.resize(LongestStopAnswer - 1);
    return line + "\n";
}

bool readStopAnswer(std::string_view line, StopAnswer& answer) {
    // Without its line break the answer may have been cut short, so it is not taken and answer
    // stays untouched.
    if (line.empty() || line.back() != '\n') return false;
    line.remove_suffix(1);
    for (const std::string_view head : {Stopped, Failed}) {
        if (line.substr(0, head.size()) != head) continue;
        answer.standing = head == Stopped;
        answer.sentence = std::string(line.substr(head.size()));
        return true;
    }
    return false;
}

}  // namespace tolvane::cli
