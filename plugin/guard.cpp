// The refusal record of the guard.
#include "plugin/guard.h"

#include "protocol/status_codes.h"

namespace tolvane {

Guard::Guard(MountController& controller, IoMutexInterface* ioMutex)
    : controller_(controller), ioMutex_(ioMutex) {}

Guard::Refusal Guard::lastRefusal() const {
    std::lock_guard<std::mutex> lock(refusalMutex_);
    return lastRefusal_;
}

void Guard::forgetLastRefusal() {
    std::lock_guard<std::mutex> lock(refusalMutex_);
    lastRefusal_ = Refusal{};
}

void Guard::noteRefusal(std::optional<int> code) noexcept {
    if (code) controller_.noteOutcome(*code);
    else controller_.noteAnswerGiven();
    // With no failed step on record the earlier refusal stays, so a host can still ask for its
    // reason after later calls that went well.
    if (controller_.failedStep().kind == failure_kind::None) return;
    // Locking a std::mutex can throw, and an exception leaving this noexcept function would end
    // the process.
    shielded(0, [&] {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        lastRefusal_.step = controller_.failedStep();
        lastRefusal_.whileParked = controller_.state().systemState == system_state::Parked;
        return 0;
    });
}

void Guard::refuseUnlinked() noexcept {
    shielded(0, [&] {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        // Cleared first, so that whileParked and the step of an earlier failure don't mix with
        // NotLinked.
        lastRefusal_ = Refusal{};
        lastRefusal_.step.code = result::NotLinked;
        lastRefusal_.step.kind = failure_kind::NotSent;
        return 0;
    });
}

}  // namespace tolvane
