#pragma once
// What the status panel shows for each state code of the mount.
#include <iterator>

namespace tolvane::dialog {

struct StatusPanelRow {
    const char* gpsState;
    const char* timeSource;
    const char* systemState;
    const char* trackingRate;
};

// Indexed by the code; a code past the end shows an empty text.
inline constexpr StatusPanelRow StatusPanelTexts[] = {
    {"Broke or Missing", "Uknown or Missing", "stopped at non-zero position", "sidereal rate"},
    {"Working not Received Data", "RS232 or Ethernet", "tracking with PEC disabled", "lunar rate"},
    {"Working Data Valid", "Hand Controller", "mount slewing", "solar rate"},
    {"", "GPS Controller", "mount auto-guiding", "King rate"},
    {"", "", "mount meridian flipping", "custom rate"},
    {"", "", "tracking with PEC enabled", ""},
    {"", "", "mount parked", ""},
    {"", "", "mount stopped at zero position", ""},
};

inline const char* statusPanelText(const char* StatusPanelRow::*column, int code) {
    if (code < 0 || code >= static_cast<int>(std::size(StatusPanelTexts))) return "";
    return StatusPanelTexts[code].*column;
}


}  // namespace tolvane::dialog
