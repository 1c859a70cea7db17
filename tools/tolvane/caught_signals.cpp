/*
 * Installs one handler for a list of signals and keeps each action it replaces, so that giveBack,
 * called directly or by the destructor, can restore them.
 */
#include "tools/tolvane/caught_signals.h"

namespace tolvane::cli {

CaughtSignals::CaughtSignals(const std::vector<int>& signals, void (*handler)(int),
                             bool keepIgnored) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // One at a time: the handler is not entered again for another of them.
    for (int number : signals) sigaddset(&action.sa_mask, number);
    for (int number : signals) {
        Previous previous{number, {}};
        ::sigaction(number, nullptr, &previous.action);
        // Not recorded either, so giveBack leaves the ignored signal alone.
        if (keepIgnored && previous.action.sa_handler == SIG_IGN) continue;
        ::sigaction(number, &action, nullptr);
        previous_.push_back(previous);
    }
}

void CaughtSignals::giveBack() {
    for (const Previous& previous : previous_)
        ::sigaction(previous.number, &previous.action, nullptr);
    // Emptied so that a later call, as from the destructor, restores nothing twice.
    previous_.clear();
}

}  // namespace tolvane::cli
