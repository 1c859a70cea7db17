/*
 * Turns the text of a listening address into host, port and family, and back into text. The host
 * is split from the port first, by brackets for IPv6 or the last colon for IPv4, and then each
 * part is checked, with the first failure described in problem.
 */
#include "alpaca/listen_address.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <cstdlib>

namespace tolvane::alpaca {
namespace {

constexpr long HighestPort = 65535;

bool parsesAs(int family, const std::string& host) {
    // Sized for IPv6, so it holds either family's result.
    unsigned char address[sizeof(in6_addr)];
    return ::inet_pton(family, host.c_str(), address) == 1;
}

}  // namespace

std::optional<ListenAddress> parseListenAddress(const std::string& text, std::string& problem) {
    ListenAddress address;
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        // In "[::1]:11111" the bracket closes at 4, so the host is the 3 characters from 1 and the
        // port starts at 6.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            problem = "'" + text + "' is not [IPV6-ADDRESS]:PORT";
            return std::nullopt;
        }
        address.host = text.substr(1, close - 1);
        address.ipv6 = true;
        portText = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            problem = "'" + text + "' is not ADDRESS:PORT";
            return std::nullopt;
        }
        address.host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    if (!parsesAs(address.ipv6 ? AF_INET6 : AF_INET, address.host)) {
        problem = "'" + address.host + "' is not an IPv" + (address.ipv6 ? "6" : "4") +
                  " address (give a numeric address, e.g. 127.0.0.1 or [::1])";
        return std::nullopt;
    }
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // An empty text also ends at '\0', hence its own test. A number too large for long comes back
    // as LONG_MAX and fails the range.
    if (portText.empty() || *end != '\0' || port < 0 || port > HighestPort) {
        problem = "'" + portText + "' is not a port number (0 to 65535)";
        return std::nullopt;
    }
    address.port = static_cast<int>(port);
    return address;
}

std::string addressText(const std::string& host, bool ipv6, int port) {
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace tolvane::alpaca
