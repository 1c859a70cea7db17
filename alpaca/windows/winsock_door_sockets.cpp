// The door's sockets on Winsock. The door's wake-up is a connected loopback pair, since
// WSAPoll waits on sockets alone.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "alpaca/door_sockets.h"

namespace tolvane::alpaca::door {
namespace {

using Clock = std::chrono::steady_clock;

// True also when the socket has an error or was hung up; the caller's next read or write then
// reports it. A timeout and a failed poll both give false.
bool awaitOne(SOCKET socket, SHORT events, Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    WSAPOLLFD one{socket, events, 0};
    // WSAPoll waits for ever on a negative timeout, so a deadline already past is raised to 0: one
    // look without waiting.
    return ::WSAPoll(&one, 1, static_cast<INT>(std::max<long long>(0, left.count()))) > 0;
}

// Gives the numeric address, and the port in host order. A family other than IPv6 is read as IPv4.
// The buffer starts zeroed, so a failed conversion gives empty text.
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

void setOption(SOCKET socket, int level, int name) {
    const BOOL on = TRUE;
    ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&on), sizeof on);
}

// Both sides are in network byte order, so they compare without conversion.
bool sameAddress(const sockaddr_in& one, const sockaddr_in& other) {
    return one.sin_port == other.sin_port && one.sin_addr.s_addr == other.sin_addr.s_addr;
}

}  // namespace

// Returns false only when the poll itself fails; a timeout is true with no entry ready.
bool waitOn(std::vector<Watched>& watched, int timeoutMs) {
    // WSAPoll takes no entry that asks for nothing.
    std::vector<WSAPOLLFD> polled;
    // Leads from a polled entry back to its place in watched. If entries 0 and 2 are reading, at
    // is {0, 2}, and polled[1] belongs to watched[2].
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < watched.size(); ++i) {
        // Cleared for entries not polled too, so no ready flag from an earlier call survives.
        watched[i].ready = false;
        if (!watched[i].reading) continue;
        polled.push_back({watched[i].socket, POLLRDNORM, 0});
        at.push_back(i);
    }
    const int ready = ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeoutMs);
    if (ready == SOCKET_ERROR) return false;
    // Any event counts, errors and hang-ups included, so that the reader finds out about a lost
    // connection.
    for (std::size_t j = 0; j < polled.size(); ++j) watched[at[j]].ready = polled[j].revents != 0;
    return true;
}

bool awaitReadable(socket_t socket, Clock::time_point until) {
    return awaitOne(socket, POLLRDNORM, until);
}

bool awaitWritable(socket_t socket, Clock::time_point until) {
    return awaitOne(socket, POLLWRNORM, until);
}

WakeUp::~WakeUp() {
    for (SOCKET socket : {read_, write_})
        if (socket != INVALID_SOCKET) ::closesocket(socket);
}

bool WakeUp::open() {
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return false;
    // Has to be set before bind to have an effect on it.
    setOption(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The port is left 0, so the system picks a free one; getsockname then writes it into address
    // for the connect below.
    bool made = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(listener, 1) == 0 &&
                ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (made) {
        write_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        made = write_ != INVALID_SOCKET &&
               ::connect(write_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    if (made) {
        // The connection taken must be ours, not another program's that came first.
        sockaddr_in ours{}, peer{};
        int oursLength = sizeof ours, peerLength = sizeof peer;
        read_ = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        made = read_ != INVALID_SOCKET &&
               ::getsockname(write_, reinterpret_cast<sockaddr*>(&ours), &oursLength) == 0 &&
               sameAddress(ours, peer);
    }
    ::closesocket(listener);
    u_long on = 1;
    // Non-blocking only from here on, as the connect and accept above rely on blocking. Afterwards
    // signal() cannot stall its caller and drain() ends when nothing is left.
    made = made && ::ioctlsocket(read_, FIONBIO, &on) == 0 && ::ioctlsocket(write_, FIONBIO, &on) == 0;
    // Both ends go back to INVALID_SOCKET, so the destructor closes nothing twice and signal()
    // sends nothing.
    if (!made) {
        for (SOCKET* end : {&read_, &write_}) {
            if (*end != INVALID_SOCKET) ::closesocket(*end);
            *end = INVALID_SOCKET;
        }
        return false;
    }
    // A wake-up goes out at once, not behind the one before it.
    setOption(write_, IPPROTO_TCP, TCP_NODELAY);
    return true;
}

void WakeUp::signal() {
    const char byte = 1;
    // The byte's value means nothing. If the buffer is full the send fails, and no wake-up is
    // lost: the unread bytes already keep read_ readable.
    if (write_ != INVALID_SOCKET) ::send(write_, &byte, 1, 0);
}

// Reads until recv has nothing more, so several signals since the last drain make one wake-up.
void WakeUp::drain() {
    char drained[64];
    while (::recv(read_, drained, sizeof drained, 0) > 0) {
    }
}

// SO_EXCLUSIVEADDRUSE: no other socket binds the address while this one holds it.
void ownAddressAlone(socket_t listener) { setOption(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE); }

// The backlog is the system's largest already (CPPHTTPLIB_LISTEN_BACKLOG): Windows
// keeps a listening socket's first backlog.
void acceptBursts(socket_t listener) {
    // A client may give up between the poll and the accept; a blocking accept would then hang
    // until the next one came.
    u_long on = 1;
    ::ioctlsocket(listener, FIONBIO, &on);
}

// On failure the socket is INVALID_SOCKET, and outOfDescriptors tells a shortage of sockets or
// buffers from other errors.
Accepted acceptOne(socket_t listener) {
    Accepted accepted;
    sockaddr_storage peer{};
    int length = sizeof peer;
    accepted.socket = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &length);
    if (accepted.socket == INVALID_SOCKET) {
        const int error = ::WSAGetLastError();
        accepted.outOfDescriptors = error == WSAEMFILE || error == WSAENOBUFS;
        return accepted;
    }
    accepted.address = addressText(peer, accepted.port);
    setBlocking(accepted.socket, false);
    // Else an answer's second segment waits out the client's delayed ACK.
    setOption(accepted.socket, IPPROTO_TCP, TCP_NODELAY);
    return accepted;
}

// On failure the address is empty and the port 0, never what the caller passed in.
void localAddress(socket_t socket, std::string& address, int& port) {
    sockaddr_storage local{};
    int length = sizeof local;
    address.clear();
    port = 0;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return;
    address = addressText(local, port);
}

void setBlocking(socket_t socket, bool blocking) {
    // FIONBIO takes the opposite sense: nonzero means non-blocking.
    u_long nonBlocking = blocking ? 0 : 1;
    ::ioctlsocket(socket, FIONBIO, &nonBlocking);
}

std::ptrdiff_t receive(socket_t socket, char* into, std::size_t size) {
    // recv takes an int length, so a larger size is cut to INT_MAX and not wrapped negative. 0
    // means the peer closed its side, negative an error to ask failedForNow about.
    return ::recv(socket, into, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

std::ptrdiff_t send(socket_t socket, const char* data, std::size_t size) {
    // May take fewer bytes than offered, so the caller has to send the rest from where the count
    // ends.
    return ::send(socket, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

// The door's sockets are non-blocking while it holds them.
void sendWhatFits(socket_t socket, const char* data, std::size_t size) {
    // This is the send above. It is tried once and its result dropped: what the socket's buffer
    // cannot take is not sent.
    send(socket, data, size);
}

// Reads the thread's last Winsock error, so it must come straight after the failed call. True
// means the connection still stands and the call can be tried again.
bool failedForNow() {
    const int error = ::WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

void closeSocket(socket_t socket) { ::closesocket(socket); }

}  // namespace tolvane::alpaca::door
