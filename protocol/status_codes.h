#pragma once
// The state digits of the mount's ":GLS#" reply, by their meaning. The
// simulator keeps its own list, written from the command language.
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

// The system state. Unscoped: the cached state is the mount's digit, whatever it is.
namespace system_state {
enum Code : int {
    StoppedAwayFromZero = 0,
    TrackingPecOff = 1,
    Slewing = reported_state::Slewing,
    AutoGuiding = 3,
    MeridianFlipping = reported_state::Flipping,
    TrackingPecOn = 5,
    Parked = 6,
    StoppedAtZero = reported_state::StoppedAtZero,
};

// Still on the way to a slew's target.
constexpr bool isSlewing(int code) { return reported_state::isSlewing(code); }
// The RA axis follows the sky; guiding corrections ride on the tracking rate.
constexpr bool isTracking(int code) {
    return code == TrackingPecOff || code == AutoGuiding || code == TrackingPecOn;
}
}  // namespace system_state

// The GPS receiver's state.
namespace gps_state {
enum Code : int {
    BrokeOrMissing = 0,
    NoDataYet = 1,
    DataValid = 2,
};
}  // namespace gps_state

}  // namespace tolvane
