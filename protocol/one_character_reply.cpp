#include "protocol/one_character_reply.h"

#include "tolvane/x2/result_codes.h"

namespace tolvane {

int sendForOneCharacter(MountController& controller, const char* command) {
    return sendForOneCharacter(controller, command, result::Refused);
}

int sendForOneCharacter(MountController& controller, const char* command, int zeroReplyCode) {
    char reply[ReplyBufferSize] = {};
    const int exchange = controller.sendCommand(command, reply, 1);
    if (exchange != result::Ok) return exchange;
    if (reply[0] == '1') return result::Ok;
    const int refusal = reply[0] == '0' ? zeroReplyCode : result::Refused;
    controller.noteRefused(command, refusal);
    return refusal;
}

}  // namespace tolvane
