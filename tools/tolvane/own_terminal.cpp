#include "tools/tolvane/own_terminal.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tolvane::cli {
namespace {

constexpr unsigned TtyMajor = 5;  // /dev/tty: whatever the controlling terminal is
constexpr unsigned TtyMinor = 0;

// The controlling terminal's device number, field 7 of /proc/self/stat; 0 when none.
dev_t controllingTerminal() {
    std::ifstream stat("/proc/self/stat");
    std::string text;
    std::getline(stat, text);
    // The command name, field 2, is in parentheses and may hold spaces.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::string state;
    long parent = 0;
    long group = 0;
    long session = 0;
    long terminal = 0;
    std::istringstream fields(text.substr(nameEnd + 1));
    if (!(fields >> state >> parent >> group >> session >> terminal)) return 0;
    const auto number = static_cast<unsigned long>(terminal);
    return makedev((number >> 8) & 0xfff, (number & 0xff) | ((number >> 12) & 0xfff00));
}

}  // namespace

bool isOwnTerminal(const struct stat& device) {
    if (!S_ISCHR(device.st_mode)) return false;
    if (device.st_rdev == makedev(TtyMajor, TtyMinor)) return true;
    const dev_t controlling = controllingTerminal();
    if (controlling != 0 && device.st_rdev == controlling) return true;
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open {};
        if (::isatty(stream) == 1 && ::fstat(stream, &open) == 0 && S_ISCHR(open.st_mode) &&
            open.st_rdev == device.st_rdev)
            return true;
    }
    return false;
}

}  // namespace tolvane::cli
