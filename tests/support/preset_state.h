#pragma once
// Tests start a case from a state the mount is taken to have reported: the
// controller's cache is read-only to everyone else, and writable here only.
#include "protocol/mount_controller.h"

namespace tolvane::testing {

inline MountState& presetState(MountController& controller) {
    // The cache itself is no const object: only the controller's view of it is.
    return const_cast<MountState&>(controller.state());
}

}  // namespace tolvane::testing
