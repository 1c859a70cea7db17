#pragma once
// Whether the mount stands after a stop it acknowledged, read back from the mount:
// a slew in its status, or an axis turning beyond what its tracking explains
// between two positions read apart.
#include <string>

#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

// Call once the mount acknowledged the stop. Sets moving; "" or the failure of a
// read. Ends within a second.
std::string readWhetherMoving(MountSession& session, bool& moving);

}  // namespace tolvane::cli
