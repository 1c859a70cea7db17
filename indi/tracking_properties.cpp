// TELESCOPE_TRACK_STATE, TELESCOPE_TRACK_MODE and TELESCOPE_TRACK_RATE.
#include <cstring>

#include "indi/property_checks.h"
#include "indi/switch_choice.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr int TrackOn = 0;  // TRACK_ON, then TRACK_OFF

}  // namespace

int TolvaneTelescope::applyTrackingMode(int mode) {
    TrackingRatesInterface& rates = session_->tracking();
    const TrackingModeEntry& entry = TrackingModes[mode];
    if (entry.kind == TrackingKind::Sidereal) return rates.resumeSiderealTracking();
    bool on = true;
    bool ignoreRates = false;
    double raRate =
        entry.kind == TrackingKind::Custom ? SiderealRate - customRaRate_ : entry.raShortfall;
    double decRate = 0.0;
    return rates.applyTrackingRates(on, ignoreRates, raRate, decRate);
}

bool TolvaneTelescope::handleTrackState(ISState* states, char* names[], int n) {
    const SwitchChoice choice = switchChoice(TrackStateSP, states, names, n);
    if (!choice.problem.empty()) return refuse(TrackStateSP, choice.problem);
    if (choice.on < 0) return refuse(TrackStateSP, "switch TRACK_ON or TRACK_OFF on");
    if (!linkUsable("change tracking")) return refuse(TrackStateSP, "no link to the mount");
    const bool enable = choice.on == TrackOn;
    if (enable && (parked_ || parking_))
        return refuse(TrackStateSP, "the mount is parked: unpark first");
    const int mode = IUFindOnSwitchIndex(&TrackModeSP);
    const int outcome =
        enable ? applyTrackingMode(mode < 0 ? 0 : mode) : session_->tracking().haltTracking();
    if (outcome != result::Ok) return refuse(TrackStateSP, refusalOf(outcome));
    tracking_ = enable;
    IUResetSwitch(&TrackStateSP);
    TrackStateS[choice.on].s = ISS_ON;
    TrackStateSP.s = enable ? IPS_BUSY : IPS_IDLE;
    IDSetSwitch(&TrackStateSP, nullptr);
    return true;
}

bool TolvaneTelescope::handleTrackMode(ISState* states, char* names[], int n) {
    const SwitchChoice choice = switchChoice(TrackModeSP, states, names, n);
    if (!choice.problem.empty()) return refuse(TrackModeSP, choice.problem);
    if (choice.on < 0 || choice.on >= TrackingModeCount)
        return refuse(TrackModeSP, "choose one mode");
    // Not tracking: the mode waits for TRACK_ON.
    if (tracking_) {
        if (!linkUsable("change the tracking rate"))
            return refuse(TrackModeSP, "no link to the mount");
        const int outcome = applyTrackingMode(choice.on);
        if (outcome != result::Ok) return refuse(TrackModeSP, refusalOf(outcome));
    }
    IUResetSwitch(&TrackModeSP);
    TrackModeS[choice.on].s = ISS_ON;
    TrackModeSP.s = IPS_OK;
    IDSetSwitch(&TrackModeSP, nullptr);
    return true;
}

bool TolvaneTelescope::handleTrackRate(double values[], char* names[], int n) {
    double raRate = TrackRateN[AXIS_RA].value;
    double decRate = TrackRateN[AXIS_DE].value;
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(names[i], TrackRateN[AXIS_RA].name) == 0) raRate = values[i];
        else if (std::strcmp(names[i], TrackRateN[AXIS_DE].name) == 0) decRate = values[i];
        else return refuse(TrackRateNP, std::string("unknown element ") + names[i]);
    }
    const std::string problem = customRateProblem(raRate, decRate);
    if (!problem.empty()) return refuse(TrackRateNP, problem);
    const int mode = IUFindOnSwitchIndex(&TrackModeSP);
    const bool custom = mode >= 0 && TrackingModes[mode].kind == TrackingKind::Custom;
    const double previous = customRaRate_;
    customRaRate_ = raRate;
    if (tracking_ && custom) {
        if (!linkUsable("change the tracking rate")) {
            customRaRate_ = previous;
            return refuse(TrackRateNP, "no link to the mount");
        }
        const int outcome = applyTrackingMode(mode);
        if (outcome != result::Ok) {
            customRaRate_ = previous;
            return refuse(TrackRateNP, refusalOf(outcome));
        }
    }
    TrackRateN[AXIS_RA].value = raRate;
    TrackRateN[AXIS_DE].value = decRate;
    TrackRateNP.s = IPS_OK;
    IDSetNumber(&TrackRateNP, nullptr);
    return true;
}

// The mount's own word on tracking, at most once a second through the plug-in's cache.
void TolvaneTelescope::readTracking() {
    bool on = false;
    double raRate = 0.0;
    double decRate = 0.0;
    if (session_->tracking().reportTrackingRates(on, raRate, decRate) != result::Ok) return;
    followMountsRate(on, raRate);
    if (on == tracking_) return;
    tracking_ = on;
    IUResetSwitch(&TrackStateSP);
    TrackStateS[on ? 0 : 1].s = ISS_ON;
    TrackStateSP.s = on ? IPS_BUSY : IPS_IDLE;
    IDSetSwitch(&TrackStateSP, nullptr);
}

// The mode follows the mount's rate when that changes, so a mode chosen while
// the mount stands still waits for TRACK_ON.
void TolvaneTelescope::followMountsRate(bool on, double raRate) {
    int code = -1;
    if (session_->mountStatus().reportTrackingRateCode(code) != result::Ok) return;
    const int mode = trackingModeOfRateCode(code);
    if (mode < 0 || (code == shownRateCode_ && on == shownTrackingOn_)) return;
    shownRateCode_ = code;
    shownTrackingOn_ = on;
    IUResetSwitch(&TrackModeSP);
    TrackModeS[mode].s = ISS_ON;
    TrackModeSP.s = IPS_OK;
    IDSetSwitch(&TrackModeSP, nullptr);
    // The plug-in reports the custom rate only while the mount tracks.
    if (TrackingModes[mode].kind != TrackingKind::Custom || !on) return;
    customRaRate_ = SiderealRate - raRate;
    TrackRateN[AXIS_RA].value = customRaRate_;
    TrackRateNP.s = IPS_OK;
    IDSetNumber(&TrackRateNP, nullptr);
}

}  // namespace tolvane::indi
