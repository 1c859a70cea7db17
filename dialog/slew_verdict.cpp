/*
 * Walks a table of readiness flags in a fixed order and derives both the verdict and its wording
 * from the first flag that is false, so the two cannot disagree.
 */
#include "dialog/slew_verdict.h"

namespace tolvane::dialog {
namespace {

struct SlewCheck {
    // A pointer to member, so a table row can name the flag it tests.
    bool SlewReadiness::*holds;
    const char* unmet;
};

// The order decides which reason is told: with both the site and the zero position missing, only
// the site is named.
constexpr SlewCheck SlewChecks[] = {
    {&SlewReadiness::siteValid, SiteNotSet},
    {&SlewReadiness::utcOffsetRead, "the mount's UTC offset could not be read"},
    {&SlewReadiness::daylightSavingRead, "the mount's daylight-saving flag could not be read"},
    {&SlewReadiness::zeroPositionConfirmed, "the zero position is not confirmed since the link"},
};

}  // namespace

const char* unmetSlewCheck(const SlewReadiness& readiness) {
    for (const SlewCheck& check : SlewChecks)
        if (!(readiness.*check.holds)) return check.unmet;
    return "";
}

const SlewVerdict& slewVerdict(const SlewReadiness& readiness) {
    // An empty text stands for "all hold", so no row of the table may have an empty unmet text.
    return unmetSlewCheck(readiness)[0] == '\0' ? GoodToSlew : DoNotSlew;
}

std::string slewVerdictWords(const SlewReadiness& readiness) {
    const char* unmet = unmetSlewCheck(readiness);
    if (unmet[0] == '\0') return GoodToSlew.text;
    return std::string(DoNotSlew.text) + ": " + unmet;
}

}  // namespace tolvane::dialog
