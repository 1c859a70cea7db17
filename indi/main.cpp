// indi_tolvane_telescope: INDI's driver main runs the event loop and hands the
// client's requests to the one device.
#include <memory>

#include "indi/exit_stops.h"
#include "indi/tolvane_telescope.h"

static std::unique_ptr<tolvane::indi::TolvaneTelescope> telescope(
    new tolvane::indi::TolvaneTelescope());
static const bool stopsOnSignals = tolvane::indi::stopOnSignals(*telescope);
