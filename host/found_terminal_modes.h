#pragma once
// The modes of terminals this process changed, kept where a signal handler can
// give them back: a program ended by a signal leaves no terminal raw.
#include <termios.h>

namespace tolvane::host {

// Keeps fd's modes as they were found; false when every place is taken.
bool rememberFoundModes(int fd, const termios& found) noexcept;
// Forgets fd, before its owner gives its modes back.
void forgetFoundModes(int fd) noexcept;
// Gives every terminal still remembered its found modes. Async-signal-safe.
void restoreFoundModes() noexcept;

}  // namespace tolvane::host
