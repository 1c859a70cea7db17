/*
 * Runs host calls under a policy: refuses them when they need a link that is down, holds the I/O
 * mutex where asked, turns exceptions into fallback answers and records refusals. On top of it,
 * failingWithItsCode passes codes through, while failingAsCommandFailed folds failures other than
 * NotLinked into CommandFailed.
 */
#pragma once
// The one guard around host calls. Included by the files that implement
// X2Mount operations.
#include <type_traits>

#include "plugin/io_lock.h"
#include "protocol/shielded_call.h"
#include "plugin/x2_mount.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {

template <typename Operation>
auto X2Mount::guarded(guard::Policy policy, Operation&& operation) noexcept
    -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    using Fallback = guard::Fallback<Result>;
    if (policy.link == guard::Link::Needed && !linked) {
        refusedUnlinked();
        return Fallback::unlinked;
    }
    const bool held = policy.ioMutex == guard::IoMutex::Held;
    return shielded(Fallback::failed, [&] {
        IoLock lock(held ? ioMutex_.get() : nullptr);
        if (held) controller.forgetFailedStep();
        // This inner shield turns a throw into an outcome, so noteRefusal still sees it while the
        // lock is held. The outer one covers the lock itself.
        const Result outcome = shielded(Fallback::failed, operation);
        if (held) {
            if constexpr (std::is_same_v<Result, int>) {
                noteRefusal(outcome);
            } else {
                noteRefusal(result::Ok);  // an answer keeps the step that failed on its way
            }
        }
        return outcome;
    });
}

template <typename Operation>
int X2Mount::failingAsCommandFailed(const char* logText, Operation&& operation) noexcept {
    const int outcome = guarded(guard::OnTheLink, operation);
    // NotLinked passes through unlogged.
    if (outcome == result::Ok || outcome == result::NotLinked) return outcome;
    if (logText != nullptr) log(logText);
    return result::CommandFailed;
}

template <typename Operation>
int X2Mount::failingWithItsCode(Operation&& operation) noexcept {
    return guarded(guard::OnTheLink, operation);
}

}  // namespace tolvane
