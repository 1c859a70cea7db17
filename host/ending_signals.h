#pragma once
// The signals that end a host: a terminal closed (SIGHUP), Ctrl-C and Ctrl-\ (SIGINT,
// SIGQUIT), a service stopping it (SIGTERM), the reader of its output gone
// (SIGPIPE). Each first stops what the host started (MountHost::stopWhatIStarted).
#include <csignal>

namespace tolvane::host {

inline constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

}  // namespace tolvane::host
