#include "tools/tolvane/parked_check.h"

#include "tolvane/x2/capability_ids.h"

namespace tolvane::cli {

std::string parkedProblem(MountSession& session) {
    auto* park = session.capability<ParkInterface>(capability::Park);
    if (park == nullptr) return "";
    session.watchLine();
    const bool parked = park->queryParked();
    // queryParked answers no when its query failed: that is no answer.
    if (session.callFailed()) return session.failure(result::CommandFailed, "park state query");
    return parked ? "the mount is parked: unpark first" : "";
}

}  // namespace tolvane::cli
