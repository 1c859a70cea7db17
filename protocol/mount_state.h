#pragma once
// What the controller caches of the mount between host calls, and the
// stopwatches of the windows in which a cached answer stands.
#include <atomic>

#include "protocol/monotonic_counter.h"
#include "protocol/stopwatch.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane {

// Direction of a manual move.
namespace jog {
inline constexpr int North = move_direction::North;
inline constexpr int South = move_direction::South;
inline constexpr int East = move_direction::East;
inline constexpr int West = move_direction::West;
// Before the first move: stopJog sends nothing.
inline constexpr int None = -1;
// Each axis has its own stop.
inline constexpr int DecAxis = 0;  // north and south
inline constexpr int RaAxis = 1;   // east and west
inline constexpr int AxisCount = 2;
inline constexpr bool isDirection(int direction) { return direction >= North && direction <= West; }
inline constexpr int axisOf(int direction) { return direction <= South ? DecAxis : RaAxis; }
}  // namespace jog

struct MountState {
    explicit MountState(const MonotonicCounter& counter)
        : slewWatch(counter),
          positionWatch(counter),
          trackingWatch(counter),
          parkWatch(counter),
          statusWatch(counter) {}
    MountState(const MountState&) = delete;
    MountState& operator=(const MountState&) = delete;

    float latitude = 0.0f;
    float longitude = 0.0f;  // the mount's sign: east positive
    int systemState = 0;
    int trackingRateCode = 0;
    float customRateRatio = 1.0f;
    // These two and connected are read by host calls that take no mutex.
    std::atomic<int> pierSide{0};
    std::atomic<int> meridianDegrees{0};
    int gpsState = 0;
    int timeSource = 0;
    char modelCode[5] = {};
    bool parkedFlag = false;
    std::atomic<bool> connected{false};
    int jogDirection = jog::None;
    // The axes this link set moving and has not stopped, and the one speed the
    // mount moves both at (the rate index last taken; jog::None when unknown).
    bool axisMoving[jog::AxisCount] = {false, false};
    int jogRateIndex = jog::None;
    Stopwatch slewWatch;
    Stopwatch positionWatch;
    Stopwatch trackingWatch;
    // Tracking was switched since the last status: the next report asks the mount.
    bool trackingSwitched = false;
    Stopwatch parkWatch;
    float cachedRa = 0.0f;
    float cachedDec = 0.0f;
    // The cached position came from the mount on this link; until then every read asks.
    bool positionCached = false;
    // Since the last status that decoded; statusRead once one did on this link.
    Stopwatch statusWatch;
    bool statusRead = false;
};

}  // namespace tolvane
