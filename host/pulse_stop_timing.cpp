// A pulse's stop goes out at its time: a poll that would still be on the line
// then waits for the next turn.
#include "host/mount_host.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;

// The host's timer may fire a little late; the poll gives way this much sooner.
constexpr MountHost::Clock::duration TimerSlack = 5ms;

}  // namespace

bool MountHost::pulseStopDueDuringPoll() const {
    const Clock::time_point pollEnds = now_() + pollLength_ + TimerSlack;
    for (int axis = 0; axis < AxisCount; ++axis)
        if (ledger_.pulse[axis] && pulseStopAt_[axis] <= pollEnds) return true;
    return false;
}

}  // namespace tolvane::host
