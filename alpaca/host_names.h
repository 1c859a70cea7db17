#pragma once
// The names a request's Host may give, against DNS rebinding: a page of another
// site whose name was pointed at this computer sends its own name. Taken: an
// address literal, "localhost" (and names under it), this computer's own name,
// and the names given with --allow-host. Anything else is answered 403 and
// reaches nothing.
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace tolvane::alpaca {

struct HostNames {
    std::string machine;               // gethostname()
    std::vector<std::string> allowed;  // --allow-host
};

// Host's value, with or without its port. A request without Host (HTTP/1.0) is
// taken: a browser always sends one.
bool hostTaken(const std::string& host, const HostNames& names);

// Every request passes the check before it is routed.
void refuseForeignHosts(httplib::Server& server, HostNames names);

}  // namespace tolvane::alpaca
