// The steps that failed since the host call began, and the one that failed it.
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

void MountController::forgetFailedStep() {
    failedStep_ = FailedStep{};
    failedStepCount_ = 0;
}

void MountController::recordFailure(const char* command, int code, int kind) {
    // The latest steps are the ones an operation's end can stem from.
    if (failedStepCount_ == MaxFailedSteps) {
        std::memmove(failedSteps_, failedSteps_ + 1, sizeof failedSteps_[0] * (MaxFailedSteps - 1));
        --failedStepCount_;
    }
    FailedStep& step = failedSteps_[failedStepCount_++];
    copyHead(command, step.commandHead);
    step.code = code;
    step.kind = kind;
}

void MountController::noteRefused(const char* command, int code) {
    recordFailure(command, code, failure_kind::Refused);
}

int MountController::undecodedReply() {
    recordFailure(lastSent_, result::ReplyGarbled, failure_kind::Garbled);
    return result::ReplyGarbled;
}

void MountController::retell(int code) {
    if (failedStepCount_ > 0) failedSteps_[failedStepCount_ - 1].code = code;
}

int MountController::restated(int stepResult, int code) {
    if (stepResult == result::Ok) return result::Ok;
    // A failed port is told as itself: its code carries the port's words.
    if (failedStepCount_ > 0 && failedSteps_[failedStepCount_ - 1].kind == failure_kind::LineGone)
        return stepResult;
    retell(code);
    return code;
}

void MountController::noteOutcome(int code) {
    failedStep_ = FailedStep{};
    // A step the operation let pass did not fail it.
    if (code == result::Ok) return;
    for (int i = failedStepCount_ - 1; i >= 0; --i) {
        if (failedSteps_[i].code == code) {
            failedStep_ = failedSteps_[i];
            return;
        }
    }
    // No step failed with the operation's code: the plug-in refused by itself.
    failedStep_.code = code;
    failedStep_.kind = failure_kind::NotSent;
}

void MountController::noteAnswerGiven() {
    failedStep_ = failedStepCount_ > 0 ? failedSteps_[failedStepCount_ - 1] : FailedStep{};
}

}  // namespace tolvane
