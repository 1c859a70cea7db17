#pragma once
// The address the server listens on: "127.0.0.1:11111", "0.0.0.0:11111",
// "[::1]:11111". Port 0 lets the system choose one.
#include <optional>
#include <string>

namespace tolvane::alpaca {

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = 11111;
    bool ipv6 = false;
};

// The address, or nothing with problem set to one sentence.
std::optional<ListenAddress> parseListenAddress(const std::string& text, std::string& problem);

// "127.0.0.1:11111", "[::1]:11111".
std::string addressText(const std::string& host, bool ipv6, int port);

}  // namespace tolvane::alpaca
