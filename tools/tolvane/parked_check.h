#pragma once
// A parked mount is not moved: jog, track, goto, sync, flats and zero goto ask first.
#include <string>

#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

// "the mount is parked: unpark first", the failure of the query, or "".
std::string parkedProblem(MountSession& session);

}  // namespace tolvane::cli
