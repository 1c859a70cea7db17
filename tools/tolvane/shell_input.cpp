#include "tools/tolvane/shell_input.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "tools/tolvane/caught_signals.h"
#include "tools/tolvane/line_editor.h"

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
