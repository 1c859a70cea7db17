/*
 * Checks how an observing site is read from a settings store and written to it, using a fake
 * store. A table of stored texts drives readStoredSite through its three answers, Stored, Missing
 * and Invalid, with the problem text for each row. A second test sends a site through storeSite
 * and back and compares the numbers exactly.
 */
#include "host/observing_site.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/fake_settings_store.h"

namespace tolvane::host {
namespace {

TEST(ObservingSite, StoredSiteIsReadAsDecimalDegreesEastPositive) {
    struct Case {
        const char* latitude;
        const char* longitude;
        StoredSite expected;
        double latitudeDegrees;
        double eastLongitude;
        const char* problem;
    };
    // The limits count as inside, as +90 and +180 show; nan gets the range message, not the one
    // for texts that are no number.
    const Case cases[] = {
        {"59.3293", "18.0686", StoredSite::Stored, 59.3293, 18.0686, ""},
        {"-33.86", "-70.65", StoredSite::Stored, -33.86, -70.65, ""},
        {"+90", "+180", StoredSite::Stored, 90, 180, ""},
        {"", "", StoredSite::Missing, 0, 0, ""},
        {"95", "10", StoredSite::Invalid, 0, 0, "latitude 95 is outside −90…+90"},
        {"10", "-180.5", StoredSite::Invalid, 0, 0, "longitude -180.5 is outside −180…+180"},
        {"north", "10", StoredSite::Invalid, 0, 0,
         "the stored latitude \"north\" is not a number of degrees"},
        {"10", "", StoredSite::Invalid, 0, 0,
         "the stored longitude \"\" is not a number of degrees"},
        {"10,5", "10", StoredSite::Invalid, 0, 0,
         "the stored latitude \"10,5\" is not a number of degrees"},
        {"nan", "10", StoredSite::Invalid, 0, 0, "latitude nan is outside −90…+90"},
    };
    for (const auto& c : cases) {
        tolvane::testing::FakeSettingsStore settings;
        // An empty text in the table means the key is not stored. With both keys absent the site
        // is Missing; with latitude 10 and no longitude it is Invalid.
        if (*c.latitude != '\0') settings.texts[{"Site", "Latitude"}] = c.latitude;
        if (*c.longitude != '\0') settings.texts[{"Site", "Longitude"}] = c.longitude;
        // These start values show what the call changes: the problem text must be replaced even on
        // success, the latitude only when the answer is Stored.
        ObservingSite site{1.0, 2.0};
        std::string problem = "stale";
        EXPECT_EQ(c.expected, readStoredSite(settings, site, problem))
            << c.latitude << " " << c.longitude;
        EXPECT_EQ(c.problem, problem);
        if (c.expected == StoredSite::Stored) {
            EXPECT_DOUBLE_EQ(c.latitudeDegrees, site.latitude);
            EXPECT_DOUBLE_EQ(c.eastLongitude, site.eastLongitude);
        } else {
            EXPECT_EQ(1.0, site.latitude) << "left alone unless stored";
        }
    }
}

TEST(ObservingSite, StoredSiteReadsBackExactly) {
    tolvane::testing::FakeSettingsStore settings;
    const ObservingSite site{-33.868820000000003, 151.20929};
    ASSERT_EQ(0, storeSite(settings, site));
    ObservingSite back;
    std::string problem;
    ASSERT_EQ(StoredSite::Stored, readStoredSite(settings, back, problem)) << problem;
    // EXPECT_EQ allows no rounding, so the stored text has to carry enough digits to give back the
    // same double.
    EXPECT_EQ(site.latitude, back.latitude);
    EXPECT_EQ(site.eastLongitude, back.eastLongitude);
}

}  // namespace
}  // namespace tolvane::host
