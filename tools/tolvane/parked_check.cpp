#include "tools/tolvane/parked_check.h"

namespace tolvane::cli {

std::string parkedProblem(MountSession& session) {
    session.watchLine();
    const bool parked = session.mount().park().queryParked();
    // queryParked answers no when its query failed: that is no answer.
    if (session.callFailed()) return session.failure(result::CommandFailed, "park state query");
    return parked ? "the mount is parked: unpark first" : "";
}

}  // namespace tolvane::cli
