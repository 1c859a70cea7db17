/*
 * Hands the guard's record of the last failed operation to hosts as a code, as a sentence or as
 * the step with its name, and clears it on request. The guard owns the record; nothing is cached
 * here.
 */
#include "plugin/refusal_reason_capability.h"

#include <string>

#include "plugin/refusal_reasons.h"

namespace tolvane {

RefusalReasonCapability::RefusalReasonCapability(Guard& guard) : guard_(guard) {}

int RefusalReasonCapability::lastRefusalCode() {
    return guard_.run(guard::Unlocked, [&] { return guard_.lastRefusal().step.code; });
}

void RefusalReasonCapability::reportLastRefusal(TextOutInterface& sink) {
    guard_.run(guard::Unlocked, [&] {
        // Copied once, so the step and the parked flag describe the same refusal.
        const Guard::Refusal refusal = guard_.lastRefusal();
        const std::string reason = refusalReason(refusal.step, refusal.whileParked);
        sink.setText(reason.c_str());
        return result::Ok;
    });
}

void RefusalReasonCapability::reportLastFailedStep(FailedStep& step,
                                                   TextOutInterface& stepNameSink) {
    guard_.run(guard::Unlocked, [&] {
        step = guard_.lastRefusal().step;
        // Named from the copy just given to the caller, so step and name belong together.
        stepNameSink.setText(stepName(step.commandHead));
        return result::Ok;
    });
}

void RefusalReasonCapability::forgetLastRefusal() {
    guard_.run(guard::Unlocked, [&] {
        guard_.forgetLastRefusal();
        return result::Ok;
    });
}

}  // namespace tolvane
