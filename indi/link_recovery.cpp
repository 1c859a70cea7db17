// A lost port: the driver says so, shows Alert, and links again with a back-off
// while the client stays connected; once back, it stops the moves the line cut
// off and shows what the mount does.
#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {

const char* TolvaneTelescope::linkProblem() const {
    if (session_ == nullptr) return "the mount is not connected";
    return linkLost_ ? "the link to the mount is lost; re-linking" : nullptr;
}

bool TolvaneTelescope::linkUsable(const char* action) {
    const char* problem = linkProblem();
    if (problem == nullptr) return true;
    LOGF_ERROR("Cannot %s: %s", action, problem);
    return false;
}

void TolvaneTelescope::noteFailedPoll() {
    ++failedPolls_;
    LOGF_WARN("The mount did not answer a poll (%d of %d): %s", failedPolls_,
              FailuresBeforeLinkLost, session_->lastRefusal().c_str());
    if (failedPolls_ >= FailuresBeforeLinkLost) loseLink();
}

void TolvaneTelescope::loseLink() {
    for (int axis = 0; axis < 2; ++axis) axisCutOff_[axis] = axisBusy_[axis];
    linkLost_ = true;
    endGuidePulses(IPS_ALERT);
    for (ISwitchVectorProperty* motion : {&MovementNSSP, &MovementWESP}) {
        if (motion->s != IPS_BUSY) continue;
        IUResetSwitch(motion);
        motion->s = IPS_ALERT;
        IDSetSwitch(motion, nullptr);
    }
    session_->driver().closeLink();
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, nullptr);
    LOGF_ERROR(
        "Lost the mount on %s after %d failed polls; linking again as soon as it answers "
        "(no need to reconnect)",
        PortT[0].text, failedPolls_);
    relinkAttempt_ = 0;
    scheduleRelink();
}

void TolvaneTelescope::scheduleRelink() { relinkTimer_.start(relinkDelayMs(relinkAttempt_++)); }

void TolvaneTelescope::tryRelink() {
    if (!linkLost_ || session_ == nullptr) return;
    const int opened = session_->driver().openLink();
    if (opened != result::Ok) {
        LOGF_DEBUG("Re-link attempt %d failed: %s", relinkAttempt_, refusalOf(opened).c_str());
        scheduleRelink();
        return;
    }
    linkLost_ = false;
    failedPolls_ = 0;
    LOGF_INFO("The mount answers again on %s: link restored", PortT[0].text);
    // A move the line cut off runs on in the mount.
    for (int axis = 0; axis < 2; ++axis) {
        if (!axisCutOff_[axis]) continue;
        const int stopped = session_->guiding().endAxisMove(axis);
        if (stopped == result::Ok) {
            axisCutOff_[axis] = axisBusy_[axis] = false;
            LOGF_INFO("Stopped the %s move that ran when the line went", axis == 0 ? "Dec" : "RA");
        } else {
            LOGF_ERROR("The %s move that ran when the line went did not stop: %s",
                       axis == 0 ? "Dec" : "RA", refusalOf(stopped).c_str());
        }
    }
    readMountIdentity();
    readMountsMotion();
    restoreSavedTracking();
    refreshSlewReadiness();
}

// Parked, or slewing (a goto this driver started, or one it found), as the mount says.
void TolvaneTelescope::readMountsMotion() {
    if (session_->park().queryParked()) {
        slewStartedHere_ = false;
        SetParked(true);
        return;
    }
    if (isParked()) {
        SetParked(false);
    } else if (ParkS[1].s != ISS_ON) {
        // Not SetParked: it would end the tracking a re-link keeps.
        IUResetSwitch(&ParkSP);
        ParkS[1].s = ISS_ON;
        ParkSP.s = IPS_OK;
        IDSetSwitch(&ParkSP, nullptr);
    }
    bool complete = true;
    if (session_->slew().querySlewDone(complete) != result::Ok || complete) {
        if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING) TrackState = SCOPE_IDLE;
        slewStartedHere_ = false;
        return;
    }
    followFoundSlew();
}

}  // namespace tolvane::indi
