// TELESCOPE_PARK: the mount parks at the position stored in it.
#include "indi/switch_choice.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr int ParkElement = 0;  // PARK, then UNPARK

}  // namespace

bool TolvaneTelescope::handlePark(ISState* states, char* names[], int n) {
    const SwitchChoice choice = switchChoice(ParkSP, states, names, n);
    if (!choice.problem.empty()) return refuse(ParkSP, choice.problem);
    if (choice.on < 0) return refuse(ParkSP, "switch PARK or UNPARK on");
    if (!linkUsable("park or unpark")) return refuse(ParkSP, "no link to the mount");
    if (guideRunning_ || movingDirection_ >= 0)
        return refuse(ParkSP, "a guide pulse or manual move is running: wait for it or abort");
    const bool park = choice.on == ParkElement;
    const int outcome = park ? session_->park().beginPark() : session_->unpark().beginUnpark();
    if (outcome != result::Ok) return refuse(ParkSP, refusalOf(outcome));
    slewing_ = false;
    parking_ = park;
    unparking_ = !park;
    IUResetSwitch(&ParkSP);
    ParkS[choice.on].s = ISS_ON;
    ParkSP.s = IPS_BUSY;
    if (park) TrackState = SCOPE_PARKING;
    IDSetSwitch(&ParkSP, park ? "Parking" : "Unparking");
    return true;
}

void TolvaneTelescope::followPark() {
    bool complete = false;
    const int outcome = parking_ ? session_->park().queryParkDone(complete)
                                 : session_->unpark().queryUnparkDone(complete);
    if (outcome != result::Ok) {
        LOGF_WARN("The park state could not be read: %s", session_->lastRefusal().c_str());
        return;
    }
    if (!complete) return;
    if (parking_) session_->park().finishPark();
    else session_->unpark().finishUnpark();
    parked_ = parking_;
    parking_ = unparking_ = false;
    IUResetSwitch(&ParkSP);
    ParkS[parked_ ? 0 : 1].s = ISS_ON;
    ParkSP.s = IPS_OK;
    IDSetSwitch(&ParkSP, parked_ ? "Parked" : "Unparked");
}

}  // namespace tolvane::indi
