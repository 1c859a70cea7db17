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
// Before the first move: stopJog sends nothing.
inline constexpr int None = -1;
// Each axis has its own stop.
inline constexpr int DecAxis = 0;  // north and south
inline constexpr int RaAxis = 1;   // east and west
inline constexpr int AxisCount = 2;
inline constexpr bool isDirection(int direction) {
    return direction >= move_direction::North && direction <= move_direction::West;
}
inline constexpr int axisOf(int direction) {
    return direction <= move_direction::South ? DecAxis : RaAxis;
}
}  // namespace jog

// What the mount said on this link, for the answers that may come from memory:
// forgotten at the next link.
struct LinkFacts {
    bool modelRead = false;  // modelCode is this link's
    bool firmwareRead = false;
    char firmware[32] = {};
    // The last time zone read; the driver's own setters forget it.
    bool timeZoneRead = false;
    char utcOffset[5] = {};
    bool daylightSaving = false;
};

// What the link itself read of the meridian treatment and the altitude limit: a host
// filling its panel right after the link is shown these, not asked for again. Each
// serves once, within LinkReadingSeconds of the link; after that every look asks.
struct LinkReadings {
    bool meridianUnshown = false;
    int treatment = 0;
    int degreesPastMeridian = 0;
    bool limitUnshown = false;
    int altitudeLimit = 0;
};
inline constexpr float LinkReadingSeconds = 1.0f;

struct MountState {
    explicit MountState(const MonotonicCounter& counter)
        : slewWatch(counter),
          positionWatch(counter),
          trackingWatch(counter),
          parkWatch(counter),
          linkReadingWatch(counter),
          statusWatch(counter) {}
    MountState(const MountState&) = delete;
    MountState& operator=(const MountState&) = delete;

    double latitude = 0.0;
    double longitude = 0.0;  // the mount's sign: east positive
    int systemState = 0;
    int trackingRateCode = 0;
    float customRateRatio = 1.0f;
    // The mount does not report its custom ratio: after a link that kept the mount's
    // rate, known once this link set it.
    bool customRateRatioSet = true;
    // These two and connected are read by host calls that take no mutex.
    std::atomic<int> pierSide{0};
    std::atomic<int> meridianDegrees{0};
    int gpsState = 0;
    int timeSource = 0;
    char modelCode[5] = {};
    bool parkedFlag = false;
    std::atomic<bool> connected{false};
    // The speed the current link answered at; 0 while not linked.
    int lineBaudRate = 0;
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
    LinkFacts linkFacts;
    LinkReadings linkReadings;
    Stopwatch linkReadingWatch;
    // The search for the mechanical zero this link asked for, as the status reads
    // show it (zero_search::Stage), and whether one was seen to end at the zero.
    int zeroSearchStage = 0;
    bool zeroSearchFoundZero = false;
    double cachedRa = 0.0;
    double cachedDec = 0.0;
    // The cached position came from the mount on this link; until then every read asks.
    bool positionCached = false;
    // Since the last status that decoded; statusRead once one did on this link.
    Stopwatch statusWatch;
    bool statusRead = false;
    // A command that may change the mount went out since that status.
    bool commandSinceStatus = false;
    // Of those, one that may set the mount slewing or parked (":M…").
    bool motionCommandSinceStatus = false;
    // The last two position reads agreed: the mount stands still. Only reads since
    // the goto started count.
    bool positionStill = false;
    bool positionReadSinceSlewStart = false;
    // The goto's target; its end, once a position read sits on it or stands still
    // near it, earns the goto one status read ahead of the slew window.
    double slewTargetRa = 0.0;
    double slewTargetDec = 0.0;
    bool slewEndReadDue = false;
};

}  // namespace tolvane
