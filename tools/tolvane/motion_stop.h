#pragma once
// A motion cut short (a signal, a time limit) is stopped, and the sentence says
// what the stop really did.
#include <functional>
#include <string>

#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

// Calls stop (abortMotion, or the end of a jog) and answers one sentence: the motion
// and why it ended, then that the mount acknowledged the stop or, when the stop
// failed, why and that the mount may still be moving. A caught signal whose stop was
// acknowledged ends the run with 128 + the signal.
std::string stopCutShortMotion(MountSession& session, const InterruptWatch& interrupt,
                               const std::string& action, const std::string& cause,
                               const std::function<int()>& stop);

// The same, cut short by the signal interrupt caught.
std::string stopInterruptedMotion(MountSession& session, const InterruptWatch& interrupt,
                                  const std::string& action, const std::function<int()>& stop);

// The stop of a goto, park or unpark: abortMotion.
std::function<int()> abortMotionOf(MountSession& session);

}  // namespace tolvane::cli
