#pragma once
// What the setup page shows of the mount's motion, refreshed every second while
// it is open: where it points (RA/Dec and Alt/Az), its pier side, tracking and
// its rate, whether it slews or moves. From the monitor's last poll alone: it
// never waits for the line.
#include <nlohmann/json.hpp>

namespace tolvane::alpaca {

class DeviceSession;

nlohmann::json readSetupPointing(DeviceSession& session);

}  // namespace tolvane::alpaca
