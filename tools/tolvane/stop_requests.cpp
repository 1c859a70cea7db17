/*
 * Lets the process that holds a serial port be asked to stop the mount. Opening a
 * StopListeningPort binds a listening socket and publishes it through current, which
 * stopRequestSocket and takeStopRequest read; closing the port withdraws it. A request taken owns
 * its connection until it is answered or destroyed. The socket is an extra: when it cannot be set
 * up, the port still opens and no requests arrive.
 */
#include "tools/tolvane/stop_requests.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "tools/tolvane/port_holders.h"

namespace tolvane::cli {

// The socket of one open port; only the file this made is removed.
class StopListeningPort::Listener {
public:
    static std::unique_ptr<Listener> beside(const std::string& port) {
        std::string problem;
        const std::string path = stopChannelPath(port, true, problem);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A path of exactly sizeof sun_path bytes is turned down too, since the copy below needs
        // one more for the terminating zero.
        if (path.empty() || path.size() >= sizeof address.sun_path) return nullptr;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // Non-blocking, so that accept4 returns at once when no asker waits. On Linux the accepted
        // connection does not inherit this, which is why readRequest polls before it reads.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0) return nullptr;
        // This process holds the port: a socket left there is of a holder gone.
        ::unlink(path.c_str());
        // Device and inode of the socket file just bound, by which the destructor knows it again.
        struct stat made {};
        const auto* named = reinterpret_cast<const sockaddr*>(&address);
        if (::bind(socket, named, sizeof address) != 0 || ::listen(socket, 4) != 0 ||
            ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::stat(path.c_str(), &made) != 0) {
            ::close(socket);
            return nullptr;
        }
        return std::unique_ptr<Listener>(new Listener(socket, path, made));
    }
    ~Listener() {
        // Another socket may stand at this path by now; removing it by name alone would cut its
        // holder off from askers.
        struct stat now {};
        if (::stat(path_.c_str(), &now) == 0 && now.st_dev == made_.st_dev &&
            now.st_ino == made_.st_ino)
            ::unlink(path_.c_str());
        ::close(socket_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int socket() const { return socket_; }

private:
    Listener(int socket, std::string path, const struct stat& made)
        : socket_(socket), path_(std::move(path)), made_(made) {}
    int socket_;
    std::string path_;
    struct stat made_;
};

namespace {

using Listener = StopListeningPort::Listener;

// The asker writes its request at once; a wait this long is a wait for nothing.
constexpr std::chrono::milliseconds RequestArrivesWithin{500};

// Borrowed from the StopListeningPort that owns it; close and the destructor clear it before the
// listener goes.
const Listener* current = nullptr;

// Up to the request's length, or less when the connection ends or the time is up.
std::string readRequest(int connection) {
    std::string text;
    // One deadline for the whole request, so bytes that trickle in cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + RequestArrivesWithin;
    char byte = 0;
    // Reads one byte at a time and ends at a line break or after the five bytes of the request,
    // whichever comes first.
    while (text.size() < StopRequestText.size() && text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{connection, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
        if (::read(connection, &byte, 1) != 1) break;
        text += byte;
    }
    return text;
}

}  // namespace

StopRequest::~StopRequest() {
    if (connection_ >= 0) ::close(connection_);
}

StopRequest::StopRequest(StopRequest&& other) noexcept
    : connection_(other.connection_), asker_(other.asker_) {
    // Without this both objects would close the same descriptor.
    other.connection_ = -1;
}

std::string StopRequest::askerText() const {
    return holderText({asker_, programName(asker_)});
}

void StopRequest::answer(const StopAnswer& answer) {
    // The descriptor is -1 after an answer or a move, so a second call does nothing.
    if (connection_ < 0) return;
    const std::string line = stopAnswerLine(answer);
    // An asker gone is no signal to this process.
    (void)!::send(connection_, line.data(), line.size(), MSG_NOSIGNAL);
    ::close(connection_);
    connection_ = -1;
}

int stopRequestSocket() { return current != nullptr ? current->socket() : -1; }

std::optional<StopRequest> takeStopRequest() {
    if (current == nullptr) return std::nullopt;
    const int connection = ::accept4(current->socket(), nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return std::nullopt;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel recorded these credentials when the asker connected; they do not come from the
    // text it sends.
    const bool known = ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    // Owns the connection from here on, so the refusals below need no close of their own.
    StopRequest request(connection, known ? peer.pid : 0);
    if (!known || peer.uid != ::geteuid()) {
        request.answer({false, "refused: the stop is only this user's to ask for"});
        return std::nullopt;
    }
    // A request cut short by the time limit or a closed connection differs from the text as well,
    // and is refused.
    if (readRequest(connection) != StopRequestText) {
        request.answer({false, "refused: the only request taken is the stop"});
        return std::nullopt;
    }
    return request;
}

StopListeningPort::StopListeningPort(std::unique_ptr<SerialIoInterface> port)
    : port_(std::move(port)) {}

StopListeningPort::~StopListeningPort() {
    // The comparison leaves current alone when it belongs to another port.
    if (current == listener_.get()) current = nullptr;
}

int StopListeningPort::open(const char* portName, int& baudRate, int& parity,
                            const char* options) {
    const int opened = port_->open(portName, baudRate, parity, options);
    // Only after the port opened: Listener::beside unlinks whatever stands at the path, which is
    // right only for the port's holder.
    if (opened == 0 && portName != nullptr) {
        listener_ = Listener::beside(portName);
        current = listener_.get();
    }
    return opened;
}

int StopListeningPort::close() {
    // The socket goes while the port is still held; once it is released, a next holder may bind
    // its own at the same path.
    if (current == listener_.get()) current = nullptr;
    listener_.reset();
    return port_->close();
}

}  // namespace tolvane::cli
