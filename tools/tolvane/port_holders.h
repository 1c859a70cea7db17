#pragma once
// Who holds a port another program has locked: the process holding its lock (else,
// for a program that takes none, those of this user that have the device open), and
// how to stop the mount there.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tolvane::cli {

struct PortHolder {
    pid_t pid = 0;
    std::string program;  // its first argument's last part, escaped; "" when unknown
};

// This process left out.
std::vector<PortHolder> portHolders(const std::string& port);
std::string programName(pid_t pid);

// "tolvane (PID 4321)".
std::string holderText(const PortHolder& holder);
// How to stop the mount through that program, one sentence.
std::string howToStopThere(const PortHolder& holder);

}  // namespace tolvane::cli
