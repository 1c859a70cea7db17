/*
 * Reads the mount's site flag through a status query whose failure is kept apart from a plain no,
 * and turns a missing site into a sentence that names both ways to set one.
 */
#include "tools/tolvane/site_check.h"

#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane::cli {

std::string readSiteSet(MountSession& session, bool& siteSet) {
    session.watchLine();
    SlewReadiness readiness;
    host::TextSink verdict;
    const int read = session.mount().features().reportSlewReadiness(readiness, verdict);
    if (read != result::Ok) return session.failure(read, "status query");
    // Set only after a successful read, so the returned text must be looked at before siteSet.
    siteSet = readiness.siteValid;
    return "";
}

std::string siteProblem(MountSession& session, const std::string& action) {
    bool siteSet = false;
    const std::string problem = readSiteSet(session, siteSet);
    // An empty problem returned here means the site is set.
    if (!problem.empty() || siteSet) return problem;
    // The plug-in's own words for a mount without a site.
    double latitude = 0.0;
    double eastLongitude = 0.0;
    session.watchLine();
    const int held = session.mount().mountStatus().reportMountSite(latitude, eastLongitude);
    return session.failure(held, action) +
           " (give --site LAT LON with --push-time-site, or set it on the hand controller)";
}

}  // namespace tolvane::cli
