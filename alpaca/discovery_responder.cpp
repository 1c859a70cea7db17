/*
 * Answers Alpaca discovery questions over UDP with the port of the HTTP server. start finds the
 * interface of the listen address, binds the socket, joins the multicast group for IPv6 and hands
 * the descriptors to an object whose thread runs serve. That thread sleeps in poll on the socket
 * and on a pipe; the destructor writes to the pipe to end it. When the server listens on one
 * address only, questions that came in through another interface get no answer.
 */
#include "alpaca/discovery_responder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tolvane::alpaca {
namespace {

constexpr char Question[] = "alpacadiscovery1";
constexpr char MulticastGroup[] = "ff12::a1:9aca";
constexpr std::size_t DatagramSize = 1024;

bool sameAddress(const sockaddr* address, const ListenAddress& listen) {
    // getifaddrs lists interfaces without an address too, with a null pointer here.
    if (address == nullptr) return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET && !listen.ipv6)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                    sizeof text);
    else if (address->sa_family == AF_INET6 && listen.ipv6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                    sizeof text);
    else return false;
    // The host is compared as bytes and not as text, so different spellings of one address match:
    // ::1 equals 0:0:0:0:0:0:0:1.
    in6_addr mine{};
    in6_addr theirs{};
    const int family = listen.ipv6 ? AF_INET6 : AF_INET;
    return ::inet_pton(family, text, &theirs) == 1 &&
           ::inet_pton(family, listen.host.c_str(), &mine) == 1 &&
           std::memcmp(&mine, &theirs, listen.ipv6 ? sizeof(in6_addr) : sizeof(in_addr)) == 0;
}

// For these two hosts the interface index stays 0, which serve takes as no restriction.
bool anyAddress(const ListenAddress& listen) {
    return listen.host == "0.0.0.0" || listen.host == "::";
}

// The interface that holds the listen address; 0 when none does.
unsigned interfaceOf(const ListenAddress& listen) {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return 0;
    // 0 is never the index of a real interface, so it can mean not found, and it also ends the
    // loop at the first match.
    unsigned index = 0;
    for (const ifaddrs* entry = all; entry != nullptr && index == 0; entry = entry->ifa_next)
        if (sameAddress(entry->ifa_addr, listen)) index = ::if_nametoindex(entry->ifa_name);
    ::freeifaddrs(all);
    return index;
}

// Reads errno, so call it straight after the failure, before a close or another system call can
// change it.
std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Returns null with problem set on failure, and closes what was opened so far. On success the new
// object owns the socket and both ends of the pipe.
std::unique_ptr<DiscoveryResponder> DiscoveryResponder::start(const ListenAddress& listen,
                                                              int udpPort, int httpPort,
                                                              std::string& problem) {
    const std::string port = std::to_string(udpPort);
    unsigned index = 0;
    if (!anyAddress(listen)) {
        index = interfaceOf(listen);
        if (index == 0) {
            problem = "no interface holds the listen address " + listen.host;
            return nullptr;
        }
    }
    const int family = listen.ipv6 ? AF_INET6 : AF_INET;
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = systemError("the discovery socket");
        return nullptr;
    }
    const int on = 1;
    // Other Alpaca servers on this computer answer on the same port.
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound = -1;
    if (listen.ipv6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(static_cast<uint16_t>(udpPort));
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ipv6_mreq group{};
        ::inet_pton(AF_INET6, MulticastGroup, &group.ipv6mr_multiaddr);
        // With index 0 the system picks the interface on which the group is joined.
        group.ipv6mr_interface = index;
        // Loopback may take no multicast: unicast questions still arrive.
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group);
    } else {
        ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Broadcasts reach only a socket bound to any address; the interface is checked per datagram.
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<uint16_t>(udpPort));
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0) {
        problem = systemError(("UDP port " + port + " for discovery").c_str());
        ::close(fd);
        return nullptr;
    }
    // Closing the socket from another thread would not reliably end a poll on it; a byte in this
    // pipe does.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        problem = systemError("the discovery responder's pipe");
        ::close(fd);
        return nullptr;
    }
    // The answer never changes while the server runs, so it is built once: HTTP port 11111 gives
    // {"AlpacaPort":11111}.
    const std::string answer = "{\"AlpacaPort\":" + std::to_string(httpPort) + "}";
    return std::unique_ptr<DiscoveryResponder>(
        new DiscoveryResponder(fd, wake[0], wake[1], index, listen.ipv6, answer));
}

DiscoveryResponder::DiscoveryResponder(int socket, int wakeRead, int wakeWrite,
                                       unsigned interfaceIndex, bool ipv6, std::string answer)
    : socket_(socket),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      interfaceIndex_(interfaceIndex),
      ipv6_(ipv6),
      answer_(std::move(answer)) {
    // Started in the body, when the descriptors and the answer that serve reads are all in place.
    thread_ = std::thread([this] { serve(); });
}

DiscoveryResponder::~DiscoveryResponder() {
    const char stop = 0;
    // A signal may interrupt the write. Without the retry the byte could be missing and the join
    // below would wait forever.
    while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
    }
    // The descriptors are closed only after the thread has ended; it could otherwise poll a number
    // already given to another file.
    thread_.join();
    ::close(socket_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void DiscoveryResponder::serve() {
    while (true) {
        pollfd watched[2] = {{socket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the socket, so a stream of questions cannot delay the stop. Any event
        // on the pipe counts, an error too.
        if (watched[1].revents != 0) return;
        if ((watched[0].revents & POLLIN) == 0) continue;

        char datagram[DatagramSize];
        sockaddr_storage sender{};
        // Aligned because the CMSG macros read cmsghdr structures directly from this buffer.
        alignas(cmsghdr) char control[256];
        iovec part{datagram, sizeof datagram};
        msghdr message{};
        message.msg_name = &sender;
        // recvmsg overwrites both lengths with what it really filled in, so the message is set up
        // afresh for every datagram.
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(socket_, &message, 0);
        if (size < 0) continue;
        // Stays 0 when the system sends no packet information; a responder bound to one interface
        // then does not answer.
        unsigned arrivedOn = 0;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
             header = CMSG_NXTHDR(&message, header)) {
            if (!ipv6_ && header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
                arrivedOn = static_cast<unsigned>(
                    reinterpret_cast<const in_pktinfo*>(CMSG_DATA(header))->ipi_ifindex);
            if (ipv6_ && header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO)
                arrivedOn = reinterpret_cast<const in6_pktinfo*>(CMSG_DATA(header))->ipi6_ifindex;
        }
        // Without the terminating zero, which is not sent: 16 bytes. Only the start is compared,
        // so a longer datagram that begins with the question is answered as well.
        const std::size_t questionSize = sizeof Question - 1;
        if (static_cast<std::size_t>(size) < questionSize ||
            std::memcmp(datagram, Question, questionSize) != 0)
            continue;
        if (interfaceIndex_ != 0 && arrivedOn != interfaceIndex_) continue;
        ::sendto(socket_, answer_.data(), answer_.size(), 0,
                 reinterpret_cast<const sockaddr*>(&sender), message.msg_namelen);
    }
}

}  // namespace tolvane::alpaca
