// Tracking on and off, its mode and custom rate, through the base class's
// TELESCOPE_TRACK_STATE, _MODE and _RATE; the user's mode comes back after a link.
#include <algorithm>

#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

int customMode() {
    for (int mode = 0; mode < TrackingModeCount; ++mode)
        if (TrackingModes[mode].kind == TrackingKind::Custom) return mode;
    return -1;
}

}  // namespace

// The mode's rate; the plug-in starts tracking when the mount stands still.
int TolvaneTelescope::applyTrackingMode(int mode, double customRaRate) {
    using Rate = host::TrackingRequest::Rate;
    const TrackingModeEntry& entry = TrackingModes[mode];
    if (entry.kind == TrackingKind::Sidereal) {
        const int resumed = mount_->setTracking({true, Rate::Sidereal});
        // The plug-in's code waits for the next status; the mount took sidereal.
        if (resumed == result::Ok) {
            shownRateCode_ = tracking_rate_code::Sidereal;
            shownTrackingOn_ = true;
        }
        return resumed;
    }
    const double shortfall =
        entry.kind == TrackingKind::Custom ? SiderealRate - customRaRate : entry.raShortfall;
    const int applied = mount_->setTracking({true, Rate::Shortfall, shortfall});
    if (applied != result::Ok) return applied;
    int code = -1;
    session_->mountStatus().reportTrackingRateCode(code);
    shownRateCode_ = code;
    shownTrackingOn_ = true;
    if (code == entry.rateCode) return result::Ok;
    const int taken = trackingModeOfRateCode(code);
    LOGF_ERROR("The mount tracks at its %s rate: it has no custom rate this close to it",
               taken >= 0 ? TrackingModes[taken].label : "own");
    return result::Refused;
}

bool TolvaneTelescope::SetTrackMode(uint8_t mode) {
    if (mode >= TrackingModeCount) return false;
    if (loadingTrackingConfig_) return true;
    if (!linkUsable("change the tracking rate")) return false;
    customChosen_ = TrackingModes[mode].kind == TrackingKind::Custom;
    int chosen = mode;
    if (customChosen_ && isSiderealCustomRate(TrackRateN[AXIS_RA].value)) {
        LOGF_INFO("A custom rate of %.6f arcseconds per second is the sidereal rate: tracking at "
                  "the sidereal rate; TELESCOPE_TRACK_RATE sets another",
                  TrackRateN[AXIS_RA].value);
        chosen = 0;
    }
    const int outcome = applyTrackingMode(chosen, TrackRateN[AXIS_RA].value);
    if (outcome == result::Refused) return false;
    if (outcome != result::Ok) {
        LOGF_ERROR("Tracking mode failed: %s", refusalOf(outcome).c_str());
        return false;
    }
    // A rate kept for the custom mode is now the mount's.
    if (customChosen_ && TrackRateNP.s != IPS_OK) {
        TrackRateNP.s = IPS_OK;
        IDSetNumber(&TrackRateNP, nullptr);
    }
    return true;
}

bool TolvaneTelescope::SetTrackEnabled(bool enabled) {
    if (!linkUsable("change tracking")) return false;
    int mode = std::max(IUFindOnSwitchIndex(&TrackModeSP), 0);
    if (TrackingModes[mode].kind == TrackingKind::Custom &&
        isSiderealCustomRate(TrackRateN[AXIS_RA].value))
        mode = 0;
    const int outcome = enabled ? applyTrackingMode(mode, TrackRateN[AXIS_RA].value)
                                : mount_->setTracking({false});
    if (outcome == result::Refused) return false;
    if (outcome != result::Ok) {
        LOGF_ERROR("Tracking %s failed: %s", enabled ? "on" : "off", refusalOf(outcome).c_str());
        return false;
    }
    shownTrackingOn_ = enabled;
    if (TrackState == SCOPE_IDLE || TrackState == SCOPE_TRACKING)
        TrackState = enabled ? SCOPE_TRACKING : SCOPE_IDLE;
    return true;
}

bool TolvaneTelescope::takeTrackRate(double raRate, double decRate) {
    const auto keep = [&](IPState state) {
        TrackRateN[AXIS_RA].value = raRate;
        TrackRateN[AXIS_DE].value = decRate;
        TrackRateNP.s = state;
    };
    if (loadingTrackingConfig_ || !isConnected() || mount_ == nullptr) {
        keep(IPS_IDLE);
        IDSetNumber(&TrackRateNP, nullptr);
        return true;
    }
    const int shown = IUFindOnSwitchIndex(&TrackModeSP);
    const bool customShown = shown >= 0 && TrackingModes[shown].kind == TrackingKind::Custom;
    if (!customChosen_ && !customShown) {
        keep(IPS_IDLE);
        IDSetNumber(&TrackRateNP, "The rate of %.6f waits for TRACK_CUSTOM: the mount tracks at "
                                  "its %s rate until it is chosen",
                    raRate, shown >= 0 ? TrackingModes[shown].label : "own");
        return true;
    }
    // Sent now, it would start tracking too.
    if (!shownTrackingOn_) {
        keep(IPS_IDLE);
        IDSetNumber(&TrackRateNP, "The rate of %.6f is kept: TRACK_ON tracks at it", raRate);
        return true;
    }
    if (!SetTrackRate(raRate, decRate)) {
        TrackRateNP.s = IPS_ALERT;
        IDSetNumber(&TrackRateNP, nullptr);
        showMountsMode();
        return true;
    }
    keep(IPS_OK);
    IDSetNumber(&TrackRateNP, nullptr);
    showMountsMode();
    return true;
}

bool TolvaneTelescope::SetTrackRate(double raRate, double deRate) {
    const std::string problem = customRateProblem(raRate, deRate);
    if (!problem.empty()) {
        LOGF_ERROR("Tracking rate refused: %s", problem.c_str());
        return false;
    }
    if (loadingTrackingConfig_) return true;
    if (!linkUsable("change the tracking rate")) return false;
    const bool sidereal = isSiderealCustomRate(raRate);
    if (sidereal)
        LOGF_INFO("A custom rate of %.6f arcseconds per second is the sidereal rate: tracking at "
                  "the sidereal rate",
                  raRate);
    const int outcome = applyTrackingMode(sidereal ? 0 : customMode(), raRate);
    if (outcome == result::Refused) return false;
    if (outcome != result::Ok) {
        LOGF_ERROR("Tracking rate failed: %s", refusalOf(outcome).c_str());
        return false;
    }
    return true;
}

// After a link: the mode the user chose (saved, or changed since) replaces the
// plug-in's King rate of the link.
void TolvaneTelescope::restoreSavedTracking() {
    bool on = false;
    double raRate = 0.0;
    double decRate = 0.0;
    int code = -1;
    session_->mountStatus().reportTrackingRateCode(code);
    shownRateCode_ = code;
    const int mode = IUFindOnSwitchIndex(&TrackModeSP);
    if (mode < 0 || session_->tracking().reportTrackingRates(on, raRate, decRate) != result::Ok)
        return;
    shownTrackingOn_ = on;
    if (!on) {
        // The mode shown is the mount's rate, and TRACK_ON starts it.
        showMountsMode();
        const int shown = std::max(IUFindOnSwitchIndex(&TrackModeSP), 0);
        LOGF_INFO("Tracking is off; TRACK_ON tracks at %s", TrackingModes[shown].label);
        return;
    }
    if (code == TrackingModes[mode].rateCode && TrackingModes[mode].kind != TrackingKind::Custom)
        return;
    if (applyTrackingMode(mode, TrackRateN[AXIS_RA].value) == result::Ok)
        LOGF_INFO("Tracking at the chosen %s rate again after the link", TrackingModes[mode].label);
    else
        LOGF_WARN("The chosen %s rate was not restored: %s", TrackingModes[mode].label,
                  refusalOf(result::CommandFailed).c_str());
}

// The mount's own word on tracking, as the poll read it.
void TolvaneTelescope::readTracking(const host::MountSnapshot& mount) {
    const bool on = mount.tracking;
    // During a slew the mount reports no tracking: the switch waits for its end.
    if (TrackState == SCOPE_SLEWING || TrackState == SCOPE_PARKING || mount_->ledger().unpark)
        return;
    followMountsRate(on, mount.raRate);
    if (TrackState == SCOPE_IDLE || TrackState == SCOPE_TRACKING)
        TrackState = on ? SCOPE_TRACKING : SCOPE_IDLE;
    showTracking(on);
}

void TolvaneTelescope::showTracking(bool on) {
    const int shown = IUFindOnSwitchIndex(&TrackStateSP);
    const IPState state = on ? IPS_BUSY : IPS_IDLE;
    if (shown == (on ? TRACK_ON : TRACK_OFF) && TrackStateSP.s == state) return;
    IUResetSwitch(&TrackStateSP);
    TrackStateS[on ? TRACK_ON : TRACK_OFF].s = ISS_ON;
    TrackStateSP.s = state;
    IDSetSwitch(&TrackStateSP, nullptr);
}

// The mode shown is the mount's rate, tracking or not: the King rate the link
// selects shows as King, so choosing Sidereal reaches the mount.
void TolvaneTelescope::followMountsRate(bool on, double raRate) {
    // The plug-in's code: the status's, or the rate it selected since.
    int rateCode = -1;
    if (session_->mountStatus().reportTrackingRateCode(rateCode) != result::Ok) return;
    const int mode = trackingModeOfRateCode(rateCode);
    if (mode < 0) return;
    // A rate this driver did not set: the mount's own (its hand pad); a custom rate waits again.
    if (rateCode != shownRateCode_ && shownRateCode_ >= 0) customChosen_ = false;
    const bool rateChanged = rateCode != shownRateCode_ || on != shownTrackingOn_;
    shownRateCode_ = rateCode;
    shownTrackingOn_ = on;
    showMountsMode();
    // The plug-in reports the custom rate only while the mount tracks.
    if (!rateChanged || TrackingModes[mode].kind != TrackingKind::Custom || !on) return;
    TrackRateN[AXIS_RA].value = SiderealRate - raRate;
    TrackRateNP.s = IPS_OK;
    IDSetNumber(&TrackRateNP, nullptr);
}

}  // namespace tolvane::indi

namespace tolvane::indi {

// While the mount tracks, its rate; standing still, the mode chosen if any (TRACK_ON's).
void TolvaneTelescope::showMountsMode() {
    if (session_ == nullptr || (modeChosen_ && !shownTrackingOn_)) return;
    const int mode = trackingModeOfRateCode(shownRateCode_);
    if (mode < 0 || IUFindOnSwitchIndex(&TrackModeSP) == mode) return;
    IUResetSwitch(&TrackModeSP);
    TrackModeS[mode].s = ISS_ON;
    // An Alert stands: the mount took another rate than asked.
    if (TrackModeSP.s != IPS_ALERT) TrackModeSP.s = IPS_OK;
    IDSetSwitch(&TrackModeSP, nullptr);
}

}  // namespace tolvane::indi
