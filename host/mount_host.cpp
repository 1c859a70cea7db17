// The link, its re-link schedule and the poll.
#include "host/mount_host.h"

#include <algorithm>
#include <thread>

#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;

// Short at first, as a pulled adapter is often back within a second; at most
// 5 s, as a move the line cut off runs on in the mount until it is reached.
constexpr std::chrono::milliseconds RelinkDelays[] = {500ms, 1000ms, 2000ms, 4000ms, 5000ms};

}  // namespace

MountHost::Clock::duration MountHost::relinkDelay(int attempt) {
    constexpr int count = static_cast<int>(sizeof RelinkDelays / sizeof RelinkDelays[0]);
    return RelinkDelays[std::clamp(attempt, 0, count - 1)];
}

MountHost::MountHost(PluginMount& plugin, Now now, Wait wait)
    : plugin_(plugin),
      now_(now ? std::move(now) : Now([] { return Clock::now(); })),
      wait_(wait ? std::move(wait) : Wait([this](Clock::time_point until) {
          const Clock::duration left = until - now_();
          if (left > Clock::duration::zero()) std::this_thread::sleep_for(left);
      })) {}

int MountHost::openLink() {
    if (plugin_.driver().queryLinked()) plugin_.driver().closeLink();
    const int opened = plugin_.driver().openLink();
    if (opened != result::Ok) {
        link_ = LinkState::Down;
        return opened;
    }
    const MotionLedger owed = owedStops();
    ledger_ = MotionLedger{};
    ledger_.targetRightAscension = owed.targetRightAscension;
    ledger_.targetDeclination = owed.targetDeclination;
    foundSlew_ = stoppedParkSlews_ = false;
    pollLength_ = {};
    link_ = LinkState::Up;
    motionCheckDue_ = false;
    sendOwedStops(owed);
    linkUp();
    motionCheckDue_ = last_.read;
    linkReadAt_ = now_();
    linkRightAscension_ = last_.rightAscension;
    linkDeclination_ = last_.declination;
    return result::Ok;
}

void MountHost::linkUp() {
    link_ = LinkState::Up;
    lossProblem_.clear();
    relinkAttempt_ = 0;
    nextRelinkAt_ = Clock::time_point::max();
    failedPolls_ = 0;
    HardwareInfoInterface& hardware = plugin_.hardware();
    identity_.model = textOf(&HardwareInfoInterface::reportModel, hardware);
    identity_.firmware = textOf(&HardwareInfoInterface::reportFirmware, hardware);
    identity_.mountRefracts = !plugin_.driver().queryNeedsRefraction();
    last_ = MountSnapshot{};
    MountSnapshot first;
    poll(first);
}

std::string MountHost::closeLink() {
    std::string stopped = stopWhatIStarted().words;
    if (plugin_.driver().queryLinked()) plugin_.driver().closeLink();
    link_ = LinkState::Down;
    lossProblem_.clear();
    nextRelinkAt_ = Clock::time_point::max();
    // What could not be stopped runs on in the mount: stopped at the next link.
    ledger_ = owedStops();
    if (ledger_.toStop()) stopped += "; stopped at the next connection";
    foundSlew_ = stoppedParkSlews_ = false;
    motionCheckDue_ = false;
    last_.link = link_;
    last_.read = false;
    return stopped;
}

void MountHost::loseLink(int code) {
    if (link_ != LinkState::Up) return;
    lossProblem_ = describe(code);
    // Moves and pulses run on in the mount: stopped once it answers again.
    for (int axis = 0; axis < AxisCount; ++axis) {
        ledger_.cutOff[axis] =
            ledger_.cutOff[axis] || ledger_.axisBusy(axis) || ledger_.axisUnsure[axis];
        ledger_.jog[axis] = ledger_.pulse[axis] = ledger_.axisUnsure[axis] = false;
    }
    plugin_.driver().closeLink();
    motionCheckDue_ = false;
    link_ = LinkState::Lost;
    last_.link = link_;
    last_.read = false;
    relinkAttempt_ = 0;
    nextRelinkAt_ = now_() + relinkDelay(relinkAttempt_);
}

int MountHost::relink(std::string& stopped) {
    stopped.clear();
    if (link_ != LinkState::Lost) return link_ == LinkState::Up ? result::Ok : result::NotLinked;
    const int opened = plugin_.driver().openLink();
    if (opened != result::Ok) {
        nextRelinkAt_ = now_() + relinkDelay(++relinkAttempt_);
        return opened;
    }
    link_ = LinkState::Up;
    // A move or pulse the line cut off runs on in the mount; a goto or park ends itself.
    StopReport report;
    stopAxes(true, report);
    stopped = report.words;
    linkUp();
    return result::Ok;
}

int MountHost::poll(MountSnapshot& snapshot) {
    snapshot.ended = MotionEnds{};
    if (link_ != LinkState::Up) {
        snapshot.link = link_;
        snapshot.read = false;
        snapshot.pollCode = motion_problem::NotLinked;
        snapshot.pollProblem = describe(snapshot.pollCode);
        snapshot.failedPolls = failedPolls_;
        return result::NotLinked;
    }
    if (pulseStopDueDuringPoll()) {
        snapshot = last_;
        snapshot.ended = MotionEnds{};
        snapshot.deferred = true;
        snapshot.stopped.clear();
        return result::Ok;
    }
    const Clock::time_point began = now_();
    MountSnapshot read;
    const int position = plugin_.driver().reportRaDec(read.rightAscension, read.declination);
    if (position != result::Ok) return failedPoll(snapshot, position);
    read.link = link_;
    read.read = true;
    // The status, read anew once it is a second old, with its answer: the tracking
    // report and the parked query use it.
    SlewReadiness readiness;
    TextSink verdict;
    int failed = plugin_.features().reportSlewReadiness(readiness, verdict);
    if (failed == result::Ok)
        failed = plugin_.tracking().reportTrackingRates(read.tracking, read.raRate, read.decRate);
    if (failed == result::Ok) {
        // The parked answer has no code: a refresh that failed on its way is in
        // the plug-in's record only.
        RefusalReasonInterface& refusals = plugin_.refusals();
        refusals.forgetLastRefusal();
        read.parked = plugin_.park().queryParked();
        failed = refusals.lastRefusalCode();
    }
    MountStatusReport status;
    if (failed == result::Ok) failed = plugin_.mountStatus().reportMountStatus(status);
    if (failed != result::Ok) return failedPoll(snapshot, failed);
    read.beyondPole = status.beyondThePole;
    read.rateCode = status.trackingRateCode;
    read.systemState = status.systemState;
    read.atZero = status.systemState == reported_state::StoppedAtZero;
    read.siteKnown = status.siteSet;
    read.latitude = status.latitude;
    read.eastLongitude = status.eastLongitude;
    const int followed = followMotions(read);
    if (followed != result::Ok) return failedPoll(snapshot, followed);
    checkMotionAtLink(read);
    failedPolls_ = 0;
    // The longest poll of this link: one that read only caches says nothing of the next.
    pollLength_ = std::max(pollLength_, now_() - began);
    last_ = read;
    last_.stopped.clear();
    snapshot = read;
    return result::Ok;
}

int MountHost::failedPoll(MountSnapshot& snapshot, int code) {
    ++failedPolls_;
    // Until a poll succeeds, what was read before is no answer.
    const MotionEnds ended = snapshot.ended;
    snapshot = last_;
    snapshot.ended = ended;
    snapshot.read = last_.read = false;
    snapshot.pollCode = last_.pollCode = code;
    snapshot.pollProblem = last_.pollProblem = describeNow(code);
    if (failedPolls_ >= FailedPollLimit) loseLink(code);
    snapshot.failedPolls = last_.failedPolls = failedPolls_;
    snapshot.link = last_.link = link_;
    return code;
}

// Where a motion ended and whether the mount tracks now, before the host hears
// it ended: the poll read both while the mount still moved.
void MountHost::readEndPosition(MountSnapshot& read) {
    double rightAscension = 0.0;
    double declination = 0.0;
    if (plugin_.driver().reportRaDec(rightAscension, declination) == result::Ok) {
        read.rightAscension = rightAscension;
        read.declination = declination;
    }
    plugin_.tracking().reportTrackingRates(read.tracking, read.raRate, read.decRate);
}

int MountHost::followMotions(MountSnapshot& read) {
    const bool mountSlews = reported_state::isSlewing(read.systemState);
    bool complete = false;
    if (ledger_.slew) {
        const int asked = plugin_.slew().querySlewDone(complete);
        if (asked != result::Ok) return asked;
        if (complete) {
            plugin_.slew().finishSlew();
            readEndPosition(read);
            ledger_.slew = false;
            read.ended.slew = true;
        }
    }
    const int parkFollowed = followPark(read);
    if (parkFollowed != result::Ok) return parkFollowed;
    complete = false;
    if (ledger_.unpark) {
        const int asked = plugin_.unpark().queryUnparkDone(complete);
        if (asked != result::Ok) return asked;
        if (complete) {
            plugin_.unpark().finishUnpark();
            plugin_.tracking().reportTrackingRates(read.tracking, read.raRate, read.decRate);
            ledger_.unpark = false;
            read.parked = false;
            read.ended.unpark = true;
        }
    }
    // A search is heard of in the status alone, once it had time to show it.
    if (ledger_.searching() && now_() - ledger_.searchStarted > SearchSettle && !mountSlews) {
        ledger_.zeroSearch = ledger_.zeroGoto = ledger_.flats = false;
        read.ended.search = true;
        plugin_.tracking().reportTrackingRates(read.tracking, read.raRate, read.decRate);
    }
    if (read.ended.slew || read.ended.park || read.ended.unpark || read.ended.search) quieten();
    if (read.ended.parkNeverStarted) foundSlew_ = false;
    if (!mountSlews) stoppedParkSlews_ = false;
    if (!foundSlew_ && !stoppedParkSlews_ && !ledger_.any() && mountSlews && now_() >= quietUntil_)
        foundSlew_ = true;
    complete = false;
    if (foundSlew_ && !ledger_.slewing() &&
        (plugin_.slew().querySlewDone(complete) != result::Ok || complete)) {
        foundSlew_ = false;
        read.ended.elsewhere = true;
        plugin_.tracking().reportTrackingRates(read.tracking, read.raRate, read.decRate);
    }
    read.slewKind = slewKind();
    read.slewing = read.slewKind != SlewKind::None;
    return result::Ok;
}

// Judged from this poll's one status: parked, slewing, or neither.
int MountHost::followPark(MountSnapshot& read) {
    if (!ledger_.park) return result::Ok;
    const bool slews = reported_state::isSlewing(read.systemState);
    if (slews) ledger_.parkBegun = true;
    const Clock::duration elapsed = now_() - ledger_.parkStarted;
    if (read.systemState == reported_state::Parked) {
        plugin_.park().finishPark();
        readEndPosition(read);
        ledger_.park = ledger_.parkBegun = false;
        read.parked = read.ended.park = true;
        return result::Ok;
    }
    const bool neverStarted = !slews && !ledger_.parkBegun && elapsed > ParkStartLimit;
    if (!neverStarted && elapsed <= ParkTimeLimit) return result::Ok;
    if (!neverStarted) {
        plugin_.guiding().stopAllMotion();
        stoppedParkSlews_ = true;
    }
    ledger_.park = ledger_.parkBegun = false;
    read.ended.parkNeverStarted = neverStarted;
    read.ended.parkTimedOut = !neverStarted;
    quieten();
    return result::Ok;
}

SlewKind MountHost::slewKind() const {
    if (ledger_.park) return SlewKind::Park;
    if (ledger_.unpark) return SlewKind::Unpark;
    if (ledger_.slew) return SlewKind::Goto;
    if (ledger_.zeroSearch) return SlewKind::ZeroSearch;
    if (ledger_.zeroGoto) return SlewKind::ZeroGoto;
    if (ledger_.flats) return SlewKind::Flats;
    return foundSlew_ ? SlewKind::Elsewhere : SlewKind::None;
}

}  // namespace tolvane::host
