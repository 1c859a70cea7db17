// Alpaca discovery on Windows. Broadcasts reach only a socket bound to any address; for a
// loopback listen address only questions from this computer's loopback are answered.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "alpaca/discovery_responder.h"

namespace tolvane::alpaca {
namespace {

constexpr char Question[] = "alpacadiscovery1";
constexpr char MulticastGroup[] = "ff12::a1:9aca";
constexpr int DatagramSize = 1024;

bool isLoopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(ipv4.sin_addr.s_addr) >> 24) == 127;
    }
    const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
    return IN6_IS_ADDR_LOOPBACK(&ipv6.sin6_addr);
}

bool isLoopbackHost(const ListenAddress& listen) {
    return listen.ipv6 ? listen.host == "::1" : listen.host.rfind("127.", 0) == 0;
}

std::string socketError(const std::string& what) {
    return what + ": Windows socket error " + std::to_string(::WSAGetLastError());
}

// Winsock started for as long as a responder lives.
bool startWinsock() {
    // Windows counts these starts, so each success needs one WSACleanup: from failed() while start
    // is still at work, from the destructor afterwards.
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

}  // namespace

// Gets the socket, its binding and both events before the object exists, so the constructor takes
// over handles that are ready for use. Until then they belong to this function, and each failure
// releases what was acquired, fills problem and returns null.
std::unique_ptr<DiscoveryResponder> DiscoveryResponder::start(const ListenAddress& listen,
                                                              int udpPort, int httpPort,
                                                              std::string& problem) {
    if (!startWinsock()) {
        problem = "Windows sockets could not start";
        return nullptr;
    }
    const int family = listen.ipv6 ? AF_INET6 : AF_INET;
    const SOCKET handle = ::socket(family, SOCK_DGRAM, IPPROTO_UDP);
    // The way out for failures once Winsock runs. The socket is closed before WSACleanup, which
    // ends the use of Winsock. The events are not its concern, as they come later.
    const auto failed = [&](const std::string& why) -> std::unique_ptr<DiscoveryResponder> {
        problem = why;
        if (handle != INVALID_SOCKET) ::closesocket(handle);
        ::WSACleanup();
        return nullptr;
    };
    if (handle == INVALID_SOCKET) return failed(socketError("the discovery socket"));
    const BOOL on = TRUE;
    // Other Alpaca servers on this computer answer on the same port.
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    const u_short port = htons(static_cast<u_short>(udpPort));
    int bound = SOCKET_ERROR;
    // An IPv6 socket is kept to IPv6 alone, so IPv4 senders do not turn up on it as mapped
    // addresses, which isLoopback would not recognise.
    if (listen.ipv6) {
        ::setsockopt(handle, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on),
                     sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = port;
        address.sin6_addr = in6addr_any;
        bound = ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The interface index stays 0, which leaves the choice of interface to the system.
        ipv6_mreq group{};
        ::inet_pton(AF_INET6, MulticastGroup, &group.ipv6mr_multiaddr);
        // Loopback may take no multicast: unicast questions still arrive.
        ::setsockopt(handle, IPPROTO_IPV6, IPV6_JOIN_GROUP, reinterpret_cast<const char*>(&group),
                     sizeof group);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = port;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        bound = ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0) return failed(socketError("UDP port " + std::to_string(udpPort) + " for discovery"));
    // Both events are manual-reset. serve() resets this one through WSAEnumNetworkEvents, while
    // stop stays set once the destructor sets it.
    const HANDLE arrived = ::WSACreateEvent();
    const HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (arrived == WSA_INVALID_EVENT || stop == nullptr ||
        ::WSAEventSelect(handle, arrived, FD_READ) != 0) {
        if (arrived != WSA_INVALID_EVENT) ::WSACloseEvent(arrived);
        if (stop != nullptr) ::CloseHandle(stop);
        return failed(socketError("the discovery responder's events"));
    }
    // The answer is the same for every question, so it is built once; for port 11111 it is
    // {"AlpacaPort":11111}.
    const std::string answer = "{\"AlpacaPort\":" + std::to_string(httpPort) + "}";
    return std::unique_ptr<DiscoveryResponder>(
        new DiscoveryResponder(static_cast<std::uintptr_t>(handle), arrived, stop,
                               isLoopbackHost(listen), answer));
}

DiscoveryResponder::DiscoveryResponder(std::uintptr_t socket, void* arrived, void* stop,
                                       bool loopbackOnly, std::string answer)
    : socket_(socket),
      arrived_(arrived),
      stop_(stop),
      loopbackOnly_(loopbackOnly),
      answer_(std::move(answer)) {
    // Started in the body, after the members are set, because serve() reads them from the new
    // thread at once.
    thread_ = std::thread([this] { serve(); });
}

DiscoveryResponder::~DiscoveryResponder() {
    ::SetEvent(static_cast<HANDLE>(stop_));
    // The thread must be gone before the handles are closed, since it waits on both events and
    // reads the socket.
    thread_.join();
    ::closesocket(static_cast<SOCKET>(socket_));
    ::WSACloseEvent(static_cast<HANDLE>(arrived_));
    ::CloseHandle(static_cast<HANDLE>(stop_));
    ::WSACleanup();
}

// Runs on the responder's own thread until stop is set. Each wake-up empties the socket, and each
// question is answered straight to the address and port it came from.
void DiscoveryResponder::serve() {
    const SOCKET handle = static_cast<SOCKET>(socket_);
    // When both events are set the wait reports the lower index, so stop comes first and a stream
    // of questions cannot hold up the destructor.
    const HANDLE events[2] = {static_cast<HANDLE>(stop_), static_cast<HANDLE>(arrived_)};
    // Only the arrived event, index 1, keeps the loop going; a failed wait ends it just as stop
    // does.
    while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        // Resets the event before the socket is read, so a datagram that comes in during the
        // reading sets it again. What is recorded in happened is not needed.
        WSANETWORKEVENTS happened{};
        ::WSAEnumNetworkEvents(handle, static_cast<HANDLE>(arrived_), &happened);
        // Every datagram waiting; the socket does not block once its event is chosen.
        for (;;) {
            char datagram[DatagramSize];
            sockaddr_storage sender{};
            int senderSize = sizeof sender;
            const int size = ::recvfrom(handle, datagram, sizeof datagram, 0,
                                        reinterpret_cast<sockaddr*>(&sender), &senderSize);
            if (size == SOCKET_ERROR) {
                // A reply that bounced comes back as WSAECONNRESET: the next one may be a question.
                if (::WSAGetLastError() == WSAECONNRESET) continue;
                // Usually WSAEWOULDBLOCK: nothing is left to read, so back to waiting.
                break;
            }
            // Without the terminating null, 17 - 1 = 16 characters. A datagram that goes on after
            // them still counts as a question.
            const int questionSize = sizeof Question - 1;
            if (size < questionSize || std::memcmp(datagram, Question, questionSize) != 0) continue;
            if (loopbackOnly_ && !isLoopback(sender)) continue;
            ::sendto(handle, answer_.data(), static_cast<int>(answer_.size()), 0,
                     reinterpret_cast<const sockaddr*>(&sender), senderSize);
        }
    }
}

}  // namespace tolvane::alpaca
