#include "protocol/mount_controller.h"

namespace tolvane {

MountController::MountController(const MonotonicCounter& counter)
    : slewWatch(counter), positionWatch(counter), trackingWatch(counter), parkWatch(counter) {}

}  // namespace tolvane
