#pragma once
// Follows a goto, park, unpark or zero goto to its end the way every host does:
// it polls the mount through the host, which sees the motion end and finishes it.
#include <iosfwd>
#include <optional>
#include <string>

#include "host/sky_geometry.h"
#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

struct SkyTarget {
    double ra;   // hours
    double dec;  // degrees
};

struct FollowedMotion {
    std::string action;  // "goto", "park", "unpark", "goto to zero"
    // Whether it still runs, in the host's ledger after a poll.
    bool (*runs)(const host::MotionLedger& ledger);
    std::optional<SkyTarget> target;  // shows the distance left
    // Where a park ends, fixed to the horizon: the distance left, once the mount holds a site.
    std::optional<host::Horizontal> standsAt = std::nullopt;
};

// "" once the motion ended; else one sentence. A signal caught by interrupt, a
// failed poll or the time limit stops what this run started. A lost line is
// linked again within the time limit and the motion followed on; its loss is
// still a failure. Progress and notices go to progress.
std::string followMotion(MountSession& session, InterruptWatch& interrupt,
                         const FollowedMotion& motion, double timeLimitSeconds,
                         std::ostream& progress, bool terminal);

}  // namespace tolvane::cli
