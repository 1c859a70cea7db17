#pragma once
// The pier side the mount's position reply gives.
#include "protocol/mount_state.h"

namespace tolvane {

inline constexpr int BeyondThePole = 1;  // pier-side digit

inline bool beyondThePole(const MountState& mount) { return mount.pierSide == BeyondThePole; }

}  // namespace tolvane
