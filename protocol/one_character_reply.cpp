#include "protocol/one_character_reply.h"

#include "protocol/reply_fields.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {

int sendForOneCharacter(MountController& controller, const char* command) {
    char reply[ReplyBufferSize] = {};
    return controller.sendCommand(command, reply, 1);
}

int sendForOneCharacter(MountController& controller, const char* command, bool& answeredOne) {
    char reply[ReplyBufferSize] = {};
    const int exchange = controller.sendCommand(command, reply, 1);
    answeredOne = exchange == result::Ok && reply::fieldAsInt(reply, 0, 1) == 1;
    return exchange;
}

}  // namespace tolvane
