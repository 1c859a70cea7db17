#include <pthread.h>

#include <csignal>

#include "alpaca/ending_signals.h"
#include "host/ending_signals.h"

namespace tolvane::alpaca {
namespace {

sigset_t endingSet() {
    sigset_t signals;
    sigemptyset(&signals);
    // A terminal closed, a pipe's reader gone: every way out stops what clients
    // started. A write to a closed socket gets EPIPE, as the signal stays
    // pending on the thread that wrote.
    for (int signal : host::EndingSignals) sigaddset(&signals, signal);
    return signals;
}

}  // namespace

const char* endingSignalsText() { return "SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE"; }

EndingSignals::EndingSignals() {
    const sigset_t signals = endingSet();
    // Every thread started from here on leaves these signals to sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

EndingSignals::~EndingSignals() = default;

Ending EndingSignals::wait() {
    const sigset_t signals = endingSet();
    int signal = 0;
    sigwait(&signals, &signal);
    return {signal, "signal " + std::to_string(signal)};
}

}  // namespace tolvane::alpaca
