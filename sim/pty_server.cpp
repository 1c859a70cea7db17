/*
 * Carries bytes between a pseudo-terminal that a host program opens and a MountSimulator. start
 * opens the terminal on the caller's thread and launches serve, a loop that sleeps in ppoll,
 * passes host bytes to the mount and writes back the replies that are due. The mount's port
 * generation ties the two together: once it differs from servedGeneration_, the terminal is
 * closed, and a new one is opened when the port is present. The descriptors belong to the serving
 * thread while it runs; other threads reach it through stopping_ and the wake pipe, and read the
 * path under pathMutex_.
 */
#include "sim/pty_server.h"

#include "sim/device_link.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace tolvane::sim {
namespace {

struct SpeedCode {
    speed_t code;
    int baud;
};

constexpr std::array<SpeedCode, 10> SpeedCodes = {{
    {B1200, 1200},
    {B2400, 2400},
    {B4800, 4800},
    {B9600, 9600},
    {B19200, 19200},
    {B38400, 38400},
    {B57600, 57600},
    {B115200, 115200},
    {B230400, 230400},
    {B460800, 460800},
}};

// A speed missing from the table gives 0, as lineBaud also does when the terminal cannot be read.
int baudOf(speed_t code) {
    for (const SpeedCode& entry : SpeedCodes)
        if (entry.code == code) return entry.baud;
    return 0;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// ppoll rejects a negative timeout, so a moment already past becomes zero and the poll returns at
// once. A span of 1.5 s becomes 1 second and 500,000,000 nanoseconds.
timespec timespecOf(SimTime span) {
    if (span < SimTime::zero()) span = SimTime::zero();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

}  // namespace

PtyServer::PtyServer(std::shared_ptr<MountSimulator> mount, std::string linkPath)
    : mount_(std::move(mount)), linkPath_(std::move(linkPath)) {}

PtyServer::~PtyServer() { stop(); }

bool PtyServer::start(std::string& error) {
    if (thread_.joinable()) return true;
    if (!linkPath_.empty()) {
        error = linkPathProblem(linkPath_);
        if (!error.empty()) return false;
    }
    int wake[2];
    if (::pipe(wake) != 0) {
        error = systemError("pipe");
        return false;
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    ::fcntl(wakeRead_, F_SETFL, O_NONBLOCK);
    // Opened here, before the thread exists, so that a failure reaches the caller and the
    // descriptors have one user at a time.
    if (!openTerminal(error)) {
        closeFd(wakeRead_);
        closeFd(wakeWrite_);
        return false;
    }
    stopping_ = false;
    thread_ = std::thread([this] { serve(); });
    return true;
}

void PtyServer::stop() {
    if (!thread_.joinable()) return;
    // Set before the wake-up, so that the loop finds it true when ppoll returns. The terminal and
    // the pipe are closed after the join, when serve can no longer touch them.
    stopping_ = true;
    wake();
    thread_.join();
    closeTerminal();
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

void PtyServer::wake() {
    const char byte = 'x';
    (void)!::write(wakeWrite_, &byte, 1);
}

void PtyServer::vanishPort(std::chrono::milliseconds comeBackAfter) {
    mount_->vanishPort(comeBackAfter);
    wake();
}

void PtyServer::restorePort() {
    mount_->restorePort();
    wake();
}

std::string PtyServer::slavePath() const {
    std::lock_guard<std::mutex> hold(pathMutex_);
    return slavePath_;
}

std::string PtyServer::devicePath() const { return linkPath_.empty() ? slavePath() : linkPath_; }

bool PtyServer::openTerminal(std::string& error) {
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd_ < 0) {
        error = systemError("posix_openpt");
        return false;
    }
    // ptsname_r: ptsname's static buffer is shared by every server opening a terminal at
    // the same time, and one would take another's slave.
    char name[128];
    if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0 ||
        ::ptsname_r(masterFd_, name, sizeof name) != 0) {
        error = systemError("pseudo-terminal set-up");
        closeFd(masterFd_);
        return false;
    }
    const std::string path = name;
    slaveFd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (slaveFd_ < 0) {
        error = systemError("open slave");
        closeFd(masterFd_);
        return false;
    }
    termios mode{};
    ::tcgetattr(slaveFd_, &mode);
    ::cfmakeraw(&mode);
    ::cfsetispeed(&mode, B115200);
    ::cfsetospeed(&mode, B115200);
    ::tcsetattr(slaveFd_, TCSANOW, &mode);
    ::fcntl(masterFd_, F_SETFL, O_NONBLOCK);
    if (!linkPath_.empty() && !pointLink(linkPath_, path, error)) {
        closeTerminal();
        return false;
    }
    unsent_.clear();
    mount_->openLine(lineBaud());
    // Remembered for this terminal: a later mismatch with the mount's count means the port has
    // vanished since, even if it has already come back.
    servedGeneration_ = mount_->portGeneration();
    {
        std::lock_guard<std::mutex> hold(pathMutex_);
        slavePath_ = path;
        serving_ = true;
        servingGenerationShown_ = servedGeneration_;
    }
    servingChanged_.notify_all();
    return true;
}

// The link goes with the terminal, as an unplugged device's node does: a freed
// pseudo-terminal may soon be another program's.
void PtyServer::closeTerminal() {
    std::string served;
    {
        // serving_ falls before the link and the descriptors go, so awaitServing does not report a
        // terminal that is being taken down.
        std::lock_guard<std::mutex> hold(pathMutex_);
        serving_ = false;
        served = slavePath_;
    }
    if (!linkPath_.empty()) removeLinkTo(linkPath_, served);
    closeFd(slaveFd_);
    closeFd(masterFd_);
}

bool PtyServer::awaitServing(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(pathMutex_);
    // serving_ alone is not enough: after vanishPort it stays true until the serving thread closes
    // the old terminal. Comparing generations makes the wait hold out for the new one.
    return servingChanged_.wait_for(hold, timeout, [this] {
        return serving_ && servingGenerationShown_ == mount_->portGeneration();
    });
}

int PtyServer::lineBaud() const {
    termios mode{};
    if (masterFd_ < 0 || ::tcgetattr(masterFd_, &mode) != 0) return 0;
    return baudOf(::cfgetospeed(&mode));
}

void PtyServer::takeHostBytes() {
    char bytes[512];
    while (true) {
        const ssize_t got = ::read(masterFd_, bytes, sizeof bytes);
        if (got <= 0) return;
        mount_->setLineBaud(lineBaud());
        mount_->receive(std::string_view(bytes, static_cast<std::size_t>(got)));
        // The port may have vanished meanwhile; bytes still unread were meant for the old one and
        // are left.
        if (mount_->portGeneration() != servedGeneration_) return;
    }
}

void PtyServer::sendDueBytes() {
    unsent_ += mount_->takeArrived(4096);
    while (!unsent_.empty()) {
        const ssize_t put = ::write(masterFd_, unsent_.data(), unsent_.size());
        if (put <= 0) return;  // the host's input is full; poll says when it drains
        unsent_.erase(0, static_cast<std::size_t>(put));
    }
}

void PtyServer::serve() {
    SimClock& clock = mount_->clock();
    while (!stopping_) {
        // A vanished port: the pseudo-terminal is gone until the mount says it is back.
        if (masterFd_ >= 0 && mount_->portGeneration() != servedGeneration_) closeTerminal();
        if (masterFd_ < 0 && mount_->portPresent()) {
            std::string error;
            openTerminal(error);
        }

        // With a terminal open the next deadline is a reply byte; without one it is the port's
        // return. No deadline means ppoll sleeps until a descriptor stirs.
        std::optional<SimTime> wakeAt =
            masterFd_ >= 0 ? mount_->nextArrival() : mount_->portReturnsAt();
        pollfd watched[2] = {{wakeRead_, POLLIN, 0}, {masterFd_, POLLIN, 0}};
        // POLLOUT is asked for just while bytes wait; a terminal with room would otherwise end
        // every sleep at once.
        if (masterFd_ >= 0 && !unsent_.empty()) watched[1].events |= POLLOUT;
        timespec wait{};
        if (wakeAt) wait = timespecOf(*wakeAt - clock.now());
        const nfds_t count = masterFd_ >= 0 ? 2 : 1;
        if (::ppoll(watched, count, wakeAt ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
            return;

        if (watched[0].revents & POLLIN) {
            char drain[16];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {}
        }
        if (masterFd_ < 0 || stopping_) continue;
        if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
            !(watched[1].revents & POLLIN)) {
            // Cannot happen while the slave is held open; start afresh rather than spin.
            closeTerminal();
            continue;
        }
        if (watched[1].revents & POLLIN) takeHostBytes();
        // The next turn closes the outdated terminal, before any reply is written to it.
        if (mount_->portGeneration() != servedGeneration_) continue;
        sendDueBytes();
    }
}

}  // namespace tolvane::sim
