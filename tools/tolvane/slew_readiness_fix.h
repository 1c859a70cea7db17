#pragma once
// How a person makes each of the plug-in's four slew checks hold with tolvane.
#include <string>

#include "tolvane/x2/extension_capabilities.h"

namespace tolvane::cli {

// For the first check that fails, in the plug-in's order; "" when all hold.
std::string slewReadinessFix(const SlewReadiness& readiness);

}  // namespace tolvane::cli
