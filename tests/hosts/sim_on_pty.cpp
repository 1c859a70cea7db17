/*
 * Makes a fresh temporary folder, starts the simulator and takes its first line of output as the
 * sign that it is up. The destructor lets go of the process before it removes the folder.
 */
#include "tests/hosts/sim_on_pty.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace tolvane::hosts {

bool SimOnPty::start(const std::string& folderPrefix, const std::vector<std::string>& arguments,
                     std::string& problem) {
    // mkdtemp writes the chosen name over the six X's, so this string becomes the folder's path.
    std::string pattern = folderPrefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem = "no folder for the rig";
        return false;
    }
    folder_ = pattern;
    std::vector<std::string> argv{TOLVANE_SIM_PROGRAM, "--wire-log", wireLog(), "--link", device()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<e2e::ChildProcess>(argv);
    if (process_->firstLine(std::chrono::seconds(5)).empty()) {
        problem = "tolvane-sim printed no device: " + process_->errorOutput();
        return false;
    }
    return true;
}

SimOnPty::~SimOnPty() {
    process_.reset();
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!folder_.empty() && std::getenv("TOLVANE_KEEP_HOSTS_FOLDERS") == nullptr)
        std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tolvane::hosts
