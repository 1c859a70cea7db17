/*
 * Waits on, accepts, reads and writes sockets through POSIX calls. Accepted sockets start
 * non-blocking, so a transfer either moves bytes or fails for now, and the await functions can
 * then wait with poll until a deadline. WakeUp wraps a pipe: signal puts a byte in, which makes
 * the read end readable to a poll, and drain empties it again.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "alpaca/door_sockets.h"

namespace tolvane::alpaca::door {
namespace {

using Clock = std::chrono::steady_clock;

bool awaitOne(int fd, short events, Clock::time_point until) {
    for (;;) {
        // Worked out anew on each round, so a signal that interrupts poll does not lengthen the
        // wait. Past the deadline it is held at 0, since poll takes a negative timeout as no
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        pollfd one{fd, events, 0};
        const int ready = ::poll(&one, 1, static_cast<int>(std::max<long long>(0, left.count())));
        // An error or a hang-up counts as ready too; the read or write that follows reports it.
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

std::string addressText(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &six.sin6_addr, text, sizeof text);
        port = ntohs(six.sin6_port);
    } else {
        const auto& four = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &four.sin_addr, text, sizeof text);
        port = ntohs(four.sin_port);
    }
    return text;
}

}  // namespace

bool waitOn(std::vector<Watched>& watched, int timeoutMs) {
    std::vector<pollfd> polled;
    polled.reserve(watched.size());
    for (const Watched& one : watched)
        polled.push_back({one.socket, static_cast<short>(one.reading ? POLLIN : 0), 0});
    const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
    for (std::size_t i = 0; i < watched.size(); ++i) watched[i].ready = ready > 0 && polled[i].revents != 0;
    // A signal's interruption is no failure: nothing is marked ready and the caller may wait
    // again.
    return ready >= 0 || errno == EINTR;
}

bool awaitReadable(socket_t socket, Clock::time_point until) { return awaitOne(socket, POLLIN, until); }

bool awaitWritable(socket_t socket, Clock::time_point until) { return awaitOne(socket, POLLOUT, until); }

WakeUp::~WakeUp() {
    for (int fd : {read_, write_})
        if (fd >= 0) ::close(fd);
}

bool WakeUp::open() {
    int ends[2];
    // Neither end blocks: signal must not wait on a full pipe, and drain's loop ends when read
    // finds it empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    read_ = ends[0];
    write_ = ends[1];
    return true;
}

void WakeUp::signal() {
    const char byte = 1;
    // A write refused by a full pipe loses nothing, as the bytes already there keep the read end
    // readable.
    if (write_ >= 0) (void)!::write(write_, &byte, 1);
}

void WakeUp::drain() {
    char drained[64];
    while (::read(read_, drained, sizeof drained) > 0) {
    }
}

// SO_REUSEADDR alone, no SO_REUSEPORT: a restart binds at once, a second server does not.
void ownAddressAlone(socket_t listener) {
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void acceptBursts(socket_t listener) {
    ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
    // The library listens with a backlog of 5: a burst of connections past it waits
    // out a second's retry.
    ::listen(listener, SOMAXCONN);
}

Accepted acceptOne(socket_t listener) {
    Accepted accepted;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    accepted.socket = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length,
                                SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted.socket < 0) {
        accepted.socket = INVALID_SOCKET;
        // Short of descriptors or memory, the connection can stay queued and the listener
        // readable, so this is told apart from other failures.
        accepted.outOfDescriptors =
            errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        return accepted;
    }
    accepted.address = addressText(peer, accepted.port);
    // Else an answer's second segment waits out the client's delayed ACK (~40 ms).
    int yes = 1;
    ::setsockopt(accepted.socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return accepted;
}

void localAddress(socket_t socket, std::string& address, int& port) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    address.clear();
    port = 0;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return;
    address = addressText(local, port);
}

void setBlocking(socket_t socket, bool blocking) {
    const int flags = ::fcntl(socket, F_GETFL);
    ::fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

std::ptrdiff_t receive(socket_t socket, char* into, std::size_t size) {
    return ::recv(socket, into, size, 0);
}

std::ptrdiff_t send(socket_t socket, const char* data, std::size_t size) {
    return ::send(socket, data, size, MSG_NOSIGNAL);
}

// Does not wait, even on a blocking socket: bytes that do not fit are dropped, and the caller is
// not told.
void sendWhatFits(socket_t socket, const char* data, std::size_t size) {
    (void)!::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads errno, so it must follow the failed call with nothing in between.
bool failedForNow() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

void closeSocket(socket_t socket) { ::close(socket); }

}  // namespace tolvane::alpaca::door
