#pragma once
// The one guard of every host call: the link flag, the host's I/O mutex, and
// the record of the last refusal.
#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>

#include "plugin/guard_policy.h"
#include "plugin/io_lock.h"
#include "protocol/mount_controller.h"
#include "protocol/shielded_call.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/host_services.h"

namespace tolvane {

class Guard {
public:
    // A missing mutex is no mutex.
    Guard(MountController& controller, IoMutexInterface* ioMutex);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // Read without the I/O mutex by the link check and the unguarded answers.
    bool linked() const noexcept { return linked_; }
    void setLinked(bool linked) noexcept { linked_ = linked; }
    // The flag itself, for the dialogs.
    const std::atomic<bool>& linkFlag() const noexcept { return linked_; }

    // The policy's link check and I/O mutex, no exception out (the fallback
    // instead), and, under the mutex, the failed step recorded for the refusal
    // reasons. The operation's own answer comes back.
    template <typename Operation>
    auto run(guard::Policy policy, Operation&& operation) noexcept
        -> std::invoke_result_t<Operation&>;

    // The last failure of a guarded operation, and whether the mount was parked then.
    struct Refusal {
        FailedStep step;
        bool whileParked = false;
    };
    Refusal lastRefusal() const;
    void forgetLastRefusal();

private:
    // After an operation under the mutex: the step that failed it, given its code;
    // after an answer, the step that failed on its way.
    void noteRefusal(std::optional<int> code) noexcept;
    // NotLinked, recorded as the plug-in's own refusal.
    void refuseUnlinked() noexcept;

    MountController& controller_;
    IoMutexInterface* ioMutex_;
    std::atomic<bool> linked_{false};
    // Read by hosts without the I/O mutex.
    mutable std::mutex refusalMutex_;
    Refusal lastRefusal_;
};

template <typename Operation>
auto Guard::run(guard::Policy policy, Operation&& operation) noexcept
    -> std::invoke_result_t<Operation&> {
    using Result = std::invoke_result_t<Operation&>;
    using Fallback = guard::Fallback<Result>;
    if (policy.link == guard::Link::Needed && !linked_) {
        refuseUnlinked();
        return Fallback::unlinked;
    }
    const bool held = policy.ioMutex == guard::IoMutex::Held;
    return shielded(Fallback::failed, [&] {
        IoLock lock(held ? ioMutex_ : nullptr);
        if (held) controller_.forgetFailedStep();
        const Result outcome = shielded(Fallback::failed, operation);
        if (held) {
            if constexpr (std::is_same_v<Result, int>) {
                noteRefusal(outcome);
            } else {
                noteRefusal(std::nullopt);
            }
        }
        return outcome;
    });
}

}  // namespace tolvane
