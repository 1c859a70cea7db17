#pragma once
// How tolvane, tolvane-sim and tolvane-alpaca end, one table for all.

namespace tolvane::exit_code {

inline constexpr int Done = 0;
inline constexpr int Failed = 1;    // the mount or the line failed
inline constexpr int BadUsage = 2;  // an argument was refused; nothing reached the mount
// Ended by a signal, after the mount was stopped: the shell's convention (130 for Ctrl-C).
inline constexpr int signalled(int signalNumber) { return 128 + signalNumber; }

}  // namespace tolvane::exit_code
