/*
 * Turns the signals that would end the program, or another process's stop request, into an early
 * end of a timed wait. The handler records the first signal and writes a byte to a pipe, and
 * waitUntil polls that pipe beside the stop-request socket. Pipe and caught number belong to the
 * whole process, so two watches must not live at once. The signal that ends the run is kept apart
 * from them and outlasts the watch.
 */
#include "tools/tolvane/interrupt_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "host/ending_signals.h"

namespace tolvane::cli {
namespace {

struct WatchedSignal {
    int number;
    const char* ending;  // what it did to the motion
};

constexpr WatchedSignal WatchedSignals[] = {
    {SIGINT, "was interrupted"},
    {SIGTERM, "was ended by SIGTERM"},
    {SIGHUP, "was ended by SIGHUP (the terminal went away)"},
    {SIGPIPE, "was ended by SIGPIPE (its output went away)"},
    {SIGQUIT, "was ended by SIGQUIT"},
};

// The handler only notes the signal and writes to a pipe; the waiting side polls it.
int wakeRead = -1;
int wakeWrite = -1;
volatile sig_atomic_t caught = 0;
int runEndingSignal = 0;

extern "C" void onSignal(int number) {
    // The first signal wins: a SIGTERM after Ctrl-C leaves SIGINT as the one named and passed on.
    if (caught == 0) caught = number;
    const char byte = 1;
    const int savedErrno = errno;
    if (wakeWrite >= 0) (void)!::write(wakeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

// Every ending signal of every host (host/ending_signals.h), with its words here.
static_assert(sizeof WatchedSignals / sizeof WatchedSignals[0] ==
              sizeof host::EndingSignals / sizeof host::EndingSignals[0]);

InterruptWatch::InterruptWatch() {
    int ends[2];
    // Non-blocking, so a full pipe cannot stall the handler. Nobody drains it, as caught stays set
    // until the next watch.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
    }
    // Cleared before the handlers go in: a signal arriving right after that is kept.
    caught = 0;
    std::vector<int> numbers;
    for (const WatchedSignal& watched : WatchedSignals) numbers.push_back(watched.number);
    signals_.emplace(numbers, onSignal);
}

InterruptWatch::~InterruptWatch() {
    // Handlers go first, else a late signal could write to a closed or reused descriptor.
    signals_.reset();
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

bool InterruptWatch::waitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    while (!interrupted()) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) break;
        pollfd ready[2] = {{wakeRead, POLLIN, 0}, {stopRequestSocket(), POLLIN, 0}};
        // The count is cut to whole milliseconds, so 1500.7 ms left waits 1501, not 1500. A signal
        // landing just before poll has left its byte in the pipe, which wakes it at once.
        const int woken = ::poll(ready, 2, static_cast<int>(left) + 1);
        if (woken < 0 && errno != EINTR) break;
        if (woken <= 0 || (ready[1].revents & POLLIN) == 0) continue;
        if (std::optional<StopRequest> taken = takeStopRequest())
            stopAsked_.emplace(std::move(*taken));
    }
    return interrupted();
}

bool InterruptWatch::interrupted() const { return caught != 0 || stopAsked_; }

void InterruptWatch::answerStopRequest(const StopAnswer& answer) {
    if (stopAsked_) stopAsked_->answer(answer);
}

int InterruptWatch::signal() const { return caught; }

std::string InterruptWatch::endingText() const {
    if (caught == 0 && stopAsked_)
        return "was stopped at the request of " + stopAsked_->askerText();
    for (const WatchedSignal& watched : WatchedSignals) {
        if (watched.number == caught) return watched.ending;
    }
    return "was not interrupted";
}

void InterruptWatch::endRunBySignal() const {
    if (caught != 0) cli::endRunBySignal(caught);
}

int signalEndingTheRun() { return runEndingSignal; }

void endRunBySignal(int signal) { runEndingSignal = signal; }

void forgetSignalEnding() { runEndingSignal = 0; }

}  // namespace tolvane::cli
