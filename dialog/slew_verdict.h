#pragma once
// The "Good to Slew" rule: the status panel's four checks, each in words.
#include <string>

#include "tolvane/x2/extension_capabilities.h"

namespace tolvane::dialog {

struct SlewVerdict {
    const char* text;
    const char* styleSheet;
};

inline constexpr SlewVerdict GoodToSlew = {"Good to Slew", "color:  #45629a;"};
inline constexpr SlewVerdict DoNotSlew = {"Do Not Slew", "color:  #ff0040;"};

// The first check's words, also a slew's refusal.
inline constexpr char SiteNotSet[] = "the mount's site is not set";

const SlewVerdict& slewVerdict(const SlewReadiness& readiness);

// The first check that fails, e.g. "the zero position is not confirmed since
// the link"; "" when all hold.
const char* unmetSlewCheck(const SlewReadiness& readiness);

// "Good to Slew", or "Do Not Slew: " and the first check that fails.
std::string slewVerdictWords(const SlewReadiness& readiness);

}  // namespace tolvane::dialog
