#pragma once
// Whether the mount holds a site, read with a result: querySynced answers no for a
// status reply it could not read, as it does for a mount without a site.
#include <string>

#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

// Reads the mount's status now and sets siteSet; "" or the failure of the read.
std::string readSiteSet(MountSession& session, bool& siteSet);

// "" when the mount holds a site; else that it has none, for action, or the failure of the read.
std::string siteProblem(MountSession& session, const std::string& action);

}  // namespace tolvane::cli
