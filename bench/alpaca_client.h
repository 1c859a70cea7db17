#pragma once
// One Alpaca client of the benchmarks: its own connection, kept alive, and its
// own ClientID, on telescope 0 of a server on 127.0.0.1.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace tolvane::bench {

class AlpacaClient {
public:
    AlpacaClient(int port, int clientId);

    // The reply's JSON, or null when the request failed or the device refused it.
    nlohmann::json get(const std::string& member);
    nlohmann::json put(const std::string& member, const std::string& form);
    const std::string& lastProblem() const { return problem_; }
    // Answers that closed the connection: the next request reconnects.
    int closedByServer() const { return closedByServer_; }

private:
    nlohmann::json checked(const httplib::Result& result);

    httplib::Client http_;
    int clientId_;
    unsigned transaction_ = 0;
    std::string problem_;
    int closedByServer_ = 0;
};

}  // namespace tolvane::bench
