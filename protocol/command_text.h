#pragma once
// Commands are printf-style formats built into a zero-filled 256-byte buffer.
#include "protocol/mount_controller.h"

namespace tolvane {

struct CommandText {
    char text[CommandBufferSize];
};

// Formats into command; false (command empty) when the text would not fit.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
bool formatCommand(CommandText& command, const char* format, ...);

}  // namespace tolvane
