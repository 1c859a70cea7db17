/*
 * Turns guide and axis moves into the controller's jogs, each one a guarded call on the link. A
 * guide move is an axis move at the slowest rate, so both starts pass the same checks, while the
 * stops go straight to the controller.
 */
#include "plugin/guide_move_capability.h"

#include "protocol/status_codes.h"

namespace tolvane {
namespace {

constexpr int GuideRateIndex = 0;  // "1x", the slowest

}  // namespace

GuideMoveCapability::GuideMoveCapability(Guard& guard, MountController& controller)
    : guard_(guard), controller_(controller) {}

int GuideMoveCapability::startGuideMove(int direction) {
    return startAxisMove(direction, GuideRateIndex);
}

int GuideMoveCapability::endGuideMove() {
    return guard_.run(guard::OnTheLink, [&] { return controller_.stopJog(); });
}

// The open-loop move aborts a slew it finds; these moves must not.
int GuideMoveCapability::startAxisMove(int direction, int rateIndex) {
    return guard_.run(guard::OnTheLink, [&] {
        // Arguments are checked before the status refresh, but after the guard's link check:
        // unlinked, a bad direction still gets NotLinked, not Refused.
        if (!jog::isDirection(direction) || rateIndex < 0 || rateIndex >= JogRateCount)
            return result::Refused;
        // The slew and park checks below read the controller's state, so the refresh comes first,
        // and its failure ends the call with no move started.
        const int status = controller_.refreshStatusForMove();
        if (status != result::Ok) return status;
        if (system_state::isSlewing(controller_.state().systemState)) return result::MountSlewing;
        if (controller_.state().systemState == system_state::Parked) return result::MountParked;
        return controller_.startAxisJog(direction, rateIndex);
    });
}

int GuideMoveCapability::endAxisMove(int axis) {
    return guard_.run(guard::OnTheLink, [&] { return controller_.stopAxisJog(axis); });
}

int GuideMoveCapability::stopAllMotion() {
    return guard_.run(guard::OnTheLink, [&] { return controller_.stopAllMotion(); });
}

// Needs no link.
int GuideMoveCapability::reportGuideRate(double& siderealMultiple) {
    siderealMultiple = MountController::JogRateSiderealMultiples[GuideRateIndex];
    return result::Ok;
}

}  // namespace tolvane
