#pragma once
// Signals handed to one handler while this lives, and given back as they were.
// No call a signal interrupts is restarted: a wait on a line ends with it.
#include <signal.h>

#include <vector>

namespace tolvane::cli {

class CaughtSignals {
public:
    // keepIgnored: a signal the caller ignores (nohup) stays ignored.
    CaughtSignals(const std::vector<int>& signals, void (*handler)(int),
                  bool keepIgnored = false);
    ~CaughtSignals() { giveBack(); }
    CaughtSignals(const CaughtSignals&) = delete;
    CaughtSignals& operator=(const CaughtSignals&) = delete;

    // Before the signal's own ending: raised again, it does what it did before.
    void giveBack();

private:
    struct Previous {
        int number;
        struct sigaction action;
    };
    std::vector<Previous> previous_;
};

}  // namespace tolvane::cli
