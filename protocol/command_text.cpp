/*
 * Builds command text with printf formatting and reports text that does not fit, so that a
 * shortened command is never handed back.
 */
#include "protocol/command_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tolvane {

bool formatCommand(CommandText& command, const char* format, ...) {
    std::memset(command.text, 0, sizeof command.text);
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(command.text, sizeof command.text, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the full text needs without its terminator, so in a 256-byte
    // buffer 255 fits and 256 does not.
    if (length < 0 || length >= static_cast<int>(sizeof command.text)) {
        std::memset(command.text, 0, sizeof command.text);
        return false;
    }
    return true;
}

}  // namespace tolvane
