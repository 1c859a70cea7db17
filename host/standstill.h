#pragma once
// Whether a mount stands after a stop: its status, and two positions read apart.
// The sky explains an RA that holds still (the mount reports where it stopped),
// one that drifts at the sidereal rate (the axis stands, the sky turns) and one
// that moves at the tracking rate's shortfall; anything beyond, or a Dec that
// turns, is an axis moving.
#include <chrono>

#include "host/mount_snapshot.h"

namespace tolvane::host {

// One poll after the stop, and when it read.
struct StandstillSample {
    MountSnapshot read;
    std::chrono::steady_clock::time_point at;
};

// A mount ramps down after a stop: it is read once it had time to, and the two
// positions apart long enough to see the slowest move; all within a second.
inline constexpr std::chrono::milliseconds StopSettleTime{400};
inline constexpr std::chrono::milliseconds StandstillSpan{500};

// True when the status says it slews.
bool slewsAfterStop(const StandstillSample& first);
// True when an axis turned between the two reads beyond what the sky explains.
bool turnsBeyondTheSky(const StandstillSample& first, const StandstillSample& second);

}  // namespace tolvane::host
