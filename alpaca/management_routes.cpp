// The Management API: the versions, the server, the devices it configures.
#include <httplib.h>

#include "alpaca/request_parameters.h"
#include "alpaca/server_context.h"

namespace tolvane::alpaca {
namespace {

using Handler = MemberReply (*)(const ServerContext&);

// The value is the list [1], matching the v1 in the other two paths.
MemberReply apiVersions(const ServerContext&) { return valueReply(nlohmann::json::array({1})); }

MemberReply description(const ServerContext& context) {
    const ServerIdentity& identity = context.identity;
    // Brace lists whose elements are all pairs starting with a string become a JSON object, not an
    // array.
    return valueReply({{"ServerName", identity.serverName},
                       {"Manufacturer", identity.manufacturer},
                       {"ManufacturerVersion", identity.manufacturerVersion},
                       {"Location", identity.location}});
}

MemberReply configuredDevices(const ServerContext& context) {
    // The explicit array keeps the single device inside a list: the value is [{...}], not the bare
    // object.
    return valueReply(nlohmann::json::array({{{"DeviceName", context.identity.deviceName},
                                              {"DeviceType", "Telescope"},
                                              {"DeviceNumber", 0},
                                              {"UniqueID", context.identity.uniqueId}}}));
}

struct ManagementRoute {
    const char* path;
    Handler handler;
};

constexpr ManagementRoute ManagementRoutes[] = {
    {"/management/apiversions", apiVersions},
    {"/management/v1/description", description},
    {"/management/v1/configureddevices", configuredDevices},
};

}  // namespace

// Every route shares one wrapper: it reads the parameters, calls the handler and sends the reply
// with both transaction numbers.
void registerManagementRoutes(httplib::Server& server, ServerContext& context) {
    for (const ManagementRoute& route : ManagementRoutes) {
        const Handler handler = route.handler;
        // The handler pointer is copied, but the context is held by reference. It must outlive the
        // server, and values set after registration are still seen by later requests.
        server.Get(route.path, [handler, &context](const httplib::Request& request,
                                                   httplib::Response& response) {
            // The query parameters are a multimap, so a repeated name arrives here as several
            // pairs.
            std::vector<std::pair<std::string, std::string>> pairs(request.params.begin(),
                                                                   request.params.end());
            const RequestParameters parameters(pairs);
            sendReply(response, handler(context), parameters.clientTransactionId(),
                      context.transactions.next());
        });
    }
}

}  // namespace tolvane::alpaca
