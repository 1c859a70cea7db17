/*
 * Hands the counter to the cached state and drops notes while no sink is set.
 */
#include "protocol/mount_controller.h"

namespace tolvane {

MountController::MountController(const MonotonicCounter& counter) : MountState(counter) {}

void MountController::note(const char* text) const {
    if (note_) note_(text);
}

}  // namespace tolvane
