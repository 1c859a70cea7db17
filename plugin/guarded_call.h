#pragma once
// The one guard around host calls. Included by the files that implement
// X2Mount operations.
#include "protocol/io_lock.h"
#include "protocol/shielded_call.h"
#include "plugin/x2_mount.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {

template <typename Operation>
int X2Mount::guarded(const char* logText, Operation&& operation) noexcept {
    if (!linked) return refusedUnlinked();
    return shielded(result::CommandFailed, [&] {
        IoLock lock(ioMutex_.get());
        controller.forgetFailedStep();
        const int outcome = shielded(result::CommandFailed, operation);
        noteRefusal(outcome);
        if (outcome == result::Ok) return result::Ok;
        if (logText != nullptr) log(logText);
        return result::CommandFailed;
    });
}

template <typename Operation>
int X2Mount::passedThrough(Operation&& operation) noexcept {
    if (!linked) return refusedUnlinked();
    return shielded(result::CommandFailed, [&] {
        IoLock lock(ioMutex_.get());
        controller.forgetFailedStep();
        const int outcome = shielded(result::CommandFailed, operation);
        noteRefusal(outcome);
        return outcome;
    });
}

template <typename Operation>
bool X2Mount::guardedAnswer(Operation&& operation) noexcept {
    if (!linked) {
        refusedUnlinked();
        return false;
    }
    return shielded(false, [&] {
        IoLock lock(ioMutex_.get());
        controller.forgetFailedStep();
        const bool answer = shielded(false, operation);
        noteRefusal(result::Ok);
        return answer;
    });
}

}  // namespace tolvane
