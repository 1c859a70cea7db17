#pragma once
// Why the last guarded operation failed, in codes and words, from the guard's record.
#include "plugin/guard.h"
#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

// Needs no link and no I/O mutex.
class RefusalReasonCapability final : public RefusalReasonInterface {
public:
    explicit RefusalReasonCapability(Guard& guard);

    int lastRefusalCode() override;
    void reportLastRefusal(TextOutInterface& sink) override;
    void reportLastFailedStep(FailedStep& step, TextOutInterface& stepName) override;
    void forgetLastRefusal() override;

private:
    Guard& guard_;
};

}  // namespace tolvane
