// Every way the driver goes away stops what it set moving, then closes the
// link: DISCONNECT, the destructor (also reached at the end of the server's
// pipe, where INDI's driver main exits), and every ending signal but SIGPIPE.
#include "indi/exit_stops.h"

#include <eventloop.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <cstdlib>

#include "host/ending_signals.h"
#include "indi/tolvane_telescope.h"

namespace tolvane::indi {
namespace {

int signalPipe[2] = {-1, -1};
TolvaneTelescope* stoppedTelescope = nullptr;

extern "C" void noteSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing else is safe in a handler; the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void onSignal(int fd, void*) {
    unsigned char byte = 0;
    if (::read(fd, &byte, 1) != 1) return;
    if (stoppedTelescope != nullptr) stoppedTelescope->stopAndClose(strsignal(byte));
    std::fflush(stdout);
    std::_Exit(128 + byte);
}

}  // namespace

bool stopOnSignals(TolvaneTelescope& telescope) {
    if (::pipe(signalPipe) != 0) return false;
    for (int fd : signalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    stoppedTelescope = std::addressof(telescope);
    addCallback(signalPipe[0], onSignal, nullptr);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : host::EndingSignals)
        if (signal != SIGPIPE) ::sigaction(signal, &action, nullptr);
    // A server gone mid-write must not end the driver before it reads the end of its
    // pipe, which then stops what it set moving.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Nothing is said before the link is closed: at the end of the server's pipe the
// first message INDI fails to send ends the process.
void TolvaneTelescope::stopAndClose(const char* why) {
    relinkTimer_.stop();
    for (INDI::Timer& timer : pulseTimer_) timer.stop();
    pulseShown_[0] = pulseShown_[1] = false;
    // The mount session stops what this driver set moving (a move the line cut
    // off after one last try to reach the mount), then closes the link.
    const std::string stops = mount_ != nullptr ? mount_->closeLink() : "";
    if (mount_ != nullptr) owedStops_ = mount_->owedStops();
    mount_.reset();
    session_.reset();
    if (!stops.empty()) LOGF_INFO("%s: %s", why, stops.c_str());
}

}  // namespace tolvane::indi
