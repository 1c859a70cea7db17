// A lost port: the driver says so, shows Alert, and links again on the mount
// session's schedule while the client stays connected; once back, the session
// has stopped the moves the line cut off, and the driver shows what the mount does.
#include <algorithm>
#include <chrono>

#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {

std::string TolvaneTelescope::linkProblem() const {
    if (mount_ == nullptr) return host::motion_problem::sentence(host::motion_problem::NotLinked);
    if (mount_->linkState() == host::LinkState::Up) return "";
    return mount_->describe(host::motion_problem::NotLinked);
}

bool TolvaneTelescope::linkUsable(const char* action) {
    const std::string problem = linkProblem();
    if (problem.empty()) return true;
    LOGF_ERROR("Cannot %s: %s", action, problem.c_str());
    return false;
}

bool TolvaneTelescope::linkLost() const {
    return mount_ != nullptr && mount_->linkState() == host::LinkState::Lost;
}

void TolvaneTelescope::showLinkLost() {
    endGuidePulses(IPS_ALERT);
    for (ISwitchVectorProperty* motion : {&MovementNSSP, &MovementWESP}) {
        if (motion->s != IPS_BUSY) continue;
        IUResetSwitch(motion);
        motion->s = IPS_ALERT;
        IDSetSwitch(motion, nullptr);
    }
    EqNP.s = IPS_ALERT;
    IDSetNumber(&EqNP, nullptr);
    LOGF_ERROR(
        "Lost the mount on %s after %d failed polls; linking again as soon as it answers "
        "(no need to reconnect)",
        PortT[0].text, host::MountHost::FailedPollLimit);
    scheduleRelink();
}

void TolvaneTelescope::scheduleRelink() {
    const auto wait = mount_->nextRelinkAt() - host::MountHost::Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    relinkTimer_.start(static_cast<int>(std::max<long long>(ms, 1)));
}

void TolvaneTelescope::tryRelink() {
    if (!linkLost()) return;
    std::string stopped;
    const int opened = mount_->relink(stopped);
    if (opened != result::Ok) {
        LOGF_DEBUG("Re-link attempt %d failed: %s", mount_->relinkAttempts(),
                   refusalOf(opened).c_str());
        scheduleRelink();
        return;
    }
    LOGF_INFO("The mount answers again on %s: link restored", PortT[0].text);
    // A move the line cut off runs on in the mount: the session stopped it.
    if (!stopped.empty()) LOGF_INFO("After the lost line: %s", stopped.c_str());
    readMountIdentity();
    readMountsMotion();
    restoreSavedTracking();
    refreshSlewReadiness();
}

// Parked, or slewing (a goto this driver started, or one it found), as the mount says.
void TolvaneTelescope::readMountsMotion() {
    const host::MountSnapshot& mount = mount_->lastPoll();
    if (mount.parked && !mount_->ledger().unpark) {
        SetParked(true);
        return;
    }
    // A park of this driver the line cut off runs on: Busy until it ends.
    if (mount_->ledger().park) {
        TrackState = SCOPE_PARKING;
        IUResetSwitch(&ParkSP);
        ParkS[0].s = ISS_ON;
        ParkSP.s = IPS_BUSY;
        IDSetSwitch(&ParkSP, "Parking; followed until it ends");
        EqNP.s = IPS_BUSY;
        IDSetNumber(&EqNP, nullptr);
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
    if (!mount.slewing) {
        if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING) TrackState = SCOPE_IDLE;
        return;
    }
    followFoundSlew();
}

}  // namespace tolvane::indi
