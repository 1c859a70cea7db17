// The one path every byte to and from the mount takes.
#include <cstring>

#include "protocol/command_heads.h"
#include "protocol/mount_controller.h"
#include "protocol/zero_search_stage.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

constexpr int ReadTimeoutMs = 1000;

// Queries only read.
bool isQuery(const char* command) {
    // ":MountInfo#" is compared whole because it shares ":M" with the gotos and parks; without
    // this case startsMountMotion would take it for a motion.
    return std::strncmp(command, ":G", 2) == 0 || std::strncmp(command, ":FW", 3) == 0 ||
           std::strcmp(command, ":MountInfo#") == 0;
}

// A goto, a park or an unpark: the mount may slew or be parked after it.
bool startsMountMotion(const char* command) {
    // The comparison is case-sensitive, so a manual move such as ":mn#" does not count here.
    return std::strncmp(command, ":M", 2) == 0 && !isQuery(command);
}

}  // namespace

// The flags are set before the write, so a command that fails halfway still marks the last status
// as out of date.
int MountController::sendWriteOnly(const char* command) {
    if (serial_ == nullptr) return result::Refused;
    // Every other command may change what the status says, but for the manual moves.
    if (!isQuery(command) && !commandMeaning(command).leavesStatus) commandSinceStatus = true;
    if (startsMountMotion(command)) {
        motionCommandSinceStatus = true;
        // ":MSH#" passes here too, which is why searchMechanicalZero sets its stage only after the
        // exchange.
        zeroSearchStage = zero_search::None;
    }
    // undecodedReply names its failed step from this copy, since decoding runs after the exchange
    // has returned.
    std::strncpy(lastSent_, command, sizeof lastSent_ - 1);
    int count = static_cast<int>(std::strlen(command));
    int written = 0;
    serial_->preWrite();
    const int writeResult = serial_->write(command, count, written);
    serial_->postWrite();
    if (writeResult != result::Ok) recordFailure(command, writeResult, failure_kind::LineGone);
    return writeResult;
}

// replyLength counts a closing '#' if the reply has one. The whole buffer is copied out, so reply
// must have room for ReplyBufferSize bytes, and it is left untouched on failure.
int MountController::sendCommand(const char* command, char* reply, int replyLength) {
    // The upper bound leaves at least one zero byte after the longest reply.
    if (replyLength < 0 || replyLength >= ReplyBufferSize) return result::Refused;
    const int writeResult = sendWriteOnly(command);
    if (writeResult != result::Ok) return writeResult;

    char received[ReplyBufferSize] = {};
    int receivedCount = 0;
    int timeoutMs = ReadTimeoutMs;
    // serial_ cannot be null here: sendWriteOnly has already refused that.
    const int readResult = serial_->read(received, replyLength, receivedCount, timeoutMs);
    if (readResult != result::Ok) {
        recordFailure(command, readResult, failure_kind::LineGone);
        return readResult;
    }
    if (receivedCount != replyLength) {
        recordFailure(command, result::ReplyTooShort, failure_kind::Silent);
        return result::ReplyTooShort;
    }
    if (receivedCount > 0 && received[receivedCount - 1] == '#') received[receivedCount - 1] = '\0';
    std::memcpy(reply, received, ReplyBufferSize);
    reply[ReplyBufferSize - 1] = '\0';
    return result::Ok;
}

// Adds a check of the reply's shape to sendCommand. For a replyLength of 13 the text must be 12
// characters long: a missing '#' leaves 13, and a zero byte inside the reply leaves fewer.
int MountController::sendQuery(const char* command, char* reply, int replyLength) {
    char received[ReplyBufferSize] = {};
    const int exchanged = sendCommand(command, received, replyLength);
    if (exchanged != result::Ok) return exchanged;
    // The closing '#' has become the terminator, right after the reply's other characters.
    if (replyLength < 1 || std::strlen(received) != static_cast<std::size_t>(replyLength - 1)) {
        recordFailure(command, result::ReplyGarbled, failure_kind::Garbled);
        return result::ReplyGarbled;
    }
    std::memcpy(reply, received, ReplyBufferSize);
    return result::Ok;
}

void MountController::closePort() {
    if (serial_ == nullptr) return;
    serial_->postWrite();
    serial_->preWrite();
    serial_->close();
}

// Closes the port only for a link that is up; openPort and connect close it themselves when an
// attempt fails.
void MountController::disconnect() {
    if (connected) closePort();
    connected = false;
    lineBaudRate = 0;
}

}  // namespace tolvane
