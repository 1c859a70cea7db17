/*
 * Maps a settings error code to a fixed sentence by searching one constant table, so a new code
 * needs a row here or it gets the fallback text.
 */
#include "host/settings_errors.h"

namespace tolvane::host {
namespace {

struct SettingsErrorText {
    int code;
    const char* text;
};

constexpr SettingsErrorText settingsErrorTexts[] = {
    {settings_error::RefusedName, "the setting's section or key name cannot be stored"},
    {settings_error::RefusedValue, "the setting's text cannot be stored exactly"},
    {settings_error::WriteFailed,
     "the settings file could not be saved; the previous file is kept"},
    {settings_error::BadArgument, "a settings call was given a null name or buffer"},
    {settings_error::Truncated, "the stored text was too long for the buffer and was cut"},
};

}  // namespace

// The sentences are string literals, so a caller may keep the pointer and must not free it. 0, the
// success code, has no row and gets the fallback.
const char* settingsErrorText(int code) {
    for (const auto& entry : settingsErrorTexts) {
        if (entry.code == code) return entry.text;
    }
    return "unknown settings error";
}

}  // namespace tolvane::host
