#pragma once
// What in a settings file that loaded is still not read as meant: a site that is
// no number or out of range, a section named in the wrong case, a key outside any
// section, a push switch that is no number. Each is one sentence naming the file
// and the line; the rest of the file is read as usual.
#include <string>
#include <vector>

#include "host/settings_file.h"
#include "host/shown_text.h"

namespace tolvane::host {

// "settings.ini line 4: Latitude \"45,5\" is not a number of degrees; the site is
// not set", in the order of the file; none when all reads as meant.
std::vector<std::string> settingsWarnings(const SettingsFile& file, ShownText shown = plainText);

}  // namespace tolvane::host
