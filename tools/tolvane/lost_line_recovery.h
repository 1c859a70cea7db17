#pragma once
// The line lost while a motion of this run ran: tolvane links again on the
// host's one re-link schedule (MountHost::relink) within the run's time limit,
// so that a jog the line cut off is stopped and a goto or park followed to its end.
#include <chrono>
#include <iosfwd>
#include <string>

#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

struct LineRecovery {
    bool relinked = false;  // the mount answers again
    std::string loss;       // why the line was lost, in words
    std::string stopped;    // what linking again stopped, in words ("" when nothing)
};

// After session.linkLost() said so: tells notices of the loss at once, then
// tries at each attempt the host schedules, until giveUpAt or a signal.
LineRecovery recoverLine(MountSession& session, InterruptWatch& interrupt,
                         std::chrono::steady_clock::time_point giveUpAt, std::ostream& notices);

// "the line to the mount was lost during the ACTION: LOSS"
std::string lostDuring(const std::string& action, const LineRecovery& recovery);
// The sentence of a motion whose line never came back within limitSeconds.
std::string notRecovered(const std::string& action, const LineRecovery& recovery,
                         double limitSeconds);

}  // namespace tolvane::cli
