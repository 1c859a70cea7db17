#include "plugin/link_choices_capability.h"

namespace tolvane {

LinkChoicesCapability::LinkChoicesCapability(Guard& guard, MountController& controller)
    : guard_(guard), controller_(controller) {}

int LinkChoicesCapability::keepTrackingRateAtLink(bool keep) {
    // In turn: a link being made reads the choice.
    return guard_.run(guard::InTurn, [&] {
        controller_.keepTrackingRateAtLink(keep);
        return result::Ok;
    });
}

}  // namespace tolvane
