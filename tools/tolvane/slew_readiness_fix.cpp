/*
 * Turns the first slew check that does not hold into advice: a table pairs pointers to
 * SlewReadiness members with their texts, and the lookup walks it from the top.
 */
#include "tools/tolvane/slew_readiness_fix.h"

namespace tolvane::cli {
namespace {

struct CheckFix {
    bool SlewReadiness::*holds;
    const char* fix;
};

// Row order decides which advice wins: with utcOffsetRead and zeroPositionConfirmed both false,
// the time advice is returned.
constexpr CheckFix CheckFixes[] = {
    {&SlewReadiness::siteValid,
     "give --site LAT LON with --push-time-site, or set the site on the hand controller"},
    {&SlewReadiness::utcOffsetRead, "send the time: tolvane push time"},
    {&SlewReadiness::daylightSavingRead, "send the time: tolvane push time"},
    {&SlewReadiness::zeroPositionConfirmed,
     "the confirmation lasts one link: in tolvane shell, zero search (or zero confirm when "
     "the mount stands at its zero position), then readiness"},
};

}  // namespace

std::string slewReadinessFix(const SlewReadiness& readiness) {
    for (const CheckFix& check : CheckFixes)
        if (!(readiness.*check.holds)) return check.fix;
    return "";
}

}  // namespace tolvane::cli
