// EQUATORIAL_EOD_COORD with ON_COORD_SET, the abort, and the poll that follows
// the mount's position, slew, park and tracking.
#include <cmath>
#include <cstring>

#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr int PollsBetweenReadinessChecks = 20;

}  // namespace

bool TolvaneTelescope::handleEquatorialCoordinates(double values[], char* names[], int n) {
    double ra = NAN;
    double dec = NAN;
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(names[i], "RA") == 0) ra = values[i];
        else if (std::strcmp(names[i], "DEC") == 0) dec = values[i];
        else return refuse(EqNP, std::string("unknown element ") + names[i]);
    }
    const std::string problem = equatorialProblem(ra, dec);
    if (!problem.empty()) return refuse(EqNP, problem);
    if (!linkUsable("move")) return refuse(EqNP, "no link to the mount");
    if (parked_ || parking_) return refuse(EqNP, "the mount is parked: unpark first");
    if (guideRunning_ || movingDirection_ >= 0)
        return refuse(EqNP, "a guide pulse or manual move is running: wait for it or abort");

    const ISwitch* action = IUFindOnSwitch(&CoordSP);
    const bool sync = action != nullptr && std::strcmp(action->name, "SYNC") == 0;
    if (sync) {
        const int synced = session_->sync().syncPosition(ra, dec);
        if (synced != result::Ok) return refuse(EqNP, refusalOf(synced));
        LOGF_INFO("Synced to RA %.6f h, Dec %.6f degrees", ra, dec);
        EqNP.s = IPS_OK;
        IDSetNumber(&EqNP, nullptr);
        return true;
    }

    const int started = session_->slew().startSlewTo(ra, dec);
    if (started != result::Ok) return refuse(EqNP, refusalOf(started));
    slewing_ = true;
    stopTrackingAfterSlew_ = action != nullptr && std::strcmp(action->name, "SLEW") == 0;
    TargetN[AXIS_RA].value = ra;
    TargetN[AXIS_DE].value = dec;
    IDSetNumber(&TargetNP, nullptr);
    TrackState = SCOPE_SLEWING;
    EqNP.s = IPS_BUSY;
    IDSetNumber(&EqNP, nullptr);
    LOGF_INFO("Slewing to RA %.6f h, Dec %.6f degrees", ra, dec);
    return true;
}

bool TolvaneTelescope::handleAbort() {
    IUResetSwitch(&AbortSP);
    if (!linkUsable("abort")) return refuse(AbortSP, "no link to the mount");
    dropGuidePulses(IPS_IDLE);
    const int aborted = session_->driver().abortMotion();
    slewing_ = parking_ = unparking_ = false;
    if (movingDirection_ >= 0) {
        movingDirection_ = -1;
        for (ISwitchVectorProperty* motion : {&MovementNSSP, &MovementWESP}) {
            IUResetSwitch(motion);
            motion->s = IPS_IDLE;
            IDSetSwitch(motion, nullptr);
        }
    }
    if (aborted != result::Ok) return refuse(AbortSP, refusalOf(aborted));
    AbortSP.s = IPS_OK;
    IDSetSwitch(&AbortSP, "Motion aborted; tracking is off");
    EqNP.s = IPS_IDLE;
    IDSetNumber(&EqNP, nullptr);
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
    if (slewing_) followSlew();
    if (parking_ || unparking_) followPark();
    readTracking();

    bool beyondPole = false;
    session_->pierSide().queryBeyondPole(beyondPole);
    // Beyond the pole the tube is west of the pier, looking east.
    setPierSide(beyondPole ? PIER_WEST : PIER_EAST);

    if (++pollsSinceReadiness_ >= PollsBetweenReadinessChecks) refreshSlewReadiness();

    if (slewing_) TrackState = SCOPE_SLEWING;
    else if (parking_) TrackState = SCOPE_PARKING;
    else if (parked_) TrackState = SCOPE_PARKED;
    else TrackState = tracking_ ? SCOPE_TRACKING : SCOPE_IDLE;
    NewRaDec(ra, dec);
    return true;
}

void TolvaneTelescope::followSlew() {
    bool complete = false;
    if (session_->slew().querySlewDone(complete) != result::Ok) {
        LOGF_WARN("The slew's progress could not be read: %s", session_->lastRefusal().c_str());
        return;
    }
    if (complete) endSlew();
}

void TolvaneTelescope::endSlew() {
    slewing_ = false;
    session_->slew().finishSlew();
    if (stopTrackingAfterSlew_) {
        const int halted = session_->tracking().haltTracking();
        if (halted != result::Ok)
            LOGF_ERROR("The slew ended, but tracking did not stop: %s", refusalOf(halted).c_str());
    }
    LOG_INFO("Slew complete");
}

}  // namespace tolvane::indi
