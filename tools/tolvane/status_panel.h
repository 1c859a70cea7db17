#pragma once
// The texts of the driver's status panel, read the way a host sees them: the
// driver's settings dialog is run on in-memory widgets and closed with Cancel, so
// nothing is changed or saved.
#include <string>
#include <vector>

#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

struct PanelText {
    std::string name;  // what the panel shows, e.g. "system state"
    std::string text;
};

// Empty when the dialog could not be run; problem then says why.
std::vector<PanelText> readStatusPanel(MountSession& session, std::string& problem);

}  // namespace tolvane::cli
