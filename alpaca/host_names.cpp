/*
 * Decides whether the Host header of a request names this server, and answers 403 when it does
 * not. The check is installed as the HTTP server's pre-routing handler, so it runs before any
 * route. Names on both sides are brought to lower case before they are compared.
 */
#include "alpaca/host_names.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif
#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "alpaca/lower_case.h"

namespace tolvane::alpaca {
namespace {

bool isAddressLiteral(const std::string& name) {
    unsigned char address[sizeof(in6_addr)];
    // IPv6 counts only in brackets, as a Host header writes it: "[::1]" passes, a bare "::1" does
    // not. The buffer is sized for the longer IPv6 address.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        return ::inet_pton(AF_INET6, name.substr(1, name.size() - 2).c_str(), address) == 1;
    return ::inet_pton(AF_INET, name.c_str(), address) == 1;
}

// The name without its port and a closing dot, in lower case.
std::string nameOf(const std::string& host) {
    std::string name = lowerCase(host);
    const std::size_t bracket = name.rfind(']');
    const std::size_t colon = name.rfind(':');
    // Only a colon after the bracket starts a port: "[::1]:8080" becomes "[::1]", while "[::1]"
    // keeps its own colons.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
        name.erase(colon);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool hostTaken(const std::string& host, const HostNames& names) {
    if (host.empty()) return true;
    const std::string name = nameOf(host);
    // A Host of ":8080" has no name left and is refused, unlike a missing one.
    if (name.empty()) return false;
    if (isAddressLiteral(name) || name == "localhost" || endsWith(name, ".localhost")) return true;
    const std::string machine = lowerCase(names.machine);
    // The machine's name, its short form, and the name the network's DNS gives it.
    const std::string shortName = machine.substr(0, machine.find('.'));
    // Without the empty check, an unknown machine name would let ".local" match. "scope.lan" gives
    // "scope" and "scope.local" as well.
    if (!machine.empty() && (name == machine || name == shortName || name == shortName + ".local"))
        return true;
    // Allowed entries may carry a port or capitals: "Scope.lan:80" matches "scope.lan".
    return std::any_of(names.allowed.begin(), names.allowed.end(),
                       [&](const std::string& allowed) { return nameOf(allowed) == name; });
}

void refuseForeignHosts(httplib::Server& server, HostNames names) {
    server.set_pre_routing_handler(
        [names = std::move(names)](const httplib::Request& request, httplib::Response& response) {
            const std::string host = request.get_header_value("Host");
            if (hostTaken(host, names)) return httplib::Server::HandlerResponse::Unhandled;
            response.status = 403;
            response.set_content("the Host '" + host +
                                     "' is not a name of this server: use its address, "
                                     "localhost or its own name, or start it with --allow-host " +
                                     nameOf(host) + "\n",
                                 "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        });
}

}  // namespace tolvane::alpaca
