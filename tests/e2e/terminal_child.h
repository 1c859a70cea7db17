#pragma once
// A program run as a child on a pseudo-terminal, as a person at a terminal runs it:
// what it writes is read from the terminal's other side, keys are typed into it.
// Every wait has a deadline; a child still running at destruction is killed.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <vector>

namespace tolvane::e2e {

class TerminalChild {
public:
    // argv[0] is the program's path; variables ("NAME=value") are added to the
    // environment, with TERM=xterm and an 80x24 terminal.
    TerminalChild(std::vector<std::string> argv, const std::vector<std::string>& variables);
    ~TerminalChild();
    TerminalChild(const TerminalChild&) = delete;
    TerminalChild& operator=(const TerminalChild&) = delete;

    bool started() const { return pid_ > 0; }
    void type(const std::string& keys);
    // Reads until the screen's text since `from` holds text; true when it does.
    bool await(const std::string& text, std::chrono::milliseconds within, std::size_t from = 0);
    // Everything the child wrote to the terminal so far, escape sequences included.
    const std::string& screen() const { return screen_; }
    // The terminal's modes as the child left them.
    termios modes() const;
    void signal(int number);
    // Closes this side, as a terminal window closed or an ssh session dropped: the
    // kernel hangs the terminal up (SIGHUP to the child, EIO on its reads and writes).
    void hangUp();

    struct Ending {
        bool exited = false;
        int exitCode = -1;
        int signal = 0;  // the signal that ended it, 0 when it exited
    };
    // Reads to the end and reaps the child; killed at the deadline.
    Ending finish(std::chrono::milliseconds within);

private:
    bool pump(std::chrono::steady_clock::time_point deadline);
    // After the hang-up: waits until the child ends or the deadline passes.
    void awaitExit(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int terminal_ = -1;
    bool childSideClosed_ = false;
    bool reaped_ = false;
    std::string screen_;
};

}  // namespace tolvane::e2e
