#include "tools/tolvane/shell_input.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <iterator>

#include "tools/tolvane/line_editor.h"

namespace tolvane::cli {
namespace {

constexpr int SignalsAwaited[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t signalAwaited = 0;

extern "C" void onSignalAwaited(int number) {
    if (signalAwaited == 0) signalAwaited = number;
}

// While a line is awaited, these signals end the wait: caught without a restart,
// the read under it fails.
class LineWaitSignals {
public:
    LineWaitSignals() {
        signalAwaited = 0;
        struct sigaction action {};
        action.sa_handler = onSignalAwaited;
        sigemptyset(&action.sa_mask);
        for (std::size_t index = 0; index < std::size(SignalsAwaited); ++index) {
            // A signal the caller ignores (nohup) stays ignored.
            ::sigaction(SignalsAwaited[index], nullptr, &previous_[index]);
            if (previous_[index].sa_handler != SIG_IGN)
                ::sigaction(SignalsAwaited[index], &action, nullptr);
        }
    }
    ~LineWaitSignals() {
        for (std::size_t index = 0; index < std::size(SignalsAwaited); ++index)
            ::sigaction(SignalsAwaited[index], &previous_[index], nullptr);
    }
    LineWaitSignals(const LineWaitSignals&) = delete;
    LineWaitSignals& operator=(const LineWaitSignals&) = delete;

private:
    struct sigaction previous_[std::size(SignalsAwaited)]{};
};

class StreamInput final : public ShellInput {
public:
    explicit StreamInput(Console& console) : console_(console) {}
    bool nextLine(std::string& line) override {
        if (console_.terminal) console_.messages << "tolvane> " << std::flush;
        if (&console_.in != &std::cin) return static_cast<bool>(std::getline(console_.in, line));
        const LineWaitSignals signals;
        const bool read = static_cast<bool>(std::getline(console_.in, line));
        endingSignal_ = signalAwaited;
        return read && endingSignal_ == 0;
    }

private:
    Console& console_;
};

}  // namespace

std::unique_ptr<ShellInput> openShellInput(Console& console, ShellCompleter completer) {
    // The editor reads the terminal itself: only when the console's input is that terminal.
    if (&console.in == &std::cin && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) {
        if (auto editor = openLineEditor(std::move(completer), shellHistoryFile())) return editor;
    }
    return std::make_unique<StreamInput>(console);
}

}  // namespace tolvane::cli
