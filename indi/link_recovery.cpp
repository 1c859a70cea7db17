// A lost port: the driver says so, shows Alert, and links again with a back-off
// while the client stays connected.
#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {

bool TolvaneTelescope::linkUsable(const char* action) {
    if (session_ != nullptr && !linkLost_) return true;
    LOGF_ERROR("Cannot %s: %s", action,
               session_ == nullptr ? "the mount is not connected"
                                   : "the link to the mount is lost; re-linking");
    return false;
}

void TolvaneTelescope::noteFailedPoll() {
    ++failedPolls_;
    LOGF_WARN("The mount did not answer a poll (%d of %d): %s", failedPolls_,
              FailuresBeforeLinkLost, session_->lastRefusal().c_str());
    if (failedPolls_ >= FailuresBeforeLinkLost) loseLink();
}

void TolvaneTelescope::loseLink() {
    dropGuidePulses(IPS_ALERT);
    linkLost_ = true;
    session_->driver().closeLink();
    slewing_ = parking_ = unparking_ = false;
    movingDirection_ = -1;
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
    parked_ = session_->park().queryParked();
    LOGF_INFO("The mount answers again on %s: link restored", PortT[0].text);
    readMountIdentity();
    refreshSlewReadiness();
}

}  // namespace tolvane::indi
