#include "tools/tolvane/shell_input.h"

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

extern "C" void onSignalAwaited(int number) {
    if (signalAwaited == 0) signalAwaited = number;
}

class StreamInput final : public ShellInput {
public:
    explicit StreamInput(Console& console) : console_(console) {}
    bool nextLine(std::string& line) override {
        if (console_.terminal) console_.messages << "tolvane> " << std::flush;
        if (&console_.in != &std::cin) return static_cast<bool>(std::getline(console_.in, line));
        // While a line is awaited, these end the wait: the read under it fails.
        signalAwaited = 0;
        const CaughtSignals signals({SIGINT, SIGTERM, SIGHUP}, onSignalAwaited, true);
        const bool read = readLine(line);
        endingSignal_ = signalAwaited;
        return read && endingSignal_ == 0;
    }

private:
    // The standard input read here, not through std::cin, so that a stop request
    // is heard while a line is awaited.
    bool readLine(std::string& line) {
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return true;
            }
            if (ended_) {
                line = std::move(pending_);
                pending_.clear();
                return !line.empty();
            }
            pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {stopRequestSocket(), POLLIN, 0}};
            if (::poll(ready, 2, -1) < 0) {
                if (errno == EINTR && signalAwaited == 0) continue;
                return false;
            }
            if ((ready[1].revents & POLLIN) != 0) serveStopRequest();
            if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
            char chunk[4096];
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR && signalAwaited == 0) continue;
            if (got < 0) return false;
            if (got == 0) ended_ = true;
            pending_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    Console& console_;
    std::string pending_;  // read, not yet a line
    bool ended_ = false;
};

}  // namespace

void ShellInput::serveStopRequest() {
    if (serveStop_) serveStop_();
    else takeStopRequest();
}

std::unique_ptr<ShellInput> openShellInput(Console& console, ShellCompleter completer) {
    // The editor reads the terminal itself: only when the console's input is that terminal.
    if (&console.in == &std::cin && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) {
        if (auto editor = openLineEditor(std::move(completer), shellHistoryFile())) return editor;
    }
    return std::make_unique<StreamInput>(console);
}

}  // namespace tolvane::cli
