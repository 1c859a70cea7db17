#pragma once
// One HTTP/1.1 request on a connection of its own, for the Alpaca server on loopback.
#include <chrono>
#include <string>

namespace tolvane::hosts {

struct HttpReply {
    int status = 0;  // 0: no reply within the deadline
    std::string body;
};

// method "GET" or "PUT"; form: "A=1&B=2", in the query for a GET, the body for a PUT.
HttpReply httpExchange(const std::string& hostAndPort, const std::string& method,
                       const std::string& path, const std::string& form,
                       std::chrono::milliseconds within);

}  // namespace tolvane::hosts
