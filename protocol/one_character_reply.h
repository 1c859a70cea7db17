#pragma once
// Most commands are answered with one character: "1" when the mount accepted
// the command, anything else when it did not.
#include "protocol/mount_controller.h"

namespace tolvane {

// Sends command and reads its one-character reply: Ok for "1", Refused for any
// other reply, or the exchange's own failure.
int sendForOneCharacter(MountController& controller, const char* command);

// As above, with a code of its own for the mount's "0" (":MS1#" refusing a slew).
int sendForOneCharacter(MountController& controller, const char* command, int zeroReplyCode);

// Sends command and reads its one-character reply, whatever it says: the
// exchange's result, and the character in reply ('#' when the mount sent "#").
int sendForAnyCharacter(MountController& controller, const char* command, char& reply);

}  // namespace tolvane
