#pragma once
// The driver's process stops the mount before it ends on a signal.

namespace tolvane::indi {

class TolvaneTelescope;

// SIGTERM, SIGINT, SIGHUP and SIGQUIT stop what telescope set moving, close the link
// and end the process; SIGPIPE is ignored (the end of the server's pipe stops it). False when the signal pipe cannot be made.
bool stopOnSignals(TolvaneTelescope& telescope);

}  // namespace tolvane::indi
