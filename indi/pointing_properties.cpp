// Goto, sync, abort, and the poll that follows the mount's position, slew,
// park and tracking.
#include <cstring>

#include "host/goto_arrival.h"
#include "host/sky_geometry.h"
#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr int PollsBetweenReadinessChecks = 20;

}  // namespace

bool TolvaneTelescope::Goto(double ra, double dec) {
    if (!linkUsable("slew")) return false;
    const int started = mount_->startGoto(ra, dec);
    if (started != result::Ok) {
        LOGF_ERROR("Goto failed: %s", refusalOf(started).c_str());
        return false;
    }
    gotoFailed_ = false;
    const ISwitch* action = IUFindOnSwitch(&CoordSP);
    stopTrackingAfterSlew_ = action != nullptr && std::strcmp(action->name, "SLEW") == 0;
    TrackState = SCOPE_SLEWING;
    LOGF_INFO("Slewing to RA %.6f h, Dec %.6f degrees", ra, dec);
    return true;
}

bool TolvaneTelescope::Sync(double ra, double dec) {
    if (!linkUsable("sync")) return false;
    gotoFailed_ = false;
    const int synced = mount_->sync(ra, dec);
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
    // INDI's abort ends tracking too.
    const int aborted = mount_->abort(true);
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
    if (mount_ == nullptr || mount_->linkState() != host::LinkState::Up) return true;
    host::MountSnapshot mount;
    mount_->poll(mount);
    if (mount.deferred) return true;  // a pulse's stop is due first
    if (!mount.stopped.empty()) LOGF_WARN("At connect: %s", mount.stopped.c_str());
    if (!mount.read) {
        LOGF_WARN("The mount did not answer a poll (%d of %d): %s", mount.failedPolls,
                  host::MountHost::FailedPollLimit, mount.pollProblem.c_str());
        if (!linkLost()) return false;  // the base class shows Alert
        showLinkLost();
        return true;
    }
    showMotionEnds(mount);
    readTracking(mount);
    noticeSlewStartedElsewhere(mount);
    // Beyond the pole the tube is west of the pier, looking east.
    setPierSide(mount.beyondPole ? PIER_WEST : PIER_EAST);

    if (++pollsSinceReadiness_ >= PollsBetweenReadinessChecks) refreshSlewReadiness();
    showPosition(mount.rightAscension, mount.declination);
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

// A slew no goto or park of this driver made: the hand pad's goto, the mount's
// own meridian flip, the Mount tab's searches.
void TolvaneTelescope::noticeSlewStartedElsewhere(const host::MountSnapshot& mount) {
    if (TrackState != SCOPE_IDLE && TrackState != SCOPE_TRACKING) return;
    const host::SlewKind kind = mount.slewKind;
    if (kind == host::SlewKind::None || kind == host::SlewKind::Goto ||
        kind == host::SlewKind::Park || kind == host::SlewKind::Unpark)
        return;
    followFoundSlew();
}

void TolvaneTelescope::followFoundSlew() {
    if (TrackState != SCOPE_PARKING) TrackState = SCOPE_SLEWING;
    EqNP.s = IPS_BUSY;
    IDSetNumber(&EqNP, nullptr);
    LOG_INFO("The mount is slewing; followed until it ends");
}

// A goto of this driver that ends away from its target failed: the mount took
// the command and did not carry it out.
void TolvaneTelescope::endSlew(bool ours, const host::MountSnapshot& mount) {
    if (mount.parked) {
        SetParked(true);
        return;
    }
    TrackState = SCOPE_IDLE;
    if (ours) {
        const host::MotionLedger& ledger = mount_->ledger();
        const double left = host::separationDegrees(ledger.targetRightAscension,
                                              ledger.targetDeclination, mount.rightAscension,
                                              mount.declination);
        if (left > host::ArrivalToleranceDegrees) {
            gotoFailed_ = true;
            EqNP.s = IPS_ALERT;
            IDSetNumber(&EqNP, "The slew ended %.2f degrees from the target", left);
            LOGF_ERROR("Goto failed: the mount stopped %.2f degrees from the target", left);
            return;
        }
    }
    if (ours && stopTrackingAfterSlew_) {
        const int halted = mount_->setTracking({false});
        if (halted != result::Ok)
            LOGF_ERROR("The slew ended, but tracking did not stop: %s", refusalOf(halted).c_str());
    }
    LOG_INFO("Slew complete");
}

}  // namespace tolvane::indi
