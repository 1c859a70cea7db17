#pragma once
// A motion cut short (a signal, a time limit) is stopped, and the sentence says
// what the stop really did.
#include <functional>
#include <string>

#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

// How a motion is stopped, and what a stop the mount acknowledged leaves behind
// ("" when nothing need be said).
struct MotionStop {
    std::function<int()> stop;
    std::string leaves;
};

// Calls stop (abortMotion, or the end of a jog) and answers one sentence: the motion
// and why it ended, then that the mount acknowledged the stop or, when the stop
// failed, why and that the mount may still be moving; then what the stop leaves. A caught signal whose stop was
// acknowledged ends the run with 128 + the signal.
std::string stopCutShortMotion(MountSession& session, const InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const MotionStop& stop);

// The same, cut short by the signal interrupt caught.
std::string stopInterruptedMotion(MountSession& session, const InterruptWatch& interrupt,
                                  const std::string& action, const MotionStop& stop);

// The stop of a goto, park or unpark: abortMotion, which turns tracking off too.
MotionStop abortMotionOf(MountSession& session);

}  // namespace tolvane::cli
