/*
 * Runs a program on a pseudo-terminal and collects what it writes. The child's output comes in
 * through pump, which adds it to one growing text; await and finish call it in a loop against a
 * steady-clock deadline. Once finish has reaped the child, the signal and the kill at destruction
 * are held back, as the kernel may give the PID to another process. The parent's side stays open
 * after the child ends, so that its modes can still be read, until hangUp or the destructor closes
 * it.
 */
#include "tests/e2e/terminal_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tolvane::e2e {

TerminalChild::TerminalChild(std::vector<std::string> argv,
                             const std::vector<std::string>& variables) {
    std::vector<char*> arguments;
    for (std::string& argument : argv) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    // putenv keeps the pointer it is given, so these strings must live until execv. TERM comes
    // first, so a TERM among the caller's variables replaces it.
    std::vector<std::string> settings{"TERM=xterm"};
    settings.insert(settings.end(), variables.begin(), variables.end());

    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    // Success here means only that the fork worked; a program that cannot be run shows up later as
    // exit code 127.
    pid_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        for (std::string& setting : settings) ::putenv(setting.data());
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    if (pid_ < 0) terminal_ = -1;
}

TerminalChild::~TerminalChild() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
}

void TerminalChild::type(const std::string& keys) {
    if (terminal_ >= 0) (void)!::write(terminal_, keys.data(), keys.size());
}

// True means that reading may go on, even if nothing came in time, so callers must check the
// deadline themselves. False means that no more can be read.
bool TerminalChild::pump(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    if (terminal_ < 0 || childSideClosed_) return false;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    pollfd ready{terminal_, POLLIN, 0};
    if (::poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0) < 0) return errno == EINTR;
    if (ready.revents == 0) return true;
    char chunk[4096];
    const ssize_t got = ::read(terminal_, chunk, sizeof chunk);
    if (got > 0) {
        screen_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
    if (got < 0 && errno == EINTR) return true;
    // EIO: the child closed its side. This side stays open, for its modes.
    childSideClosed_ = true;
    return false;
}

bool TerminalChild::await(const std::string& text, std::chrono::milliseconds within,
                          std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    const auto found = [&] {
        return screen_.size() >= from && screen_.find(text, from) != std::string::npos;
    };
    while (!found()) {
        if (std::chrono::steady_clock::now() >= deadline || !pump(deadline)) break;
    }
    // Searched once more, since the last read may have brought the text just as the deadline
    // passed.
    return found();
}

termios TerminalChild::modes() const {
    termios modes{};
    if (terminal_ >= 0) ::tcgetattr(terminal_, &modes);
    return modes;
}

void TerminalChild::signal(int number) {
    if (pid_ > 0 && !reaped_) ::kill(pid_, number);
}

void TerminalChild::hangUp() {
    if (terminal_ >= 0) ::close(terminal_);
    terminal_ = -1;
    childSideClosed_ = true;
}

void TerminalChild::awaitExit(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    // A pidfd becomes readable when the process ends, which gives poll something to wait on once
    // the terminal is closed.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    pollfd ended{process, POLLIN, 0};
    if (process >= 0) {
        ::poll(&ended, 1, left > 0 ? static_cast<int>(left) : 0);
        ::close(process);
    } else {
        ::poll(nullptr, 0, 20);  // a kernel without pidfd: look again soon
    }
}

TerminalChild::Ending TerminalChild::finish(std::chrono::milliseconds within) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + within;
    Ending ending;
    while (pid_ > 0 && !reaped_) {
        if (terminal_ < 0) awaitExit(deadline);
        else pump(std::min(deadline, steady_clock::now() + milliseconds(20)));
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            ending.exited = WIFEXITED(status);
            ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
            ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        } else if (steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // The ending keeps its defaults here: not exited, code -1, signal 0. A kill at the
            // deadline thus differs from a signal that came from elsewhere.
            reaped_ = true;
        }
    }
    // Output written just before the end may still be in the terminal, so it is read until the far
    // side closes or 100 ms past the deadline.
    while (pump(steady_clock::now() + milliseconds(100))) {
        if (steady_clock::now() >= deadline + milliseconds(100)) break;
    }
    return ending;
}

}  // namespace tolvane::e2e
