// Goto, sync, abort, and the poll that follows the mount's position, slew,
// park and tracking.
#include <cmath>
#include <cstring>

#include "host/goto_arrival.h"
#include "host/sky_geometry.h"
#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr int PollsBetweenReadinessChecks = 20;

}  // namespace

bool TolvaneTelescope::Goto(double ra, double dec) {
    if (!linkUsable("slew")) return false;
    // The mount would leave the park for the target, the park shown Busy still.
    if (TrackState == SCOPE_PARKING) {
        LOG_ERROR("Goto refused: the mount is parking; wait for the park, or abort it");
        return false;
    }
    if (axisBusy_[0] || axisBusy_[1]) {
        LOG_ERROR("Goto refused: a guide pulse or manual move is running; wait for it or abort");
        return false;
    }
    const int started = session_->slew().startSlewTo(ra, dec);
    if (started != result::Ok) {
        LOGF_ERROR("Goto failed: %s", refusalOf(started).c_str());
        return false;
    }
    slewStartedHere_ = true;
    gotoFailed_ = false;
    targetRa_ = ra;
    targetDec_ = dec;
    const ISwitch* action = IUFindOnSwitch(&CoordSP);
    stopTrackingAfterSlew_ = action != nullptr && std::strcmp(action->name, "SLEW") == 0;
    TrackState = SCOPE_SLEWING;
    LOGF_INFO("Slewing to RA %.6f h, Dec %.6f degrees", ra, dec);
    return true;
}

bool TolvaneTelescope::Sync(double ra, double dec) {
    if (!linkUsable("sync")) return false;
    if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING) {
        LOG_ERROR("Sync refused: the mount is slewing");
        return false;
    }
    gotoFailed_ = false;
    const int synced = session_->sync().syncPosition(ra, dec);
    if (synced != result::Ok) {
        LOGF_ERROR("Sync failed: %s", refusalOf(synced).c_str());
        return false;
    }
    LOGF_INFO("Synced to RA %.6f h, Dec %.6f degrees", ra, dec);
    return true;
}

bool TolvaneTelescope::Abort() {
    if (!linkUsable("abort")) return false;
    endGuidePulses(IPS_IDLE);
    const bool parking = TrackState == SCOPE_PARKING;
    gotoFailed_ = false;
    const int aborted = session_->driver().abortMotion();
    slewStartedHere_ = unparking_ = false;
    axisBusy_[0] = axisBusy_[1] = false;
    if (parking) {
        IUResetSwitch(&ParkSP);
        ParkSP.s = IPS_ALERT;
        IDSetSwitch(&ParkSP, "Parking aborted");
    }
    if (TrackState == SCOPE_SLEWING || parking) TrackState = SCOPE_IDLE;
    if (aborted != result::Ok) {
        LOGF_ERROR("Abort: %s", refusalOf(aborted).c_str());
        return false;
    }
    LOG_INFO("Motion aborted; tracking is off");
    return true;
}

bool TolvaneTelescope::ReadScopeStatus() {
    // While lost, the re-link timer works; the Alert stands.
    if (session_ == nullptr || linkLost_) return true;
    double ra = 0.0;
    double dec = 0.0;
    if (session_->driver().reportRaDec(ra, dec) != result::Ok) {
        noteFailedPoll();
        return linkLost_;  // false: the base class shows Alert
    }
    failedPolls_ = 0;
    if (TrackState == SCOPE_SLEWING) followSlew();
    if (TrackState == SCOPE_PARKING || unparking_) followPark();
    readTracking();
    noticeSlewStartedElsewhere();

    bool beyondPole = false;
    session_->pierSide().queryBeyondPole(beyondPole);
    // Beyond the pole the tube is west of the pier, looking east.
    setPierSide(beyondPole ? PIER_WEST : PIER_EAST);

    if (++pollsSinceReadiness_ >= PollsBetweenReadinessChecks) refreshSlewReadiness();
    showPosition(ra, dec);
    return true;
}

// As the base class's NewRaDec, without its turning the tracking switch off for
// the length of every slew; the Alert of a goto that failed stands until the
// next command.
void TolvaneTelescope::showPosition(double ra, double dec) {
    IPState state = IPS_IDLE;
    if (gotoFailed_) state = IPS_ALERT;
    else if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING) state = IPS_BUSY;
    else if (TrackState == SCOPE_TRACKING) state = IPS_OK;
    if (EqN[AXIS_RA].value == ra && EqN[AXIS_DE].value == dec && EqNP.s == state) return;
    EqN[AXIS_RA].value = ra;
    EqN[AXIS_DE].value = dec;
    EqNP.s = state;
    IDSetNumber(&EqNP, nullptr);
}

// A slew this driver did not start: the hand pad's goto, the mount's own
// meridian flip, the Mount tab's searches. The status is the one the tracking
// report just read (an abort's tracking stop makes it read the mount again).
void TolvaneTelescope::noticeSlewStartedElsewhere() {
    if (TrackState != SCOPE_IDLE && TrackState != SCOPE_TRACKING) return;
    if (unparking_ || axisBusy_[0] || axisBusy_[1]) return;
    MountStatusReport status;
    if (session_->mountStatus().reportMountStatus(status) != result::Ok) return;
    if (!reported_state::isSlewing(status.systemState)) return;
    slewStartedHere_ = false;
    followFoundSlew();
}

void TolvaneTelescope::followFoundSlew() {
    if (TrackState != SCOPE_PARKING) TrackState = SCOPE_SLEWING;
    EqNP.s = IPS_BUSY;
    IDSetNumber(&EqNP, nullptr);
    LOG_INFO("The mount is slewing; followed until it ends");
}

void TolvaneTelescope::followSlew() {
    bool complete = false;
    if (session_->slew().querySlewDone(complete) != result::Ok) {
        LOGF_WARN("The slew's progress could not be read: %s", session_->lastRefusal().c_str());
        return;
    }
    if (complete) endSlew();
}

// A goto of this driver that ends away from its target failed: the mount took
// the command and did not carry it out.
void TolvaneTelescope::endSlew() {
    const bool ours = slewStartedHere_;
    slewStartedHere_ = false;
    session_->slew().finishSlew();
    double ra = 0.0;
    double dec = 0.0;
    const bool read = session_->driver().reportRaDec(ra, dec) == result::Ok;
    if (session_->park().queryParked()) {
        SetParked(true);
        return;
    }
    TrackState = SCOPE_IDLE;
    if (ours && read) {
        const double left = host::separationDegrees(targetRa_, targetDec_, ra, dec);
        if (left > host::ArrivalToleranceDegrees) {
            gotoFailed_ = true;
            EqNP.s = IPS_ALERT;
            IDSetNumber(&EqNP, "The slew ended %.2f degrees from the target", left);
            LOGF_ERROR("Goto failed: the mount stopped %.2f degrees from the target", left);
            return;
        }
    }
    if (ours && stopTrackingAfterSlew_) {
        const int halted = session_->tracking().haltTracking();
        if (halted != result::Ok)
            LOGF_ERROR("The slew ended, but tracking did not stop: %s", refusalOf(halted).c_str());
    }
    LOG_INFO("Slew complete");
}

}  // namespace tolvane::indi
