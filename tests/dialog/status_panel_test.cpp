// The status panel: texts of the mount's state codes, the site box, the verdict.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tolvane/x2/result_codes.h"
#include "tests/dialog/dialog_rig.h"

namespace tolvane {
namespace {

using testing::DialogRig;
using testing::HeadlessExchange;

// A ":GLS#" reply: longitude and latitude fields as the mount sends them, then the digits.
std::string statusReply(const char* longitude, const char* latitudePlus90, int gps, int system,
                        int rate, int timeSource) {
    // With one-digit codes the text takes 25 bytes: 9 for the longitude, 8 for the latitude, 6
    // digits, '#' and the final zero. Codes 1, 6, 3, 2 at Lon20 and LatMinus54 give
    // "+0720000012960000163521#"; the 5 and the last 1 are fixed.
    char reply[32];
    std::snprintf(reply, sizeof reply, "%s%s%d%d%d5%d1#", longitude, latitudePlus90, gps, system,
                  rate, timeSource);
    return reply;
}

// Both fields count 360000 to the degree: 7200000 / 360000 = 20.
constexpr char Lon20[] = "+07200000";
// 12960000 / 360000 = 36, less the 90 added on the wire: -54.
constexpr char LatMinus54[] = "12960000";

struct PanelRig {
    PanelRig() { r.link(); }
    void mountReports(const std::string& reply) { r.serial().answer(":GLS#", reply); }
    int refresh() { return r.refreshStatusPanel(&panel); }
    std::string text(const char* widget) const { return panel.find(widget)->text; }
    int checked(const char* widget) const {
        const auto* state = panel.find(widget);
        return state != nullptr ? state->checked : 0;
    }

    DialogRig r;
    HeadlessExchange panel;
};

// Each row puts one code into all four digits, so a single refresh looks it up in four lists of
// different length. Past the end of a list the text is empty, as for rate code 5 or system code 8.
TEST(StatusPanel, ShowsTheTextOfEachStateCode) {
    const struct {
        int code;
        const char* gps;
        const char* timeSource;
        const char* system;
        const char* rate;
    } rows[] = {
        {0, "Broke or Missing", "Uknown or Missing", "stopped at non-zero position",
         "sidereal rate"},
        {1, "Working not Received Data", "RS232 or Ethernet", "tracking with PEC disabled",
         "lunar rate"},
        {2, "Working Data Valid", "Hand Controller", "mount slewing", "solar rate"},
        {3, "", "GPS Controller", "mount auto-guiding", "King rate"},
        {4, "", "", "mount meridian flipping", "custom rate"},
        {5, "", "", "tracking with PEC enabled", ""},
        {6, "", "", "mount parked", ""},
        {7, "", "", "mount stopped at zero position", ""},
        {8, "", "", "", ""},
        {9, "", "", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // A new rig per row, so that no text of the row before can satisfy this one.
        PanelRig p;
        p.mountReports(statusReply(Lon20, LatMinus54, row.code, row.code, row.code, row.code));
        EXPECT_EQ(p.refresh(), result::Ok);
        EXPECT_EQ(p.text("label_kv_1"), row.gps);
        EXPECT_EQ(p.text("label_kv_3"), row.timeSource);
        EXPECT_EQ(p.text("label_actual_sys_stat"), row.system);
        EXPECT_EQ(p.text("label_actual_track_rate"), row.rate);
        EXPECT_EQ(p.checked("checkBox_z"), row.code == 7 ? 1 : 0);
        EXPECT_EQ(p.checked("checkBox_p"), row.code == 6 ? 1 : 0);
    }
}

// For a status in range, the box is checked when the GPS digit is 2 or the site is not exactly
// 0/0. A latitude field of 32400000 is 90 degrees on the wire, so latitude 0; the equator row
// still counts as a site because its longitude is 20.
TEST(StatusPanel, SiteBoxFollowsTheSlewSiteRuleAndIsNeverUnchecked) {
    const struct {
        const char* name;
        const char* longitude;
        const char* latitudePlus90;
        int gps;
        bool checked;
    } cases[] = {
        {"site set, GPS broke", Lon20, LatMinus54, 0, true},
        {"site never set, GPS not received", "+00000000", "32400000", 1, false},
        {"site never set, GPS valid", "+00000000", "32400000", 2, true},
        {"on the equator", Lon20, "32400000", 1, true},
        {"on the prime meridian", "+00000000", LatMinus54, 1, true},
        {"latitude 90", Lon20, "64800000", 0, true},
        // Out of range is no status at all: the one read at link stands.
        {"latitude 91", Lon20, "65160000", 0, true},
        {"longitude -180", "-64800000", LatMinus54, 0, true},
        {"longitude 181", "+65160000", LatMinus54, 0, true},
    };
    for (const auto& siteCase : cases) {
        SCOPED_TRACE(siteCase.name);
        PanelRig p;
        p.mountReports(
            statusReply(siteCase.longitude, siteCase.latitudePlus90, siteCase.gps, 1, 0, 1));
        p.refresh();
        EXPECT_EQ(p.checked("checkBox_gps_good"), siteCase.checked ? 1 : 0);

        // A later refresh of a mount without a site leaves the box as it was.
        p.mountReports(statusReply("+00000000", "32400000", 1, 1, 0, 1));
        // This status would not earn a check by itself: site 0/0, GPS 1. A box checked by the
        // first refresh must survive it, and an unchecked one must not gain a check.
        p.refresh();
        EXPECT_EQ(p.checked("checkBox_gps_good"), siteCase.checked ? 1 : 0);
    }
}

TEST(StatusPanel, VerdictNeedsAllFourBoxes) {
    const char* const boxes[] = {"checkBox_gps_good", "checkBox_utc_good", "checkBox_dst_good",
                                 "checkBox_zero_good"};
    // -1 is the run with all four boxes checked; 0 to 3 leave out the box at that index.
    for (int missing = -1; missing < 4; ++missing) {
        SCOPED_TRACE(missing < 0 ? "none missing" : boxes[missing]);
        PanelRig p;
        // Healthy mount: site valid, GPS valid.
        p.r.mount().zeroPositionDone = missing != 3;
        // The refresh reads this box and the next for its verdict but does not write them, so they
        // must be set beforehand.
        p.panel.widget("checkBox_utc_good").checked = missing != 1;
        p.panel.widget("checkBox_dst_good").checked = missing != 2;
        // The refresh checks the site box itself, so the way to keep it empty is the mount's
        // answer.
        if (missing == 0) p.mountReports(statusReply("+00000000", "32400000", 1, 1, 0, 1));
        p.refresh();
        const bool good = missing < 0;
        EXPECT_EQ(p.text("calculator_concl"), good ? "Good to Slew" : "Do Not Slew");
        EXPECT_EQ(p.panel.find("calculator_concl")->textProperties.at("styleSheet"),
                  good ? "color:  #45629a;" : "color:  #ff0040;");
    }
}

TEST(StatusPanel, ZeroBoxFollowsTheConfirmationAtEveryRefresh) {
    PanelRig p;
    p.r.mount().zeroPositionDone = true;
    p.refresh();
    EXPECT_EQ(p.checked("checkBox_zero_good"), 1);
    EXPECT_FALSE(p.panel.find("label_promise_zero")->enabled);
    EXPECT_FALSE(p.panel.find("checkBox_zero_done")->enabled);

    p.r.mount().zeroPositionDone = false;
    p.refresh();
    // Unlike the site box, this one is cleared again once the confirmation is gone.
    EXPECT_EQ(p.checked("checkBox_zero_good"), 0);
}

TEST(StatusPanel, SiteTextHasSixDecimals) {
    PanelRig p;
    // Latitude 45.5 (+90 on the wire), longitude -71.25 as the mount counts it.
    p.mountReports(statusReply("-25650000", "48780000", 2, 1, 0, 1));
    p.refresh();
    EXPECT_EQ(p.text("label_lat_long_4"), "45.500000/-71.250000");
}

TEST(StatusPanel, FailedStatusQueryShowsTheLastCachedState) {
    PanelRig p;
    p.mountReports(statusReply("-25650000", "48780000", 1, 6, 3, 2));
    p.refresh();
    p.r.serial().silence(":GLS#");
    HeadlessExchange fresh;
    EXPECT_EQ(p.r.refreshStatusPanel(&fresh), result::Ok);
    EXPECT_EQ(fresh.find("label_kv_1")->text, "Working not Received Data");
    EXPECT_EQ(fresh.find("label_actual_sys_stat")->text, "mount parked");
    EXPECT_EQ(fresh.find("label_actual_track_rate")->text, "King rate");
    EXPECT_EQ(fresh.find("label_kv_3")->text, "Hand Controller");
    EXPECT_EQ(fresh.find("label_lat_long_4")->text, "45.500000/-71.250000");
    EXPECT_EQ(fresh.find("checkBox_p")->checked, 1);
}

TEST(StatusPanel, RefreshesInTheOrderTheDialogShowsThem) {
    PanelRig p;
    p.refresh();
    std::vector<std::string> widgets;
    for (const auto& call : p.panel.calls())
        if (call.operation != testing::ExchangeCall::Operation::IsChecked)
            widgets.push_back(call.widget);
    // calculator_concl comes twice, once for its text and once for its colour. The leading :: is
    // needed because plain testing means tolvane::testing here.
    EXPECT_THAT(widgets,
                ::testing::ElementsAre("label_kv_1", "checkBox_gps_good", "label_kv_3",
                                       "checkBox_z", "checkBox_p", "label_actual_sys_stat",
                                       "label_actual_track_rate", "checkBox_zero_good",
                                       "calculator_concl", "calculator_concl", "label_lat_long_4"));
    // One query feeds the whole panel.
    EXPECT_THAT(p.r.serial().writes(), ::testing::ElementsAre(":GLS#"));
}

}  // namespace
}  // namespace tolvane
