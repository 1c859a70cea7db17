/*
 * Runs a child to its end through posix_spawn and wait4, taking CPU time from the rusage of that
 * one child and wall time from a steady clock around both calls. The result is filled only after
 * the wait succeeds, so a failed spawn or wait keeps the -1 that exitedWithZero tests before it
 * decodes the status.
 */
#include "bench/process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace tolvane::bench {

bool ProcessRun::exitedWithZero() const {
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProcessRun runProcess(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings' own storage, so arguments must stay unchanged until the
    // spawn returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto before = std::chrono::steady_clock::now();
    pid_t child = 0;
    // argv[0] is taken as a path; PATH is not searched.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.status = status;
    return run;
}

}  // namespace tolvane::bench
