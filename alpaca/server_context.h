#pragma once
// What every group of routes is handed: the device, the settings, the server's
// identity and address, and the transaction counter. Each group registers its
// routes with a function of its own:
//   registerManagementRoutes (management_routes.cpp), registerDeviceRoutes
//   (device_routes.cpp), registerSetupPages (setup_pages.cpp).
#include <string>

#include "alpaca/alpaca_response.h"
#include "alpaca/device_session.h"
#include "alpaca/listen_address.h"
#include "alpaca/server_settings.h"

namespace httplib {
class Server;
}

namespace tolvane::alpaca {

struct ServerIdentity {
    std::string serverName = "Tolvane Alpaca Server";
    std::string manufacturer = "Tolvane";
    std::string manufacturerVersion = TOLVANE_VERSION;
    std::string location;      // the host's name
    std::string deviceName = "Tolvane";
    std::string uniqueId;      // stored in the settings file
};

struct ServerContext {
    DeviceSession& session;
    ServerSettings& settings;
    Transactions& transactions;
    ServerIdentity identity;
    ListenAddress listen;  // the port as bound (the one the system chose for port 0)
};

void registerManagementRoutes(httplib::Server& server, ServerContext& context);
void registerDeviceRoutes(httplib::Server& server, ServerContext& context);
// The setup pages for a person: /setup and /setup/v1/telescope/0/setup.
void registerSetupPages(httplib::Server& server, ServerContext& context);

}  // namespace tolvane::alpaca
