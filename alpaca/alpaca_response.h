#pragma once
// Alpaca's answers over HTTP: the JSON of a member's reply with both
// transaction numbers, and HTTP 400 with a text body for a request that cannot
// be interpreted.
#include <atomic>
#include <cstdint>
#include <string>

#include "alpaca/member_reply.h"

namespace httplib {
struct Response;
}

namespace tolvane::alpaca {

// The ServerTransactionID: one per request, counting up across the server.
class Transactions {
public:
    std::uint32_t next() { return ++last_; }

private:
    std::atomic<std::uint32_t> last_{0};
};

// {"Value": …, "ClientTransactionID": …, "ServerTransactionID": …, "ErrorNumber": …, "ErrorMessage": …}
void sendReply(httplib::Response& response, const MemberReply& reply,
               std::uint32_t clientTransactionId, std::uint32_t serverTransactionId);
void sendBadRequest(httplib::Response& response, const std::string& why);

}  // namespace tolvane::alpaca
