#pragma once
// What the setup page shows: the port, the link, the status lights with their
// verdict, the mount's site and the clock; with settings, also what the mount
// holds (park position, altitude limit, meridian treatment) for the forms.
#include <nlohmann/json.hpp>

#include <string>

namespace tolvane::alpaca {

class DeviceSession;

nlohmann::json readSetupState(DeviceSession& session, const std::string& serverLine,
                              bool withSettings);

}  // namespace tolvane::alpaca
