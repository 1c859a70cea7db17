// The verbs that start and stop motions, and the ledger they keep.
#include <string>

#include "host/mount_host.h"
#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {

// Turns requests for motion into plug-in calls and keeps in ledger_ what this host has set going,
// so that a later stop knows what to end. A start asks motionProblem for leave, calls the plug-in,
// and marks the ledger only once that call answers Ok; a refused slew, park, search, jog or pulse
// goes through failedStart. Sync and tracking leave no mark there. abort and stopWhatIStarted work
// from those marks and then call quieten, which sets quietUntil_ to SearchSettle from now.
void MountHost::quieten() { quietUntil_ = now_() + SearchSettle; }

int MountHost::startGoto(double rightAscension, double declination) {
    motionCheckDue_ = false;  // what moves from now on is this host's
    const int problem = motionProblem(MotionKind::Goto);
    if (problem != motion_problem::None) return problem;
    // The plug-in gets copies, so the ledger below holds the target exactly as it was asked for.
    double ra = rightAscension;
    double dec = declination;
    const int started = plugin_.slew().startSlewTo(ra, dec);
    if (started != result::Ok) return failedStart(started);
    ledger_.slew = true;
    ledger_.targetRightAscension = rightAscension;
    ledger_.targetDeclination = declination;
    foundSlew_ = false;
    return result::Ok;
}

int MountHost::sync(double rightAscension, double declination) {
    motionCheckDue_ = false;
    const int problem = motionProblem(MotionKind::Sync);
    if (problem != motion_problem::None) return problem;
    double ra = rightAscension;
    double dec = declination;
    return plugin_.sync().syncPosition(ra, dec);
}

int MountHost::startPark() {
    motionCheckDue_ = false;
    // Asked before motionProblem, so a repeated park is answered Ok with no second command.
    // last_.parked is only as fresh as the last poll and can still be true while an unpark runs;
    // without the ledger_.unpark test a park asked for then would count as done.
    if (ledger_.park || (linked() && last_.read && last_.parked && !ledger_.unpark)) return result::Ok;
    const int problem = motionProblem(MotionKind::Park);
    if (problem != motion_problem::None) return problem;
    const int started = plugin_.park().beginPark();
    if (started != result::Ok) return failedStart(started);
    ledger_.park = true;
    // Both restart with each accepted park, so its age is never counted from an earlier one.
    ledger_.parkBegun = false;
    ledger_.parkStarted = now_();
    foundSlew_ = false;
    return result::Ok;
}

int MountHost::startUnpark() {
    motionCheckDue_ = false;
    const int problem = motionProblem(MotionKind::Unpark);
    if (problem != motion_problem::None) return problem;
    // Unlike in startPark, the motion check comes first: even an unpark with nothing left to do
    // gets Ok only when motionProblem has no objection.
    if (ledger_.unpark || !last_.parked) return result::Ok;
    const int started = plugin_.unpark().beginUnpark();
    if (started != result::Ok) return failedStart(started);
    ledger_.unpark = true;
    return result::Ok;
}

int MountHost::startJog(int direction, int rateIndex) {
    motionCheckDue_ = false;
    const int axis = axisOfDirection(direction);
    const int problem = motionProblem(MotionKind::Jog, axis);
    if (problem != motion_problem::None) return problem;
    const int started = plugin_.guiding().startAxisMove(direction, rateIndex);
    if (started != result::Ok) return failedStart(started, axis);
    // Marked per axis, so that stopAxes can end this move and pass over an axis that is idle.
    ledger_.jog[axis] = true;
    return result::Ok;
}

int MountHost::endJog(int axis) { return stopAxis(axis); }

int MountHost::startPulse(int direction, std::chrono::milliseconds length) {
    motionCheckDue_ = false;
    const int axis = axisOfDirection(direction);
    const int problem = motionProblem(MotionKind::Pulse, axis);
    if (problem != motion_problem::None) return problem;
    const int started = plugin_.guiding().startGuideMove(direction);
    if (started != result::Ok) return failedStart(started, axis);
    ledger_.pulse[axis] = true;
    // Counted from after the plug-in accepted the move: a length of 500 ms ends 500 ms from here.
    // Zero or a negative length gives the latest possible time, so the pulse has no end of its own
    // and runs until it is stopped.
    pulseStopAt_[axis] = length.count() > 0 ? now_() + length : Clock::time_point::max();
    return result::Ok;
}

int MountHost::endPulse(int axis) {
    // Cleared first, on both paths, so that no planned stop stays due for a pulse that is already
    // being ended.
    pulseStopAt_[axis] = Clock::time_point::max();
    if (!linked()) {
        // The line is gone: the pulse is the loss's, stopped once it is back.
        ledger_.pulse[axis] = false;
        stopNote_.clear();
        return result::NotLinked;
    }
    return stopAxis(axis);
}

int MountHost::startZeroSearch() {
    return startSearch(MotionKind::ZeroSearch, &MountFeaturesInterface::searchMechanicalZero,
                       &MotionLedger::zeroSearch);
}

int MountHost::startZeroGoto() {
    return startSearch(MotionKind::ZeroGoto, &MountFeaturesInterface::gotoZeroPosition,
                       &MotionLedger::zeroGoto);
}

int MountHost::startFlats() {
    return startSearch(MotionKind::Flats, &MountFeaturesInterface::gotoFlatsPosition,
                       &MotionLedger::flats);
}

// One routine for three motions: start picks the plug-in call and running picks the ledger flag
// that belongs to it. A refused start returns before the flags are touched, so the mark of a
// search already running stays.
int MountHost::startSearch(MotionKind kind, int (MountFeaturesInterface::*start)(),
                           bool MotionLedger::*running) {
    motionCheckDue_ = false;
    const int problem = motionProblem(kind);
    if (problem != motion_problem::None) return problem;
    const int started = (plugin_.features().*start)();
    if (started != result::Ok) return failedStart(started);
    // A search or the flats goto replaces the one running.
    ledger_.zeroSearch = ledger_.zeroGoto = ledger_.flats = false;
    // Must follow the clearing above, which wipes this flag too. At most one of the three is then
    // set, which is why a single searchStarted is enough.
    ledger_.*running = true;
    ledger_.searchStarted = now_();
    foundSlew_ = false;
    return result::Ok;
}

int MountHost::setTracking(const TrackingRequest& request) {
    TrackingRatesInterface& rates = plugin_.tracking();
    // Switching tracking off skips the motion check, so motionProblem cannot hold it back.
    if (!request.on) return rates.haltTracking();
    const int problem = motionProblem(MotionKind::TrackingOn);
    if (problem != motion_problem::None) return problem;
    bool on = true;
    // These values matter only to the default branch. PluginsChoice passes ignoreRates true and
    // both rates 0; a Shortfall of 0.5 passes ignoreRates false, raRate 0.5 and decRate 0.
    bool ignoreRates = request.rate == TrackingRequest::Rate::PluginsChoice;
    double raRate = request.rate == TrackingRequest::Rate::Shortfall ? request.value : 0.0;
    double decRate = 0.0;
    switch (request.rate) {
    case TrackingRequest::Rate::Sidereal:
        return rates.resumeSiderealTracking();
    case TrackingRequest::Rate::CustomRatio:
        return plugin_.customTracking().startCustomTracking(request.value);
    default:
        return rates.applyTrackingRates(on, ignoreRates, raRate, decRate);
    }
}

int MountHost::abort(bool trackingToo) {
    motionCheckDue_ = false;
    const int stopped =
        trackingToo ? plugin_.driver().abortMotion() : plugin_.guiding().stopAllMotion();
    // Assigning a fresh ledger drops every mark at once; the copy lets the last goto's target
    // outlive the stop.
    const MotionLedger kept = ledger_;
    ledger_ = MotionLedger{};
    ledger_.targetRightAscension = kept.targetRightAscension;
    ledger_.targetDeclination = kept.targetDeclination;
    // A stop refused leaves what the line cut off to the next try.
    if (stopped != result::Ok) {
        ledger_.slewUnsure = kept.slewUnsure;
        for (int axis = 0; axis < AxisCount; ++axis) {
            ledger_.cutOff[axis] = kept.cutOff[axis];
            ledger_.axisUnsure[axis] = kept.axisUnsure[axis];
        }
    }
    foundSlew_ = false;
    quieten();
    return stopped;
}

int MountHost::failedStart(int code, int axis) {
    FailedStep step;
    TextSink name;
    // Asked before anything else is sent, because stopUnansweredSlew makes further plug-in calls
    // that could replace the failure on record.
    plugin_.refusals().reportLastFailedStep(step, name);
    unansweredStart_ = {};
    // The command may have reached the mount, and only its reply been lost.
    if (step.kind == failure_kind::Silent) {
        // A move on one axis is only marked unsure here, and stopAxes picks it up later. Without
        // an axis the stop goes out at once. The caller gets the start's own code either way.
        if (axis != AnyAxis) ledger_.axisUnsure[axis] = true;
        else stopUnansweredSlew(code);
    }
    return code;
}

namespace {

// Joins the texts with "; " and keeps the first code that is not Ok: after Ok, A and B the report
// holds A, with all three texts.
void note(StopReport& report, int code, const std::string& text) {
    report.words += (report.words.empty() ? "" : "; ") + text;
    if (report.code == result::Ok) report.code = code;
}

}  // namespace

void MountHost::stopAxes(bool cutOffOnly, StopReport& report) {
    for (int axis = 0; axis < AxisCount; ++axis) {
        // With cutOffOnly, just the axes whose move the line cut off are stopped; otherwise busy
        // and unsure ones as well. An axis that refuses does not keep the next from being tried.
        const bool running =
            ledger_.cutOff[axis] ||
            (!cutOffOnly && (ledger_.axisBusy(axis) || ledger_.axisUnsure[axis]));
        if (!running) continue;
        const int stopped = stopAxis(axis);
        if (stopped == result::Ok) {
            note(report, stopped,
                 std::string("stopped the ") + axisName(axis) + " move" +
                     (stopNote_.empty() ? "" : " (" + stopNote_ + ")"));
        } else {
            note(report, stopped,
                 std::string("the ") + axisName(axis) + " move did not stop: " +
                     describe(stopped));
        }
    }
}

StopReport MountHost::stopWhatIStarted() {
    StopReport report;
    // Leaves before the link is touched, so a lost line is not reopened when there is nothing to
    // stop.
    if (!ledger_.toStop()) return report;
    // A motion the line cut off runs on in the mount: one last try to reach it.
    if (link_ == LinkState::Lost && plugin_.driver().openLink() == result::Ok)
        link_ = LinkState::Up;
    // The ledger is left as it is here, so a later call can still try to stop the same motions.
    if (link_ != LinkState::Up) {
        note(report, link_ == LinkState::Lost ? motion_problem::LinkLost : motion_problem::NotLinked,
             "the mount could not be reached to stop what ran: " + lossProblem_);
        return report;
    }
    // Slews go first because a successful stop-all clears the axis marks too, and stopAxes below
    // then finds nothing to send. If it is refused the marks stay, and each marked axis gets its
    // own stop.
    if (ledger_.slewing() || ledger_.slewUnsure) {
        const int stopped = plugin_.guiding().stopAllMotion();
        if (stopped == result::Ok) {
            ledger_.slew = ledger_.park = ledger_.unpark = ledger_.slewUnsure = false;
            ledger_.zeroSearch = ledger_.zeroGoto = ledger_.flats = false;
            // The mount's stop-all ends both axes' moves too.
            for (int axis = 0; axis < AxisCount; ++axis) {
                ledger_.jog[axis] = ledger_.pulse[axis] = ledger_.cutOff[axis] = false;
                ledger_.axisUnsure[axis] = false;
            }
            note(report, stopped, "stopped the slew");
        } else {
            note(report, stopped, "the slew did not stop: " + describe(stopped));
        }
    }
    stopAxes(false, report);
    quieten();
    return report;
}

}  // namespace tolvane::host
