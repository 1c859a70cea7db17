#pragma once
// Follows a goto, park or unpark to its end the way a host does: it polls the
// driver's completion query until the motion is done, then calls its finish.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

struct SkyTarget {
    double ra;   // hours
    double dec;  // degrees
};

struct FollowedMotion {
    std::string action;                   // "goto", "park", "unpark"
    std::function<int(bool&)> queryDone;  // querySlewDone, queryParkDone, queryUnparkDone
    std::function<int()> finish;          // finishSlew, finishPark, finishUnpark
    std::optional<SkyTarget> target;      // shows the distance left
};

// "" once the motion ended and was finished; else one sentence. A signal caught by
// interrupt, or the time limit, stops the motion with abortMotion. Progress goes to
// progress.
std::string followMotion(MountSession& session, InterruptWatch& interrupt,
                         const FollowedMotion& motion, double timeLimitSeconds,
                         std::ostream& progress, bool terminal);

}  // namespace tolvane::cli
