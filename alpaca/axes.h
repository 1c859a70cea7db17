#pragma once
// Alpaca's axes (0 primary = RA, 1 secondary = Dec) against the plug-in's
// (GuideMoveInterface: 0 Dec, 1 RA) and its move directions.
#include "tolvane/x2/motion_values.h"

namespace tolvane::alpaca {

inline constexpr int RaAxis = 0;
inline constexpr int DecAxis = 1;

constexpr int pluginAxisOf(int axis) { return axis == RaAxis ? 1 : 0; }

// Guide directions 0 north, 1 south move Dec; 2 east, 3 west move RA.
constexpr int axisOfDirection(int direction) {
    return direction <= move_direction::South ? DecAxis : RaAxis;
}

// A positive MoveAxis rate moves RA east and Dec north.
constexpr int directionOf(int axis, bool positive) {
    if (axis == RaAxis) return positive ? move_direction::East : move_direction::West;
    return positive ? move_direction::North : move_direction::South;
}

}  // namespace tolvane::alpaca
