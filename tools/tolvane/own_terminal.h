#pragma once
// The terminal this program runs on is never a mount's line: bytes sent there
// reach the person's screen, and raw mode would be left on their keyboard.
#include <sys/stat.h>

namespace tolvane::cli {

// True when device (as stat gave it) is /dev/tty, the controlling terminal, or the
// terminal of standard input, output or error.
bool isOwnTerminal(const struct stat& device);

}  // namespace tolvane::cli
