// The record of the first step that failed since the host call began.
#include <cctype>
#include <cstring>

#include "protocol/mount_controller.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// ':' and the letters; a lone selector digit before '#' belongs to the head
// (":MP0#" unparks, ":MP1#" parks).
void copyHead(const char* command, char (&head)[CommandHeadSize]) {
    std::memset(head, 0, sizeof head);
    if (command == nullptr || command[0] != ':') return;
    std::size_t length = 1;
    while (length < CommandHeadSize - 1 && isLetter(command[length])) ++length;
    if (length < CommandHeadSize - 1 && isDigit(command[length]) && command[length + 1] == '#')
        ++length;
    std::memcpy(head, command, length);
}

}  // namespace

void MountController::forgetFailedStep() { failedStep_ = FailedStep{}; }

void MountController::recordFailure(const char* command, int code, int kind) {
    if (failedStep_.kind != failure_kind::None) return;
    copyHead(command, failedStep_.commandHead);
    failedStep_.code = code;
    failedStep_.kind = kind;
}

void MountController::noteRefused(const char* command, int code) {
    recordFailure(command, code, failure_kind::Refused);
}

void MountController::noteFailure(int code) {
    if (code == result::Ok || failedStep_.code == code) return;
    failedStep_ = FailedStep{};
    switch (code) {
    case result::ReplyGarbled:
        recordFailure(lastSent_, code, failure_kind::Garbled);
        return;
    case result::ReplyTooShort:
    case result::MountNotResponding:
        recordFailure(lastSent_, code, failure_kind::Silent);
        return;
    default:
        // A serial failure is recorded where it happens.
        recordFailure("", code, failure_kind::NotSent);
    }
}

}  // namespace tolvane
