/*
 * Each request carries the client's ID and a fresh transaction number, and its answer goes through
 * one check that yields parsed JSON or null. A failure leaves its reason in problem_, which a
 * later success does not clear, so it means something only after a null.
 */
#include "bench/alpaca_client.h"

namespace tolvane::bench {
namespace {

using nlohmann::json;

const std::string Device = "/api/v1/telescope/0/";

}  // namespace

AlpacaClient::AlpacaClient(int port, int clientId) : http_("127.0.0.1", port), clientId_(clientId) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);  // as urllib3 and .NET's handler set it
    http_.set_read_timeout(10, 0);
}

json AlpacaClient::get(const std::string& member) {
    const std::string path = Device + member + "?ClientID=" + std::to_string(clientId_) +
                             "&ClientTransactionID=" + std::to_string(++transaction_);
    return checked(http_.Get(path.c_str()));
}

json AlpacaClient::put(const std::string& member, const std::string& form) {
    // The fields follow form after "&": client 1's first put of "Connected=true" sends
    // "Connected=true&ClientID=1&ClientTransactionID=1".
    const std::string body = form + "&ClientID=" + std::to_string(clientId_) +
                             "&ClientTransactionID=" + std::to_string(++transaction_);
    return checked(http_.Put((Device + member).c_str(), body, "application/x-www-form-urlencoded"));
}

json AlpacaClient::checked(const httplib::Result& result) {
    if (!result) {
        problem_ = "no HTTP answer: " + httplib::to_string(result.error());
        return nullptr;
    }
    // Counted before the status check, so error answers that close the connection count too.
    if (result->get_header_value("Connection") == "close") ++closedByServer_;
    if (result->status != 200) {
        problem_ = "HTTP " + std::to_string(result->status) + ": " + result->body;
        return nullptr;
    }
    json reply = json::parse(result->body, nullptr, false);
    // With exceptions off, bad JSON comes back discarded; an object without ErrorNumber reads as
    // -1 and so counts as refused.
    if (reply.is_discarded() || reply.value("ErrorNumber", -1) != 0) {
        problem_ = "refused: " + result->body;
        return nullptr;
    }
    return reply;
}

}  // namespace tolvane::bench
