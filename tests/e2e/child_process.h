#pragma once
// A program run as a child with its standard output and error read through pipes.
// Every wait has a deadline; a child still running at destruction is killed.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tolvane::e2e {

class ChildProcess {
public:
    // argv[0] is the program's path; the child reads input (a few kilobytes at most)
    // on its standard input, then end of file. The variables named in unset are
    // left out of the child's environment.
    explicit ChildProcess(std::vector<std::string> argv, const std::string& input = "",
                          const std::vector<std::string>& unset = {});
    // As above, but standard input stays open for sendInput until closeInput or finish.
    struct KeepInputOpen {};
    ChildProcess(std::vector<std::string> argv, KeepInputOpen,
                 const std::vector<std::string>& unset = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads until output or error holds text, or within has passed; true when it does.
    bool awaitOutput(const std::string& text, std::chrono::milliseconds within);
    bool awaitError(const std::string& text, std::chrono::milliseconds within);
    // Everything read from standard output and standard error so far.
    const std::string& output() const { return outputText_; }
    const std::string& errorOutput() const { return errorText_; }
    // The first line of standard output (without its line break); "" at the deadline.
    std::string firstLine(std::chrono::milliseconds within);

    // Reads to the end and reaps the child; killed at the deadline (exited then false).
    struct Ending {
        bool exited = false;
        int exitCode = -1;
        int signal = 0;  // that ended it, 0 when it exited
        std::string output;
        std::string error;
    };
    Ending finish(std::chrono::milliseconds within);

    void signal(int number);
    // More standard input, for a child started with KeepInputOpen; false when it is gone.
    bool sendInput(const std::string& text);
    void closeInput();

private:
    void spawn(std::vector<std::string> argv, const std::string& input,
               const std::vector<std::string>& unset, bool keepInputOpen);
    // Reads what is there, waiting at most until deadline; false when both pipes ended.
    bool pump(std::chrono::steady_clock::time_point deadline);
    bool awaitIn(const std::string& buffer, const std::string& text,
                 std::chrono::milliseconds within);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    bool reaped_ = false;
    std::string outputText_;
    std::string errorText_;
};

}  // namespace tolvane::e2e
