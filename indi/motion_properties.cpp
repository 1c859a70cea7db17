// TELESCOPE_MOTION_NS and _WE at the speed TELESCOPE_SLEW_RATE chose: each axis
// moves and stops on its own, so both can move at once.
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {

bool TolvaneTelescope::MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) {
    return moveAxis(dir == DIRECTION_NORTH ? move_direction::North : move_direction::South,
                    command);
}

bool TolvaneTelescope::MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) {
    return moveAxis(dir == DIRECTION_WEST ? move_direction::West : move_direction::East, command);
}

// The base class keeps the choice; the next move uses it.
bool TolvaneTelescope::SetSlewRate(int index) { return index >= 0 && index < SlewRateSP.nsp; }

bool TolvaneTelescope::moveAxis(int direction, TelescopeMotionCommand command) {
    if (!linkUsable("move")) return false;
    if (command == MOTION_STOP) {
        const int ended = mount_->endJog(host::axisOfDirection(direction));
        if (ended != result::Ok) {
            LOGF_ERROR("The move did not stop: %s", refusalOf(ended).c_str());
            return false;
        }
        if (!mount_->stopNote().empty())
            LOGF_WARN("The move stopped: %s", mount_->stopNote().c_str());
        return true;
    }
    int rateIndex = IUFindOnSwitchIndex(&SlewRateSP);
    if (rateIndex < 0) rateIndex = 0;
    const int started = mount_->startJog(direction, rateIndex);
    if (started != result::Ok) {
        LOGF_ERROR("Move failed: %s", refusalOf(started).c_str());
        return false;
    }
    gotoFailed_ = false;
    return true;
}

}  // namespace tolvane::indi
