// Manual moves at one of seven fixed speeds: the planetarium's, one axis at a
// time, and our own hosts', each axis on its own.
#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

// Written only: the mount's answer is dropped by the next exchange. By direction:
// north, south, east, west.
constexpr const char* MoveCommands[] = {":mn#", ":ms#", ":me#", ":mw#"};
// By axis: Dec, RA.
constexpr const char* StopCommands[] = {":qD#", ":qR#"};

// A host polling the tracking once a second keeps the status this fresh: its
// refresh period and half a poll's slack. A hand pad's goto or park within it
// goes unseen until the next read, as with any cached status.
constexpr double FreshStatusSeconds = MountController::TrackingRefreshSeconds + 0.5;

bool isJogRate(int rateIndex) { return rateIndex >= 0 && rateIndex < JogRateCount; }

}  // namespace

int MountController::startJog(int direction, int rateIndex) {
    // ":SR%1d#" carries speeds 1 to 7 only; a direction the mount has no move for
    // must not replace the one stopJog will stop.
    if (!isJogRate(rateIndex) || !jog::isDirection(direction)) return result::Refused;
    const int status = getStatus();
    if (status != result::Ok) return status;
    // A slew that will not stop goes on: no move joins it.
    if (systemState == system_state::Slewing && stopAllMotion() != result::Ok)
        return result::MountSlewing;
    return moveAxis(direction, rateIndex);
}

int MountController::stopJog() {
    if (!jog::isDirection(jogDirection)) return result::Ok;
    return stopAxisJog(jog::axisOf(jogDirection));
}

int MountController::startAxisJog(int direction, int rateIndex) {
    if (!isJogRate(rateIndex) || !jog::isDirection(direction)) return result::Refused;
    const int otherAxis = jog::AxisCount - 1 - jog::axisOf(direction);
    if (axisMoving[otherAxis] && jogRateIndex != rateIndex) return result::OtherAxisAtAnotherSpeed;
    return moveAxis(direction, rateIndex);
}

int MountController::moveAxis(int direction, int rateIndex) {
    CommandText speed;
    formatCommand(speed, ":SR%1d#", rateIndex + 1);
    jogRateIndex = jog::None;
    // Never a move at a speed other than the one asked for.
    const int speedSet = sendForOneCharacter(*this, speed.text);
    if (speedSet != result::Ok) return speedSet;
    jogRateIndex = rateIndex;
    jogDirection = direction;
    const int moved = sendWriteOnly(MoveCommands[direction]);
    if (moved == result::Ok) axisMoving[jog::axisOf(direction)] = true;
    return moved;
}

int MountController::stopAxisJog(int axis) {
    if (axis != jog::DecAxis && axis != jog::RaAxis) return result::Refused;
    const int stopped = sendForOneCharacter(*this, StopCommands[axis]);
    if (stopped == result::Ok) axisMoving[axis] = false;
    return stopped;
}

int MountController::stopAllMotion() {
    const int stopped = sendForOneCharacter(*this, ":Q#");
    if (stopped == result::Ok) axisMoving[jog::DecAxis] = axisMoving[jog::RaAxis] = false;
    return stopped;
}

int MountController::refreshStatusForMove() {
    const bool still = !system_state::isSlewing(systemState) && systemState != system_state::Parked;
    if (statusRead && still && !motionCommandSinceStatus &&
        static_cast<double>(statusWatch.elapsedSeconds()) < FreshStatusSeconds)
        return result::Ok;
    return getStatus();
}

}  // namespace tolvane
