/*
 * Sends one HTTP request over a fresh IPv4 socket and collects the reply until the server closes
 * the connection or the time runs out. The request is built whole before connecting, and the raw
 * bytes are split into status and body only after the socket is closed. A bad address, a failed
 * connect or a reply without a complete head comes back as status 0.
 */
#include "tests/hosts/http_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tolvane::hosts {

HttpReply httpExchange(const std::string& hostAndPort, const std::string& method,
                       const std::string& path, const std::string& form,
                       std::chrono::milliseconds within) {
    using namespace std::chrono;
    const std::size_t colon = hostAndPort.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port =
        htons(static_cast<std::uint16_t>(std::atoi(hostAndPort.c_str() + colon + 1)));
    if (::inet_pton(AF_INET, hostAndPort.substr(0, colon).c_str(), &address.sin_addr) != 1)
        return {};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    const bool put = method == "PUT";
    // "Connection: close" asks the server to end the stream after its reply; the read loop below
    // takes that end as the end of the body.
    std::string request = method + " " + path + (put || form.empty() ? "" : "?" + form) +
                          " HTTP/1.1\r\nHost: " + hostAndPort + "\r\nConnection: close\r\n";
    if (put)
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(form.size()) + "\r\n";
    request += "\r\n" + (put ? form : "");
    std::string received;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        const auto deadline = steady_clock::now() + within;
        for (;;) {
            // The time left is worked out anew for each poll, so a reply that trickles in cannot
            // stretch the deadline.
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            pollfd readable{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&readable, 1, static_cast<int>(left)) <= 0) break;
            char chunk[4096];
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got <= 0) break;
            received.append(chunk, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    HttpReply reply;
    const std::size_t headEnd = received.find("\r\n\r\n");
    if (received.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) return reply;
    // In "HTTP/1.1 200 OK" the first blank is at 8, so atoi starts at 9 and reads 200.
    reply.status = std::atoi(received.c_str() + received.find(' ') + 1);
    reply.body = received.substr(headEnd + 4);
    return reply;
}

}  // namespace tolvane::hosts
