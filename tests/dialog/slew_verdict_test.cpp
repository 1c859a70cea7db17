// The "Good to Slew" rule: all four checks, and the first one unmet named.
#include <gtest/gtest.h>

#include "dialog/slew_verdict.h"

namespace tolvane::dialog {
namespace {

// Starts from a readiness in which all four checks hold, clears one at a time through a pointer to
// member, and expects the long wording to name that check while the short text stays plain "Do Not
// Slew".
TEST(SlewVerdict, NamesTheFirstCheckThatFails) {
    const SlewReadiness allHold{true, true, true, true};
    EXPECT_EQ(slewVerdictWords(allHold), "Good to Slew");
    EXPECT_STREQ(slewVerdict(allHold).text, GoodToSlew.text);
    const struct {
        bool SlewReadiness::*unmet;
        const char* words;
    } cases[] = {
        {&SlewReadiness::siteValid, "Do Not Slew: the mount's site is not set"},
        {&SlewReadiness::utcOffsetRead, "Do Not Slew: the mount's UTC offset could not be read"},
        {&SlewReadiness::daylightSavingRead,
         "Do Not Slew: the mount's daylight-saving flag could not be read"},
        {&SlewReadiness::zeroPositionConfirmed,
         "Do Not Slew: the zero position is not confirmed since the link"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps exactly one check unmet.
        SlewReadiness readiness = allHold;
        readiness.*c.unmet = false;
        EXPECT_EQ(slewVerdictWords(readiness), c.words);
        EXPECT_STREQ(slewVerdict(readiness).text, DoNotSlew.text);
    }
    // Nothing is set here, yet only the site is named, because it comes first in the order.
    EXPECT_EQ(slewVerdictWords(SlewReadiness{}), "Do Not Slew: the mount's site is not set");
}

}  // namespace
}  // namespace tolvane::dialog
