#pragma once
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE outside a motion end the program as before,
// but first give the terminals it opened as ports their modes back. A motion's
// InterruptWatch takes them over while it runs.
namespace tolvane::cli {

void restoreTerminalsBeforeEnding();

}  // namespace tolvane::cli
