#pragma once
// Alpaca discovery: answers the datagram "alpacadiscovery1" with the HTTP port,
// on the listen address's interface only (every interface for 0.0.0.0 or ::).
// IPv6 listen addresses also join the multicast group ff12::a1:9aca.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "alpaca/listen_address.h"

namespace tolvane::alpaca {

class DiscoveryResponder {
public:
    // Null, with problem set, when the port cannot be bound.
    static std::unique_ptr<DiscoveryResponder> start(const ListenAddress& listen, int udpPort,
                                                     int httpPort, std::string& problem);
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

private:
#ifdef _WIN32
    // Windows: the socket and its event (a SOCKET and a HANDLE), and the event that stops it.
    DiscoveryResponder(std::uintptr_t socket, void* arrived, void* stop, bool loopbackOnly,
                       std::string answer);
    void serve();

    std::uintptr_t socket_;
    void* arrived_;
    void* stop_;
    bool loopbackOnly_;  // a loopback listen address: questions from elsewhere are not answered
    std::string answer_;
    std::thread thread_;
#else
    DiscoveryResponder(int socket, int wakeRead, int wakeWrite, unsigned interfaceIndex, bool ipv6,
                       std::string answer);
    void serve();

    int socket_;
    int wakeRead_;
    int wakeWrite_;
    unsigned interfaceIndex_;  // 0: every interface
    bool ipv6_;
    std::string answer_;
    std::thread thread_;
#endif
};

}  // namespace tolvane::alpaca
