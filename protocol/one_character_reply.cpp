/*
 * Judges one-character answers: both sendForOneCharacter overloads go through sendForAnyCharacter,
 * which makes the exchange.
 */
#include "protocol/one_character_reply.h"

#include "tolvane/x2/result_codes.h"

namespace tolvane {

int sendForOneCharacter(MountController& controller, const char* command) {
    return sendForOneCharacter(controller, command, result::Refused);
}

int sendForOneCharacter(MountController& controller, const char* command, int zeroReplyCode) {
    char reply = '\0';
    const int exchange = sendForAnyCharacter(controller, command, reply);
    if (exchange != result::Ok) return exchange;
    if (reply == '1') return result::Ok;
    // Only '0' takes the caller's code: given SlewRejected, '0' returns SlewRejected but '5'
    // returns Refused.
    const int refusal = reply == '0' ? zeroReplyCode : result::Refused;
    controller.noteRefused(command, refusal);
    return refusal;
}

int sendForAnyCharacter(MountController& controller, const char* command, char& reply) {
    char received[ReplyBufferSize] = {};
    // sendQuery would not do here: it gives ReplyGarbled for a reply such as "1" that does not end
    // in '#'.
    const int exchange = controller.sendCommand(command, received, 1);
    if (exchange != result::Ok) return exchange;
    // The exchange has turned a closing '#' into the terminator.
    reply = received[0] == '\0' ? '#' : received[0];
    return result::Ok;
}

}  // namespace tolvane
