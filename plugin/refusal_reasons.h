#pragma once
// A failed step in words, for hosts that show people why a command failed.
#include <string>

#include "tolvane/x2/extension_capabilities.h"

namespace tolvane {

// What a command head does, e.g. "the site's longitude" for ":SLO"; "" for no
// head, "the command" for one the table does not know.
const char* stepName(const char* commandHead);

// One sentence without a final period; "" for no failure. whileParked tells a
// slew or tracking start refused at the park from one refused for its target.
std::string refusalReason(const FailedStep& step, bool whileParked);

}  // namespace tolvane
