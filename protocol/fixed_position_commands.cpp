// The mount's fixed positions: its zero position, found or gone to, and the flats
// position straight up.
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/status_codes.h"
#include "protocol/zero_search_stage.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

// Straight up: altitude +90 degrees, azimuth 0, slew there; tracking stops after.
constexpr const char* FlatsSlew[] = {":Sa+32400000#", ":Sz000000000#", ":MSS#"};

}  // namespace

int MountController::gotoZeroPosition() { return sendForOneCharacter(*this, ":MH#"); }

int MountController::searchMechanicalZero() {
    const int sent = sendForOneCharacter(*this, ":MSH#");
    if (sent == result::Ok) zeroSearchStage = zero_search::Asked;
    return sent;
}

void MountController::followZeroSearch() {
    if (system_state::isSlewing(systemState)) {
        if (zeroSearchStage == zero_search::Asked) zeroSearchStage = zero_search::UnderWay;
        return;
    }
    if (zeroSearchStage != zero_search::UnderWay) return;
    zeroSearchStage = zero_search::None;
    if (systemState == system_state::StoppedAtZero) zeroSearchFoundZero = true;
}

int MountController::gotoFlatsPosition() {
    for (const char* command : FlatsSlew) {
        const int exchange = sendForOneCharacter(*this, command);
        if (exchange != result::Ok) return exchange;
    }
    return stopTracking();
}

}  // namespace tolvane
