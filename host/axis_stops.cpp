// An axis stop the mount refused is tried again, then the stop of all motion;
// stops the mount could not be reached for are owed to the next link.
#include <string>

#include "host/mount_host.h"
#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

// Reads the plug-in's record of its last failed step, so it must run straight after the failing
// call, before another command can change that record.
int lastFailureKind(PluginMount& plugin) {
    FailedStep step;
    TextSink name;
    plugin.refusals().reportLastFailedStep(step, name);
    return step.kind;
}

// Worth another try: the mount answered, or not in time; not a port gone or a step never sent.
bool mountHeardIt(int kind) { return kind != failure_kind::LineGone && kind != failure_kind::NotSent; }

const char* failedAs(int kind) {
    if (kind == failure_kind::Silent) return "went unanswered";
    if (kind == failure_kind::Garbled) return "was answered garbled";
    return "was refused";
}

}  // namespace

// Up to three commands go out: the axis stop, the same again, then the stop of all motion. A
// failure keeps the ledger's flags, so owedStops still counts the axis.
int MountHost::stopAxis(int axis) {
    stopNote_.clear();
    GuideMoveInterface& guiding = plugin_.guiding();
    const int first = guiding.endAxisMove(axis);
    int taken = first;
    // Taken before the second try, because the note tells how the first one failed.
    const int kind = first == result::Ok ? failure_kind::None : lastFailureKind(plugin_);
    if (first != result::Ok && mountHeardIt(kind)) {
        const std::string stop = std::string("the ") + axisName(axis) + " stop " + failedAs(kind);
        taken = guiding.endAxisMove(axis);
        if (taken == result::Ok) {
            // The kind is looked up afresh: if the port went away during the second try, no third
            // command is sent.
            stopNote_ = stop + ", and was taken at the second try";
        } else if (mountHeardIt(lastFailureKind(plugin_)) &&
                   guiding.stopAllMotion() == result::Ok) {
            // All axes and any slew ended with this one stop, so the whole ledger goes, not just
            // this axis's flags.
            forgetAllMotion();
            stopNote_ = stop + " twice: the stop of all motion took it";
            return result::Ok;
        }
    }
    // The caller gets the first try's code, even when the second failed in another way.
    if (taken != result::Ok) return first;
    ledger_.jog[axis] = ledger_.pulse[axis] = ledger_.cutOff[axis] = false;
    ledger_.axisUnsure[axis] = false;
    return result::Ok;
}

// Only the target coordinates outlive the reset. A pulse stop time of max() means none is due.
void MountHost::forgetAllMotion() {
    const MotionLedger kept = ledger_;
    ledger_ = MotionLedger{};
    ledger_.targetRightAscension = kept.targetRightAscension;
    ledger_.targetDeclination = kept.targetDeclination;
    for (Clock::time_point& at : pulseStopAt_) at = Clock::time_point::max();
    foundSlew_ = false;
    quieten();
}

// Boils the ledger down to what a later link must stop: a running slew becomes slewUnsure, and a
// busy or unsure axis becomes cutOff.
MotionLedger MountHost::owedStops() const {
    MotionLedger owed;
    owed.targetRightAscension = ledger_.targetRightAscension;
    owed.targetDeclination = ledger_.targetDeclination;
    owed.slewUnsure = ledger_.slewUnsure || ledger_.slewing();
    for (int axis = 0; axis < AxisCount; ++axis)
        owed.cutOff[axis] =
            ledger_.cutOff[axis] || ledger_.axisBusy(axis) || ledger_.axisUnsure[axis];
    return owed;
}

// Debts are merged with "or", so one already in the ledger is not cleared by an owed ledger
// without it.
void MountHost::inheritOwedStops(const MotionLedger& owed) {
    ledger_.slewUnsure = ledger_.slewUnsure || owed.slewUnsure;
    for (int axis = 0; axis < AxisCount; ++axis)
        ledger_.cutOff[axis] = ledger_.cutOff[axis] || owed.cutOff[axis];
}

// The debts replace the ledger's own flags here, since stopWhatIStarted takes no argument and
// works from the ledger.
void MountHost::sendOwedStops(const MotionLedger& owed) {
    stoppedAtLink_.clear();
    if (!owed.toStop()) return;
    ledger_.slewUnsure = owed.slewUnsure;
    for (int axis = 0; axis < AxisCount; ++axis) ledger_.cutOff[axis] = owed.cutOff[axis];
    stoppedAtLink_ = stopWhatIStarted().words;
}

}  // namespace tolvane::host
