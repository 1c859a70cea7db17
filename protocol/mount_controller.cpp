#include "protocol/mount_controller.h"

namespace tolvane {

MountController::MountController(const MonotonicCounter& counter) : MountState(counter) {}

}  // namespace tolvane
