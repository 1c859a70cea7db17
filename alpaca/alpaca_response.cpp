/*
 * Writes the two kinds of answer the routes send: a JSON body, where a device error travels as
 * ErrorNumber and the HTTP status is left alone, or a plain 400.
 */
#include "alpaca/alpaca_response.h"

#include <httplib.h>

namespace tolvane::alpaca {
namespace {

constexpr int BadRequestStatus = 400;

}  // namespace

void sendReply(httplib::Response& response, const MemberReply& reply,
               std::uint32_t clientTransactionId, std::uint32_t serverTransactionId) {
    nlohmann::json body;
    // A reply without a value gets no Value key at all, rather than a null one.
    if (reply.hasValue) body["Value"] = reply.value;
    body["ClientTransactionID"] = clientTransactionId;
    body["ServerTransactionID"] = serverTransactionId;
    body["ErrorNumber"] = reply.errorNumber;
    body["ErrorMessage"] = reply.errorMessage;
    // Texts from the mount are not always UTF-8: replace what is not.
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                         "application/json");
}

void sendBadRequest(httplib::Response& response, const std::string& why) {
    response.status = BadRequestStatus;
    response.set_content(why + "\n", "text/plain");
}

}  // namespace tolvane::alpaca
