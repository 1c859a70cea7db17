// The setup pages for a person.
#include <httplib.h>

#include "alpaca/server_context.h"

namespace tolvane::alpaca {

void registerSetupPages(httplib::Server& server, ServerContext& context) {
    const auto page = [&context](const httplib::Request&, httplib::Response& response) {
        response.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                                 context.identity.serverName + "</title></head><body><h1>" +
                                 context.identity.serverName + "</h1><p>Telescope 0: " +
                                 context.identity.deviceName + "</p></body></html>\n",
                             "text/html; charset=utf-8");
    };
    server.Get("/setup", page);
    server.Get("/setup/v1/telescope/0/setup", page);
}

}  // namespace tolvane::alpaca
