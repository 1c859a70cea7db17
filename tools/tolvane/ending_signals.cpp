#include "tools/tolvane/ending_signals.h"

#include <signal.h>

#include "host/ending_signals.h"
#include "host/found_terminal_modes.h"

namespace tolvane::cli {
namespace {

// Reset to the default by SA_RESETHAND: the signal, raised again, ends the program
// once the handler returns.
extern "C" void onEndingSignal(int number) {
    host::restoreFoundModes();
    ::raise(number);
}

}  // namespace

void restoreTerminalsBeforeEnding() {
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int number : host::EndingSignals) {
        struct sigaction current {};
        // A signal the caller ignores (nohup) stays ignored.
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
    }
}

}  // namespace tolvane::cli
