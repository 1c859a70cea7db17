#pragma once
// Most commands are answered with one character.
#include "protocol/mount_controller.h"

namespace tolvane {

// Sends command and reads its one-character reply without looking at it.
int sendForOneCharacter(MountController& controller, const char* command);

// As above; answeredOne is true only when the exchange succeeded and the reply
// reads as the integer 1 (leading digits, as atoi reads them).
int sendForOneCharacter(MountController& controller, const char* command, bool& answeredOne);

}  // namespace tolvane
