// Manual moves of one axis at one of seven fixed speeds.
#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

struct JogAxisCommands {
    const char* move;  // written only: the mount's answer is dropped by the next exchange
    const char* stop;
};

// By direction: north, south, east, west.
constexpr JogAxisCommands JogCommands[] = {
    {":mn#", ":qD#"},
    {":ms#", ":qD#"},
    {":me#", ":qR#"},
    {":mw#", ":qR#"},
};
constexpr int JogDirectionCount = static_cast<int>(sizeof JogCommands / sizeof JogCommands[0]);

bool isJogDirection(int direction) { return direction >= 0 && direction < JogDirectionCount; }

}  // namespace

int MountController::startJog(int direction, int rateIndex) {
    // ":SR%1d#" carries speeds 1 to 7 only; a direction the mount has no move for
    // must not replace the one stopJog will stop.
    if (rateIndex < 0 || rateIndex >= JogRateCount || !isJogDirection(direction))
        return result::Refused;
    const int status = getStatus();
    if (status != result::Ok) return status;
    // A slew that will not stop goes on: no move joins it.
    if (systemState == system_state::Slewing && sendForOneCharacter(*this, ":Q#") != result::Ok)
        return result::MountSlewing;

    CommandText speed;
    formatCommand(speed, ":SR%1d#", rateIndex + 1);
    // Never a move at a speed other than the one asked for.
    const int speedSet = sendForOneCharacter(*this, speed.text);
    if (speedSet != result::Ok) return speedSet;
    jogDirection = direction;
    return sendWriteOnly(JogCommands[direction].move);
}

int MountController::stopJog() {
    if (!isJogDirection(jogDirection)) return result::Ok;
    return sendForOneCharacter(*this, JogCommands[jogDirection].stop);
}

}  // namespace tolvane
