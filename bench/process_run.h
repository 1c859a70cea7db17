#pragma once
// One child process, spawned with its output thrown away and waited for.
#include <string>
#include <vector>

namespace tolvane::bench {

struct ProcessRun {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;  // the child's user and system time
    int status = -1;          // as wait4 gives it; -1 when it could not run

    bool exitedWithZero() const;
};

ProcessRun runProcess(const std::vector<std::string>& arguments);

}  // namespace tolvane::bench
