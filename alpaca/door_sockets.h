#pragma once
// The few socket calls the door of bounded_server.h makes, as each system has them:
// POSIX in posix_door_sockets.cpp, Winsock in windows/winsock_door_sockets.cpp.
#include <httplib.h>  // socket_t, INVALID_SOCKET

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tolvane::alpaca::door {

// One socket the door waits on; ready once the wait is over.
struct Watched {
    socket_t socket;
    bool reading;  // false: not watched this time
    bool ready = false;
};

// Until one is readable (or closed, or failed), or timeoutMs passes (-1: no limit).
// False when the wait itself failed.
bool waitOn(std::vector<Watched>& watched, int timeoutMs);
// Whether the socket is readable, or writable, before until.
bool awaitReadable(socket_t socket, std::chrono::steady_clock::time_point until);
bool awaitWritable(socket_t socket, std::chrono::steady_clock::time_point until);

// What the door's wait also watches, so that another thread can end it.
class WakeUp {
public:
    WakeUp() = default;
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

    bool open();
    socket_t waitable() const { return read_; }
    // From any thread; nothing before open.
    void signal();
    // What signal left behind.
    void drain();

private:
    socket_t read_ = INVALID_SOCKET;
    socket_t write_ = INVALID_SOCKET;
};

// Before bind: a second server on the address fails to bind.
void ownAddressAlone(socket_t listener);
// Once bound: accepts without blocking, a burst of connections at once.
void acceptBursts(socket_t listener);

struct Accepted {
    socket_t socket = INVALID_SOCKET;  // non-blocking, no delayed segments
    std::string address;
    int port = 0;
    bool outOfDescriptors = false;  // none waiting: the system had no room
};
Accepted acceptOne(socket_t listener);

void localAddress(socket_t socket, std::string& address, int& port);
void setBlocking(socket_t socket, bool blocking);

// recv and send; a peer gone is a failure, never a signal. Negative: failed.
std::ptrdiff_t receive(socket_t socket, char* into, std::size_t size);
std::ptrdiff_t send(socket_t socket, const char* data, std::size_t size);
// What fits now on a socket of the door's, without waiting.
void sendWhatFits(socket_t socket, const char* data, std::size_t size);
// The last receive failed only for now: nothing has come yet, or a signal came.
bool failedForNow();

void closeSocket(socket_t socket);

}  // namespace tolvane::alpaca::door
