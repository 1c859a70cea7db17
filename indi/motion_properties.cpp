// TELESCOPE_MOTION_NS and _WE at the speed TELESCOPE_SLEW_RATE chose.
#include "indi/switch_choice.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

bool sameAxis(int first, int second) { return first / 2 == second / 2; }

}  // namespace

bool TolvaneTelescope::handleMotion(ISwitchVectorProperty& motion, const int directions[2],
                                    ISState* states, char* names[], int n) {
    const SwitchChoice choice = switchChoice(motion, states, names, n);
    if (!choice.problem.empty()) return refuse(motion, choice.problem);
    if (!linkUsable("move")) return refuse(motion, "no link to the mount");
    const bool thisAxisMoves = movingDirection_ >= 0 && sameAxis(movingDirection_, directions[0]);

    if (choice.on < 0) {
        if (thisAxisMoves) {
            movingDirection_ = -1;
            const int ended = session_->moves().endOpenLoopMove();
            if (ended != result::Ok) return refuse(motion, refusalOf(ended));
        }
        IUResetSwitch(&motion);
        motion.s = IPS_IDLE;
        IDSetSwitch(&motion, nullptr);
        return true;
    }

    if (parked_ || parking_) return refuse(motion, "the mount is parked: unpark first");
    if (guideRunning_) return refuse(motion, "a guide pulse is running");
    // The mount stops only the axis of the last move: one axis at a time.
    if (movingDirection_ >= 0 && !thisAxisMoves)
        return refuse(motion, "the other axis is moving: stop it first");
    if (thisAxisMoves) {
        movingDirection_ = -1;
        const int ended = session_->moves().endOpenLoopMove();
        if (ended != result::Ok) return refuse(motion, refusalOf(ended));
    }
    std::int32_t direction = directions[choice.on];
    int rateIndex = IUFindOnSwitchIndex(&SlewRateSP);
    if (rateIndex < 0) rateIndex = 0;
    const int started = session_->moves().startOpenLoopMove(direction, rateIndex);
    if (started != result::Ok) return refuse(motion, refusalOf(started));
    movingDirection_ = direction;
    if (slewing_) {
        slewing_ = false;  // the mount stops a slew before a manual move
        LOG_WARN("The manual move stopped the slew");
    }
    IUResetSwitch(&motion);
    motion.sp[choice.on].s = ISS_ON;
    motion.s = IPS_BUSY;
    IDSetSwitch(&motion, nullptr);
    return true;
}

}  // namespace tolvane::indi
