/*
 * Supplies the shell's lines while still hearing signals and stop requests. For the standard
 * input, nextLine catches the signals, then readLine polls the input, the stop request socket and
 * a pipe that the signal handler writes to; bytes gather in pending_ until they hold a line. The
 * handler reaches its state through file-level variables, so only one StreamInput may exist at a
 * time. Other streams are read with a plain getline.
 */
#include "tools/tolvane/shell_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "tools/tolvane/caught_signals.h"
#include "tools/tolvane/line_editor.h"
#include "tools/tolvane/stop_requests.h"

namespace tolvane::cli {
namespace {

volatile sig_atomic_t signalAwaited = 0;
int awaitedWake = -1;  // the handler's byte wakes the wait

extern "C" void onSignalAwaited(int number) {
    // The first signal is kept: SIGTERM followed by SIGHUP is reported as SIGTERM.
    if (signalAwaited == 0) signalAwaited = number;
    // The handler may run just before interrupted code reads errno, so the write below must not
    // change it.
    const int savedErrno = errno;
    const char byte = 1;
    if (awaitedWake >= 0) (void)!::write(awaitedWake, &byte, 1);
    errno = savedErrno;
}

class StreamInput final : public ShellInput {
public:
    explicit StreamInput(Console& console) : ShellInput(console.out), console_(console) {
        int ends[2];
        // Non-blocking, so that the handler's write cannot hang on a full pipe. If no pipe can be
        // made, both ends stay -1 and the handler only sets signalAwaited.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead_ = ends[0];
            awaitedWake = ends[1];
        }
    }
    ~StreamInput() override {
        if (wakeRead_ >= 0) ::close(wakeRead_);
        if (awaitedWake >= 0) ::close(awaitedWake);
        awaitedWake = -1;
    }
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    bool nextLine(std::string& line) override {
        if (&console_.in != &std::cin) {
            results_.flush();
            prompt();
            return static_cast<bool>(std::getline(console_.in, line));
        }
        // While a line is awaited, these end the wait.
        signalAwaited = 0;
        const CaughtSignals signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, onSignalAwaited, true);
        results_.flush();
        prompt();
        const bool read = readLine(line);
        endingSignal_ = signalAwaited;
        // A line that arrived together with a signal is dropped, so it is not run once the shell
        // is to end.
        return read && endingSignal_ == 0;
    }

private:
    // The standard input read here, not through std::cin, so that a stop request
    // is heard while a line is awaited.
    bool readLine(std::string& line) {
        for (;;) {
            if (signalAwaited != 0) return false;
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                // One read may bring several lines: from "info\nstatus\npark" this call returns
                // "info", the next "status", and "park" waits for its line break or the end of the
                // input.
                line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return true;
            }
            if (ended_) {
                line = std::move(pending_);
                pending_.clear();
                return !line.empty();
            }
            // A signal that lands after the check above but before poll has left its byte in the
            // pipe, so poll returns at once instead of waiting for input.
            pollfd ready[3] = {{STDIN_FILENO, POLLIN, 0},
                               {stopRequestSocket(), POLLIN, 0},
                               {wakeRead_, POLLIN, 0}};
            if (::poll(ready, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if ((ready[2].revents & POLLIN) != 0) return false;
            if ((ready[1].revents & POLLIN) != 0) serveStopRequest();
            if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) ended_ = true;
            pending_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    void prompt() {
        if (console_.terminal) console_.messages << "tolvane> " << std::flush;
    }

    Console& console_;
    int wakeRead_ = -1;
    std::string pending_;  // read, not yet a line
    bool ended_ = false;
};

}  // namespace

// The waiting request must be taken either way, or poll would report it again at once.
void ShellInput::serveStopRequest() {
    if (serveStop_) serveStop_();
    else takeStopRequest();
}

std::unique_ptr<ShellInput> openShellInput(Console& console, ShellCompleter completer) {
    // The editor reads the terminal itself: only when the console's input is that terminal.
    if (&console.in == &std::cin && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) {
        if (auto editor = openLineEditor(std::move(completer), shellHistoryFile(), console.out))
            return editor;
    }
    return std::make_unique<StreamInput>(console);
}

}  // namespace tolvane::cli
