#pragma once
// Error codes of the settings file, apart from the driver's own codes and the
// serial port's (10001…).

namespace tolvane::host::settings_error {

// A section or key that is empty, longer than 49 bytes, or holds a character the
// file cannot keep: a control character, [ ] = : ; # or a space at either end.
inline constexpr int RefusedName = 10101;
// A text with a control character (a line break among them), a space at either end,
// a ';' after a space (the file would read it as a comment), or too long for one line.
inline constexpr int RefusedValue = 10102;
// The new file could not be written, flushed or put in place; the old one is intact.
inline constexpr int WriteFailed = 10103;
// A null section, key or buffer, or a buffer size below 1.
inline constexpr int BadArgument = 10104;
// The stored text was cut to fit the caller's buffer.
inline constexpr int Truncated = 10105;

}  // namespace tolvane::host::settings_error

namespace tolvane::host {

// One sentence for a code above; "unknown settings error" for any other.
const char* settingsErrorText(int code);

}  // namespace tolvane::host
