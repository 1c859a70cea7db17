// /api/v1/telescope/0/<member>: parameters, the link check, the member, the answer.
#include <httplib.h>

#include <exception>
#include <memory>

#include "alpaca/member_table.h"
#include "alpaca/server_context.h"

namespace tolvane::alpaca {
namespace {

constexpr char DeviceType[] = "telescope";
constexpr char DeviceNumber[] = "0";

// Repeated names are kept as separate pairs; choosing between them is left to RequestParameters.
std::vector<std::pair<std::string, std::string>> pairsOf(const httplib::Params& params) {
    return {params.begin(), params.end()};
}

// GET carries its parameters in the query, PUT in a form body (and some clients
// put ClientID in the query too).
RequestParameters parametersOf(const httplib::Request& request, Verb verb) {
    auto pairs = pairsOf(request.params);
    // The body is parsed whatever its Content-Type says, and its pairs go ahead of those from the
    // query.
    if (verb == Verb::Put) {
        httplib::Params form;
        httplib::detail::parse_query_text(request.body, form);
        auto body = pairsOf(form);
        body.insert(body.end(), pairs.begin(), pairs.end());
        pairs = std::move(body);
    }
    return RequestParameters(pairs);
}

// Checks run from the outside in: device, member and verb, parameters, link, then the handler. The
// transaction number is taken first, so a request refused with 400 uses one up as well.
void serve(const MemberTable& members, ServerContext& context, Verb verb,
           const httplib::Request& request, httplib::Response& response) {
    const std::uint32_t serverTransaction = context.transactions.next();
    const std::string type = request.matches[1];
    const std::string number = request.matches[2];
    const std::string name = request.matches[3];
    if (type != DeviceType || number != DeviceNumber) {
        sendBadRequest(response, "no device " + type + "/" + number +
                                     " here: this server has telescope/0 only");
        return;
    }
    const Member* member = members.find(name, verb);
    if (member == nullptr) {
        sendBadRequest(response, members.knows(name)
                                     ? name + " does not take " + (verb == Verb::Get ? "GET" : "PUT")
                                     : "telescope has no member '" + name + "'");
        return;
    }
    try {
        const RequestParameters parameters = parametersOf(request, verb);
        // Noted before the link check, so a client whose calls are being refused for want of a
        // link still counts as heard.
        context.session.heardFrom(parameters.clientId());
        const MemberCall call{parameters, context, context.session, parameters.clientId()};
        MemberReply reply;
        // An early answer only. The link can go right after this, which is why the session's
        // command checks again under its own lock.
        if (member->needs == Needs::Link && !context.session.linked())
            reply = context.session.notConnected();
        else reply = member->handler(call);
        sendReply(response, reply, parameters.clientTransactionId(), serverTransaction);
    } catch (const BadRequest& bad) {
        sendBadRequest(response, bad.what());
    }
}

}  // namespace

// Both handlers share the table and keep it alive; context is held by reference and must outlive
// the server's routes.
void registerDeviceRoutes(httplib::Server& server, ServerContext& context) {
    auto members = std::make_shared<MemberTable>();
    addCommonMembers(*members);
    addTelescopeMembers(*members);
    // No group can contain a slash, so exactly three segments match: /api/v1/telescope/0/connected
    // gives "telescope", "0" and "connected" as matches 1 to 3.
    const char* route = R"(/api/v1/([^/]+)/([^/]+)/([^/]+))";
    server.Get(route, [members, &context](const httplib::Request& request,
                                          httplib::Response& response) {
        serve(*members, context, Verb::Get, request, response);
    });
    server.Put(route, [members, &context](const httplib::Request& request,
                                          httplib::Response& response) {
        serve(*members, context, Verb::Put, request, response);
    });
}

}  // namespace tolvane::alpaca
