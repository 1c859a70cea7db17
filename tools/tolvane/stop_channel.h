#pragma once
// The way a second tolvane asks the one holding a port to stop the mount: a Unix
// socket named after the device, in a folder only this user may enter
// ($XDG_RUNTIME_DIR/tolvane, else /tmp/tolvane-UID). The asker writes the one
// request; the holder answers one line: whether the mount stands, and the sentence.
#include <string>
#include <string_view>

namespace tolvane::cli {

inline constexpr std::string_view StopRequestText = "stop\n";
// The longest answer line taken, its line break included.
inline constexpr std::size_t LongestStopAnswer = 1024;

// The socket's path for the device port names (through any symbolic link), or ""
// with problem set: the port is no device, or the folder is not this user's own
// (another owner, a symbolic link, others may enter it). makeFolder: the folder is
// made when missing.
std::string stopChannelPath(const std::string& port, bool makeFolder, std::string& problem);

struct StopAnswer {
    bool standing = false;  // the holder's stop left the mount standing
    std::string sentence;   // what the stop did, in the holder's words
};

// "stopped <sentence>\n" or "failed <sentence>\n"; the sentence on one line.
std::string stopAnswerLine(const StopAnswer& answer);
// False for a line that is neither.
bool readStopAnswer(std::string_view line, StopAnswer& answer);

}  // namespace tolvane::cli
