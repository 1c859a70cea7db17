#pragma once
// Programs the whole-system benchmarks start beside themselves, and a free port
// on loopback for them to listen on.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tolvane::bench {

// argv[0] is the program's path; standard output goes to outputPath, errors nowhere.
pid_t spawn(const std::vector<std::string>& argv, const std::string& outputPath = "/dev/null");
// The exit code, or -1 when the child did not exit by itself.
int waitFor(pid_t pid);
// SIGTERM, then reaped.
void stop(pid_t pid);
// A TCP port on 127.0.0.1 that nobody listens on now; 0 when none could be had.
int freePort();

}  // namespace tolvane::bench
