/*
 * Serves HTTP over kept-alive sockets with one epoll thread and a pool of workers. An accepted
 * socket becomes a Connection in connections_, armed in the epoll; the epoll thread buffers what
 * arrives and, once the headers are in, hands the Connection to a worker. The worker answers
 * without the lock, then closes the Connection or arms it again. lock_ guards the map, the busy
 * marks and stopping_, while a Connection's buffer belongs to one thread at a time, because its
 * one-shot event stays quiet while a worker has it. Erasing a Connection from the map closes its
 * socket.
 */
#include "alpaca/kept_alive_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tolvane::alpaca {
namespace {

using Clock = std::chrono::steady_clock;

// A request's headers longer than this go to a worker as they are: the library refuses them.
constexpr std::size_t HeaderLimit = 8192;
// One take() reads at most this much. Longer headers need several rounds: a rearmed socket is
// reported again while it still holds bytes.
constexpr std::size_t ReadChunk = 4096;
constexpr int EventsAtOnce = 64;

// One flag per thread: a handler runs on the worker that is inside serve(), so closeAfterAnswer()
// marks that worker's request without being told which it is.
thread_local bool closeAfterThisAnswer = false;

// poll takes an int of milliseconds: 5 s and 250000 us give 5250, and a time too long for an int
// is cut to the largest one.
int millisOf(time_t seconds, time_t micros) {
    const long long ms = static_cast<long long>(seconds) * 1000 + micros / 1000;
    return static_cast<int>(std::min<long long>(ms, std::numeric_limits<int>::max()));
}

// An error or hang-up also counts as ready; the recv or send that follows reports it.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd ready{fd, events, 0};
    int result = 0;
    do result = ::poll(&ready, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    return result > 0;
}

void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host,
                      service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

}  // namespace

// One client's socket and the bytes read from it that no request has taken yet.
struct KeptAliveServer::Connection : httplib::Stream {
    Connection(int socket, int readTimeoutMs, int writeTimeoutMs)
        : fd(socket), readMs(readTimeoutMs), writeMs(writeTimeoutMs) {}
    ~Connection() override {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    bool is_readable() const override { return buffered() > 0 || waitFor(fd, POLLIN, readMs); }
    bool is_writable() const override { return waitFor(fd, POLLOUT, writeMs); }
    // Serves buffered bytes first and touches the socket only when none are left. With 10 bytes
    // pending, a read of 4 moves offset to 4 and leaves 6; the read that takes the last byte
    // empties the buffer. A timeout, the peer's end and an error all give -1.
    ssize_t read(char* into, size_t size) override {
        if (buffered() == 0) {
            if (!waitFor(fd, POLLIN, readMs)) return -1;
            if (take() <= 0) return -1;
        }
        const std::size_t count = std::min(size, buffered());
        std::memcpy(into, pending.data() + offset, count);
        offset += count;
        if (offset == pending.size()) pending.clear(), offset = 0;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* from, size_t size) override {
        if (!is_writable()) return -1;
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and by
        // default end the process. Fewer bytes than size may be sent.
        return ::send(fd, from, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, length, ip, port);
    }
    socket_t socket() const override { return fd; }

    std::size_t buffered() const { return pending.size() - offset; }
    // What the socket holds now, without waiting: the bytes read, 0 at its end, -1 for none.
    ssize_t take() {
        char chunk[ReadChunk];
        ssize_t got = 0;
        do got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        while (got < 0 && errno == EINTR);
        // Appended behind the unread bytes, so offset stays valid.
        if (got > 0) pending.append(chunk, static_cast<std::size_t>(got));
        return got;
    }
    bool headersIn() const {
        return pending.find("\r\n\r\n", offset) != std::string::npos ||
               buffered() >= HeaderLimit;
    }

    const int fd;
    const int readMs;
    const int writeMs;
    // Bytes before offset are already consumed; a next request's first bytes stay here between
    // answers.
    std::string pending;
    std::size_t offset = 0;
    // Counts only while busy is false; awaitNext() sets it anew.
    Clock::time_point idleSince = Clock::now();
    bool busy = false;  // a worker has it
};

KeptAliveServer::KeptAliveServer(std::size_t workers, std::chrono::seconds keepAlive)
    : keepAlive_(keepAlive),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      workers_(std::make_unique<httplib::ThreadPool>(workers)) {
    // The listening thread only hands each socket on.
    struct HandOn : httplib::TaskQueue {
        // Runs the task on the listening thread itself, so nothing reached from
        // process_and_close_socket() may block for long.
        void enqueue(std::function<void()> task) override { task(); }
        void shutdown() override {}
    };
    new_task_queue = [] { return new HandOn; };
    // Said in every answer's Keep-Alive header; no count is enforced.
    set_keep_alive_max_count(static_cast<std::size_t>(std::numeric_limits<int>::max()));
    set_keep_alive_timeout(keepAlive.count());
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake);
    // Started last, since the thread uses the epoll, the eventfd and the workers at once.
    waiter_ = std::thread([this] { waitForRequests(); });
}

KeptAliveServer::~KeptAliveServer() {
    stopServing();
    ::close(wake_);
    ::close(epoll_);
}

// The order matters: the epoll thread is joined before the workers shut down, so nothing is
// enqueued to a pool that has ended, and the map is cleared only when no thread uses a Connection.
// The lock is let go before the waits, because both the epoll thread and the workers need it to
// finish. A later call returns at stopping_.
void KeptAliveServer::stopServing() {
    stop();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_) return;
        stopping_ = true;
    }
    // Makes the eventfd readable, which ends an epoll_wait that has no time limit.
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    if (waiter_.joinable()) waiter_.join();
    workers_->shutdown();
    std::lock_guard<std::mutex> hold(lock_);
    connections_.clear();
}

void KeptAliveServer::closeAfterAnswer() { closeAfterThisAnswer = true; }

std::size_t KeptAliveServer::connections() const {
    std::lock_guard<std::mutex> hold(lock_);
    return connections_.size();
}

bool KeptAliveServer::process_and_close_socket(socket_t sock) {
    auto connection = std::make_unique<Connection>(sock, millisOf(read_timeout_sec_, read_timeout_usec_),
                                                   millisOf(write_timeout_sec_, write_timeout_usec_));
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_) return false;  // closed as it goes
    Connection& added = *connection;
    connections_[sock] = std::move(connection);
    awaitNext(added);
    return true;
}

// Needs lock_ held. The connection may be gone on return, if neither epoll call succeeds, so
// callers must not touch it afterwards.
void KeptAliveServer::awaitNext(Connection& connection) {
    connection.busy = false;
    connection.idleSince = Clock::now();
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = connection.fd;
    // A connection that has been served is still registered and only needs rearming; a new one
    // fails MOD and is added.
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event) != 0 &&
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event) != 0)
        close(connection.fd);
}

// Deregisters before erasing, since the erase closes the descriptor and the system may then give
// its number to a new socket.
void KeptAliveServer::close(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    connections_.erase(fd);
}

void KeptAliveServer::waitForRequests() {
    epoll_event events[EventsAtOnce];
    for (;;) {
        int timeout = 0;
        {
            // Held only to read the state, not during epoll_wait, so that the listening thread and
            // the workers can add, arm and close connections meanwhile.
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_) return;
            timeout = msUntilIdleEnds();
        }
        const int count = ::epoll_wait(epoll_, events, EventsAtOnce, timeout);
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_) return;
        for (int i = 0; i < count; ++i) {
            const auto found = connections_.find(events[i].data.fd);
            if (found != connections_.end()) readArrived(*found->second);
        }
        closeIdle();
    }
}

void KeptAliveServer::readArrived(Connection& connection) {
    const ssize_t got = connection.take();
    const bool ended = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    // Tested before ended: a client that sent a whole request and then shut its sending side is
    // still answered.
    if (connection.headersIn()) {
        connection.busy = true;
        Connection* serving = &connection;
        workers_->enqueue([this, serving] { serve(*serving); });
        return;
    }
    if (ended) return close(connection.fd);
    // Part of a request: the rest is awaited, with no worker held.
    epoll_event event{};
    // idleSince is left alone, so headers that trickle in do not extend the keep-alive time.
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = connection.fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, connection.fd, &event);
}

// Answers requests until none is complete in the buffer. One already buffered has to be taken
// here, because the epoll reports only bytes still in the socket and would stay silent about it.
void KeptAliveServer::serve(Connection& connection) {
    for (;;) {
        bool closing = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            closing = stopping_;
        }
        bool closed = false;
        // The worker thread serves many connections, so a mark left by an earlier request must not
        // close this one.
        closeAfterThisAnswer = false;
        const bool answered = process_request(connection, closing, closed, nullptr);
        std::lock_guard<std::mutex> hold(lock_);
        if (!answered || closed || closeAfterThisAnswer || closing || stopping_)
            return close(connection.fd);
        // A request sent right behind the last one is served at once.
        if (connection.buffered() > 0 && connection.headersIn()) continue;
        return awaitNext(connection);
    }
}

// -1, no time limit for epoll_wait, when no connection is idle.
int KeptAliveServer::msUntilIdleEnds() const {
    auto soonest = Clock::time_point::max();
    for (const auto& [fd, connection] : connections_)
        if (!connection->busy) soonest = std::min(soonest, connection->idleSince + keepAlive_);
    if (soonest == Clock::time_point::max()) return -1;
    // The cast drops the fraction, so one is added to wake after the end and not just before it:
    // 2.4 ms left gives 3. A time already past gives 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
    return static_cast<int>(std::max<long long>(left.count() + 1, 0));
}

void KeptAliveServer::closeIdle() {
    const auto now = Clock::now();
    for (auto it = connections_.begin(); it != connections_.end();) {
        const Connection& connection = *it->second;
        if (connection.busy || now - connection.idleSince < keepAlive_) {
            ++it;
            continue;
        }
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
        // erase returns the next entry; calling close() here would leave the iterator invalid.
        it = connections_.erase(it);
    }
}

}  // namespace tolvane::alpaca
