#include "tools/tolvane/interrupt_watch.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <fcntl.h>

#include <cerrno>

namespace tolvane::cli {
namespace {

// The handler may only write to a pipe; the waiting side polls it.
int wakeRead = -1;
int wakeWrite = -1;
volatile sig_atomic_t caught = 0;
struct sigaction previous {};

extern "C" void onInterrupt(int) {
    caught = 1;
    const char byte = 1;
    const int savedErrno = errno;
    if (wakeWrite >= 0) (void)!::write(wakeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

InterruptWatch::InterruptWatch() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = ends[0];
        wakeWrite = ends[1];
    }
    caught = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous);
}

InterruptWatch::~InterruptWatch() {
    ::sigaction(SIGINT, &previous, nullptr);
    if (wakeRead >= 0) ::close(wakeRead);
    if (wakeWrite >= 0) ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

bool InterruptWatch::waitUntil(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    while (caught == 0) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) break;
        pollfd wake{wakeRead, POLLIN, 0};
        const int ready = ::poll(&wake, wakeRead >= 0 ? 1 : 0, static_cast<int>(left) + 1);
        if (ready < 0 && errno != EINTR) break;
    }
    return caught != 0;
}

bool InterruptWatch::interrupted() const { return caught != 0; }

}  // namespace tolvane::cli
