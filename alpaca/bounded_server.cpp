/*
 * The thread that calls serve is the door: it accepts connections, buffers what they send and
 * judges each request's head, and a worker sees a request only once it is whole. A connection sits
 * in waiting_ while the door watches it, leaves that map in handOver, and comes back through
 * returned_ and a wake-up when serveRequest is done. So the door and a worker do not touch the
 * same connection at once; what passes between them, returned_ and stopping_, is under
 * returnMutex_. Refusals for time, size and framing are written by the door itself, without the
 * library's handlers.
 */
#include "alpaca/bounded_server.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "alpaca/door_sockets.h"
#include "alpaca/lower_case.h"

namespace tolvane::alpaca {

using Clock = std::chrono::steady_clock;

// Held by shared_ptr because the door's map, the queued task and returned_ each hold it for a
// while; it must outlive its removal from any one of them.
struct BoundedServer::Connection {
    socket_t fd = INVALID_SOCKET;
    std::string address;
    int port = 0;
    std::string buffer;     // what came and is not yet served
    // serveRequest compares this with what the library read, to drop the rest of an unread
    // request.
    std::size_t whole = 0;  // the request's length in buffer once complete
    Clock::time_point idleSince;
    // Set once at the first byte and cleared only in returned, so bytes that trickle in do not
    // extend it. While it is empty, idleSince decides when the connection ends.
    std::optional<Clock::time_point> readBy;  // a request begun: its deadline
    std::size_t servedRequests = 0;
    bool keepOpen = true;  // the worker's verdict
};

namespace {

std::string trimmed(const std::string& text) {
    // The check for npos comes first because substr(npos) would throw on a text that is empty or
    // all blanks.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "METHOD TARGET HTTP/1.x": a token, a target without blanks, the version.
bool isRequestLine(const std::string& line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    // For "GET /a HTTP/1.1" first is 3 and second is 6. A leading blank, a missing version and two
    // blanks in a row fail here; a blank inside the target ends up in version and fails the
    // comparison below.
    if (first == 0 || second == std::string::npos || second == first + 1) return false;
    const bool token = std::all_of(line.begin(), line.begin() + static_cast<long>(first),
                                   [](unsigned char c) { return std::isupper(c) != 0; });
    const std::string version = line.substr(second + 1);
    return token && (version == "HTTP/1.1" || version == "HTTP/1.0");
}

// A request's head as the door judges it: how long the request is, or why it is refused.
struct HeadVerdict {
    std::size_t length = 0;  // head and body
    int status = 0;          // a refusal's HTTP status, 0 when taken
    std::string why;
    bool expectsContinue = false;  // Expect: 100-continue, at expectLine (start, length)
    // The length includes the line's own CRLF, so erasing it leaves the neighbouring header lines
    // intact.
    std::pair<std::size_t, std::size_t> expectLine{0, 0};
};

// headEnd is where the blank line's "\r\n\r\n" starts. The door must know the request's exact
// length before handing it over, so a head that leaves the length unclear is refused rather than
// guessed at.
HeadVerdict judgeHead(const std::string& buffer, std::size_t headEnd) {
    HeadVerdict verdict;
    const std::string head = buffer.substr(0, headEnd);
    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::string method = requestLine.substr(0, requestLine.find(' '));
    if (!isRequestLine(requestLine)) {
        // Nothing after it can be framed: answered, and the connection closed.
        verdict.status = 400;
        verdict.why = "the request's first line is not METHOD PATH HTTP/1.x";
        return verdict;
    }
    std::optional<std::size_t> contentLength;
    bool transferCoded = false;
    verdict.expectsContinue = false;
    // at stands on the CRLF before the line to read. With "GET / HTTP/1.1\r\nHost: a" it starts at
    // 14, the line begins at 16, and as no further CRLF is found next is npos, which ends the loop
    // after this line.
    for (std::size_t at = lineEnd; at != std::string::npos && at < head.size();) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::size_t lineStart = at + 2;
        const std::string line = head.substr(lineStart, next == std::string::npos
                                                            ? std::string::npos
                                                            : next - lineStart);
        at = next;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = lowerCase(trimmed(line.substr(0, colon)));
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "transfer-encoding") transferCoded = true;
        if (name == "expect" && lowerCase(value) == "100-continue") {
            verdict.expectsContinue = true;
            verdict.expectLine = {lineStart, line.size() + 2};
        }
        if (name != "content-length") continue;
        // Twelve digits at most keep std::stoull from throwing on overflow; the digit test rules
        // out signs, blanks and an empty value.
        const bool digits = !value.empty() && value.size() <= 12 &&
                            std::all_of(value.begin(), value.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        // A repeated header passes only with the same number: 5 and 5 is taken, 5 and 6 is a 400.
        if (!digits || (contentLength && *contentLength != std::stoull(value))) {
            verdict.status = 400;
            verdict.why = "the request's Content-Length '" + value + "' is not one whole number";
            return verdict;
        }
        contentLength = std::stoull(value);
    }
    // Checked before the length is used, so a request with both headers is refused too.
    if (transferCoded) {
        verdict.status = 411;
        verdict.why = "a request body is taken with a Content-Length only, not a Transfer-Encoding";
        return verdict;
    }
    // Other methods may omit the length and then count as having no body.
    const bool sendsForm = method == "PUT" || method == "POST" || method == "PATCH";
    if (sendsForm && !contentLength) {
        verdict.status = 411;
        verdict.why = "a " + method + "'s form needs its Content-Length header (none was sent)";
        return verdict;
    }
    if (contentLength && *contentLength > BoundedServer::BodyLimit) {
        verdict.status = 413;
        verdict.why = "the request's body of " + std::to_string(*contentLength) +
                      " bytes is over the " + std::to_string(BoundedServer::BodyLimit) +
                      " this server takes";
        return verdict;
    }
    // The 4 is the blank line's "\r\n\r\n": a head ending at 100 with a body of 20 makes 124
    // bytes.
    verdict.length = headEnd + 4 + contentLength.value_or(0);
    return verdict;
}

// 503, the one other status the door refuses with, falls to the default.
const char* reasonOf(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
    }
}

// What the library reads a request from and writes its answer to: the request
// the door buffered, then the socket.
class BufferedStream : public httplib::Stream {
public:
    BufferedStream(BoundedServer::Connection& connection, std::chrono::microseconds writeTimeout)
        : connection_(connection), writeTimeout_(writeTimeout) {}

    // Buffered bytes count as readable without asking the socket, which may well have nothing more
    // to give.
    bool is_readable() const override {
        return !connection_.buffer.empty() ||
               door::awaitReadable(connection_.fd, Clock::now() + BoundedServer::RequestReadLimit);
    }
    bool is_writable() const override {
        return door::awaitWritable(connection_.fd, Clock::now() + writeTimeout_);
    }
    // Taken bytes are erased from the buffer, and serveRequest relies on this: it learns how much
    // the library read from how far the buffer shrank.
    ssize_t read(char* ptr, size_t size) override {
        std::string& buffer = connection_.buffer;
        if (!buffer.empty()) {
            const std::size_t taken = std::min(size, buffer.size());
            std::memcpy(ptr, buffer.data(), taken);
            buffer.erase(0, taken);
            return static_cast<ssize_t>(taken);
        }
        // Past what the door judged whole: a request it could not measure.
        if (!door::awaitReadable(connection_.fd, Clock::now() + BoundedServer::RequestReadLimit))
            return -1;
        return static_cast<ssize_t>(door::receive(connection_.fd, ptr, size));
    }
    // The timeout applies to each write, not to the answer as a whole.
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
        return static_cast<ssize_t>(door::send(connection_.fd, ptr, size));
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = connection_.address;
        port = connection_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        door::localAddress(connection_.fd, ip, port);
    }
    socket_t socket() const override { return connection_.fd; }

private:
    BoundedServer::Connection& connection_;
    std::chrono::microseconds writeTimeout_;
};

}  // namespace

// The library applies this callback to the listening socket before it binds, so it has to be set
// before any bind call.
BoundedServer::BoundedServer() { set_socket_options(door::ownAddressAlone); }

BoundedServer::~BoundedServer() = default;

bool BoundedServer::serve() {
    if (svr_sock_ == INVALID_SOCKET) return false;
    if (!wakeUp_.open()) return false;
    // The door accepts as fast as they come.
    door::acceptBursts(svr_sock_);
    workers_.reset(new_task_queue());
    runDoor();
    // Workers may push to returned_ until the queue has shut down, so what is left there is closed
    // only after this.
    workers_->shutdown();
    workers_.reset();
    std::lock_guard<std::mutex> lock(returnMutex_);
    for (const auto& connection : returned_) close(connection);
    returned_.clear();
    // Moved out first because close erases from waiting_, which would invalidate the iterator of a
    // loop over it.
    const auto left = std::move(waiting_);
    for (const auto& [fd, connection] : left) close(connection);
    return true;
}

void BoundedServer::stopServing() {
    {
        // The flag is set before the wake-up, so the pass that the signal starts finds it.
        std::lock_guard<std::mutex> lock(returnMutex_);
        stopping_ = true;
    }
    wake();
}

void BoundedServer::wake() { wakeUp_.signal(); }

// Each pass takes back connections from workers, ends those past their deadline, then sleeps until
// a socket, a wake-up or the nearest deadline.
void BoundedServer::runDoor() {
    std::vector<door::Watched> watched;
    for (;;) {
        std::vector<std::shared_ptr<Connection>> back;
        {
            std::lock_guard<std::mutex> lock(returnMutex_);
            if (stopping_) break;
            // Swapped out so that the lock is free again before returned does its work; workers
            // need it to give connections back.
            back.swap(returned_);
        }
        for (const auto& connection : back) returned(connection);
        // The nearest deadline: a request's read, an idle connection's keep-alive.
        const Clock::time_point now = Clock::now();
        Clock::time_point nearest = Clock::time_point::max();
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            // The copy keeps the connection alive, and the iterator moves on before refuse or
            // close can erase the entry it stands on.
            const std::shared_ptr<Connection> connection = it->second;
            ++it;
            const Clock::time_point due =
                connection->readBy ? *connection->readBy
                                   : connection->idleSince + std::chrono::seconds(keep_alive_timeout_sec_);
            if (due > now) {
                nearest = std::min(nearest, due);
                continue;
            }
            if (connection->readBy)
                refuse(connection, 408,
                       "the request did not arrive whole within " +
                           std::to_string(RequestReadLimit.count()) + " s of its first byte");
            else close(connection);
        }
        const bool accepting = now >= acceptPausedUntil_;
        if (!accepting) nearest = std::min(nearest, acceptPausedUntil_);
        // The positions matter: 0 is the listening socket, 1 the wake-up, and connections start at
        // 2. A paused listener keeps its place and is merely not waited on.
        watched.assign({{svr_sock_, accepting}, {wakeUp_.waitable(), true}});
        for (const auto& [fd, connection] : waiting_) watched.push_back({fd, true});
        // -1 stands for no deadline. Otherwise the time is rounded up, so 2.7 ms left gives 3 and
        // the loop does not spin just short of it. The floor of 0 keeps a deadline already past
        // from yielding a negative timeout.
        int timeout = -1;
        if (nearest != Clock::time_point::max())
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now())
                           .count() + 1));
        if (!door::waitOn(watched, timeout)) break;
        // Drained before the next pass empties returned_: a worker pushes first and signals
        // second, so a signal that comes after this still wakes the next wait.
        if (watched[1].ready) wakeUp_.drain();
        if (watched[0].ready) accept();
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].ready) continue;
            const auto found = waiting_.find(watched[i].socket);
            // A copy: handing over takes it out of waiting_.
            if (found == waiting_.end()) continue;
            const std::shared_ptr<Connection> connection = found->second;
            readFrom(connection);
        }
    }
}

// Takes everything pending until acceptOne has no more. When descriptors run out, accepting pauses
// for 100 ms, or until close frees one.
void BoundedServer::accept() {
    for (;;) {
        const door::Accepted accepted = door::acceptOne(svr_sock_);
        if (accepted.socket == INVALID_SOCKET) {
            // No descriptor left: a wait, not a loop on the listening socket.
            if (accepted.outOfDescriptors)
                acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
            return;
        }
        auto connection = std::make_shared<Connection>();
        connection->fd = accepted.socket;
        connection->address = accepted.address;
        connection->port = accepted.port;
        connection->idleSince = Clock::now();
        std::size_t& held = perAddress_[connection->address];
        // Counted before the limit is checked, since refuse goes through close, which counts down
        // again. The 129th connection raises the count to 129, is refused, and leaves 128.
        ++held;
        if (held > ConnectionsPerAddress) {
            refuse(connection, 503,
                   "this address holds " + std::to_string(ConnectionsPerAddress) +
                       " connections to the server already: close one first");
            continue;
        }
        waiting_.emplace(connection->fd, connection);
    }
}

void BoundedServer::readFrom(const std::shared_ptr<Connection>& connection) {
    char chunk[4096];
    for (;;) {
        const std::ptrdiff_t got = door::receive(connection->fd, chunk, sizeof chunk);
        // Zero is the peer's end of stream; a negative result is an error only if it means more
        // than "nothing yet".
        if (got == 0 || (got < 0 && !door::failedForNow())) {
            close(connection);
            return;
        }
        if (got < 0) break;
        if (connection->buffer.empty() && !connection->readBy)
            connection->readBy = Clock::now() + RequestReadLimit;
        connection->buffer.append(chunk, static_cast<std::size_t>(got));
        // Enough to judge any request, at 272 KiB: without this a fast sender could keep the door
        // in this loop.
        if (connection->buffer.size() > HeadLimit + BodyLimit) break;
    }
    handOver(connection);
}

// The buffer may hold part of a request, one, or several. Only the first is queued; the rest waits
// in the buffer until returned calls this again.
void BoundedServer::handOver(const std::shared_ptr<Connection>& connection) {
    const std::string& buffer = connection->buffer;
    if (buffer.empty()) return;
    // Needed for a request that arrived behind another: its bytes are already here, so readFrom
    // never started its deadline.
    if (!connection->readBy) connection->readBy = Clock::now() + RequestReadLimit;
    const std::size_t headEnd = buffer.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        if (buffer.size() > HeadLimit)
            refuse(connection, 431,
                   "the request's head is over the " + std::to_string(HeadLimit) +
                       " bytes this server takes");
        return;
    }
    HeadVerdict verdict = judgeHead(buffer, headEnd);
    if (verdict.status != 0) {
        refuse(connection, verdict.status, verdict.why);
        return;
    }
    if (verdict.expectsContinue) {
        // The door asks for the body itself; the library must not ask again.
        const char goOn[] = "HTTP/1.1 100 Continue\r\n\r\n";
        door::sendWhatFits(connection->fd, goOn, sizeof goOn - 1);
        // With the line gone, a later call for the same request does not send a second 100.
        // "Expect: 100-continue" and its CRLF are 22 bytes, so the length falls by 22 as well.
        connection->buffer.erase(verdict.expectLine.first, verdict.expectLine.second);
        verdict.length -= verdict.expectLine.second;
    }
    // Still in waiting_, so further bytes bring it back here and the head is judged afresh.
    if (buffer.size() < verdict.length) return;
    connection->whole = verdict.length;
    // Must come before enqueue: a worker may start at once, and the door would otherwise still
    // watch and time out the same socket.
    waiting_.erase(connection->fd);
    const bool queued = [&] {
        try {
            workers_->enqueue([this, connection] { serveRequest(connection); });
            return true;
        } catch (...) {
            return false;
        }
    }();
    if (!queued) refuse(connection, 503, "the server has no worker free");
}

void BoundedServer::serveRequest(const std::shared_ptr<Connection>& connection) {
    // The library's read and write waits on the socket, blocking, for its answer.
    door::setBlocking(connection->fd, true);
    BufferedStream stream(*connection, std::chrono::seconds(write_timeout_sec_) +
                                           std::chrono::microseconds(write_timeout_usec_));
    ++connection->servedRequests;
    bool stopping = false;
    {
        std::lock_guard<std::mutex> lock(returnMutex_);
        stopping = stopping_;
    }
    // The count already includes this request, so with a maximum of 5 the fifth answer is the
    // last.
    const bool last = stopping || connection->servedRequests >= keep_alive_max_count_;
    bool closed = false;
    const std::size_t before = connection->buffer.size();
    const bool answered = process_request(stream, last, closed, nullptr);
    // A request answered unread (refused before its body was wanted): its body is no next request.
    const std::size_t consumed = before - connection->buffer.size();
    // With 500 bytes buffered, 300 of them this request, and 100 read by the library, 200 more are
    // dropped and the next request's 200 stay.
    if (consumed < connection->whole) connection->buffer.erase(0, connection->whole - consumed);
    connection->keepOpen = answered && !closed && !last;
    // Done before the connection is given back, because the door's read loop would hang on a
    // blocking socket.
    door::setBlocking(connection->fd, false);
    {
        std::lock_guard<std::mutex> lock(returnMutex_);
        returned_.push_back(connection);
    }
    wake();
}

void BoundedServer::returned(const std::shared_ptr<Connection>& connection) {
    if (!connection->keepOpen) {
        close(connection);
        return;
    }
    // The connection has to be in waiting_ with fresh timers before handOver runs. Bytes already
    // buffered would not make the socket readable again, so that call is what gets them served.
    connection->whole = 0;
    connection->readBy.reset();
    connection->idleSince = Clock::now();
    waiting_.emplace(connection->fd, connection);
    // A request sent behind the last one.
    handOver(connection);
}

// Answers and closes in one step; the descriptor is gone when this returns. It also works for a
// connection already taken out of waiting_.
void BoundedServer::refuse(const std::shared_ptr<Connection>& connection, int status,
                           const std::string& why) {
    const std::string body = why + "\n";
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reasonOf(status) +
                               "\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    door::sendWhatFits(connection->fd, answer.data(), answer.size());
    close(connection);
}

void BoundedServer::close(const std::shared_ptr<Connection>& connection) {
    // A second close does nothing, so the address is not counted down twice.
    if (connection->fd == INVALID_SOCKET) return;
    // Erased before the socket closes: the system may give the same number to the next connection,
    // whose emplace would fail against a stale entry.
    waiting_.erase(connection->fd);
    const auto held = perAddress_.find(connection->address);
    if (held != perAddress_.end() && --held->second == 0) perAddress_.erase(held);
    door::closeSocket(connection->fd);
    connection->fd = INVALID_SOCKET;
    // A descriptor is free again, so a pause in accepting ends now.
    acceptPausedUntil_ = {};
}

}  // namespace tolvane::alpaca
