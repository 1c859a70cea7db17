// A change the mount acknowledged is read back, over the real plug-in and a
// simulated mount in the same process: what the mount reports, or a failed read,
// is the answer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/change_readback.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/fake_settings_store.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;
namespace cp = change_problem;

// Links a MountHost to a simulated mount whose manual clock stands still unless a test advances
// it. The host is built on the plug-in and is declared after it, so it is destroyed first.
class ChangeReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimOptions options;
        options.mount.latitudeDegrees = 45.5;
        options.mount.longitudeDegrees = 7.25;
        clock = std::make_shared<sim::ManualSimClock>(std::chrono::hours(1));
        // The serial port gets this same mount, which lets a test add faults after the link is up.
        mount = std::make_shared<sim::MountSimulator>(options, clock);
        HostServices services;
        services.serial = std::make_unique<sim::InProcessSerial>(mount);
        services.settings = std::make_unique<testing::FakeSettingsStore>();
        std::string problem;
        plugin = PluginMount::create(std::move(services), problem);
        ASSERT_NE(plugin, nullptr) << problem;
        host = std::make_unique<MountHost>(*plugin);
        ASSERT_EQ(host->openLink(), result::Ok);
    }

    // An ignored command is still acknowledged, so the setter returns Ok and the read-back alone
    // shows that nothing changed.
    void ignore(const char* command) {
        sim::FaultRule rule;
        rule.kind = sim::FaultKind::Ignored;
        rule.command = command;
        mount->addFault(rule);
    }

    std::shared_ptr<sim::ManualSimClock> clock;
    std::shared_ptr<sim::MountSimulator> mount;
    std::unique_ptr<PluginMount> plugin;
    std::unique_ptr<MountHost> host;
    MountSnapshot read;
};

// Leaves on at its default, which asks for tracking. Setter and read-back are given the same
// request.
TrackingRequest lunar() {
    TrackingRequest asked;
    asked.rate = TrackingRequest::Rate::Shortfall;
    asked.value = LunarShortfall;
    return asked;
}

TEST_F(ChangeReadBack, WhatTheMountTookReadsBackAsDone) {
    ASSERT_EQ(host->setTracking(lunar()), result::Ok);
    EXPECT_EQ(readBackTracking(*host, lunar(), read), result::Ok);
    EXPECT_TRUE(read.tracking);
    EXPECT_EQ(read.rateCode, tracking_rate_code::Lunar);

    TrackingRequest off;
    off.on = false;
    ASSERT_EQ(host->setTracking(off), result::Ok);
    EXPECT_EQ(readBackTracking(*host, off, read), result::Ok);
    EXPECT_FALSE(read.tracking);

    ASSERT_EQ(host->sync(5.5, 20.0), result::Ok);
    EXPECT_EQ(readBackSync(*host, 5.5, 20.0, read), result::Ok);
    // The last second of the day and the first are the same place.
    ASSERT_EQ(host->sync(23.9999999, 10.0), result::Ok);
    // 23.9999999 h is 0.00036 s short of midnight. A mount that rounds it to 0 h would differ by
    // almost 24 h in a plain subtraction, so the comparison has to go round the circle.
    EXPECT_EQ(readBackSync(*host, 23.9999999, 10.0, read), result::Ok);

    const ObservingSite site{48.1, -2.5};
    plugin->facade().setSite(site);
    ASSERT_EQ(plugin->push().pushSiteNow(), result::Ok);
    EXPECT_EQ(readBackSite(*host, site, read), result::Ok);
    EXPECT_NEAR(read.eastLongitude, -2.5, SiteReadBackToleranceDegrees);
}

// Acknowledged ("1"), not carried out: the read-back says which change did not take.
TEST_F(ChangeReadBack, AnAcknowledgedChangeTheMountDidNotMakeIsSaid) {
    // A default request asks for sidereal tracking. Reading it back first gives the later check a
    // known rate to find unchanged.
    TrackingRequest sidereal;
    ASSERT_EQ(host->setTracking(sidereal), result::Ok);
    ASSERT_EQ(readBackTracking(*host, sidereal, read), result::Ok);

    ignore(":RT1#");
    ASSERT_EQ(host->setTracking(lunar()), result::Ok);
    EXPECT_EQ(readBackTracking(*host, lunar(), read), cp::RateNotTaken);
    EXPECT_EQ(read.rateCode, tracking_rate_code::Sidereal);
    EXPECT_EQ(host->describe(cp::RateNotTaken),
              "the mount acknowledged the tracking rate but reports another");

    // From here the mount acknowledges the command for tracking off and goes on tracking.
    ignore(":ST0#");
    TrackingRequest off;
    off.on = false;
    ASSERT_EQ(host->setTracking(off), result::Ok);
    EXPECT_EQ(readBackTracking(*host, off, read), cp::TrackingStillOn);

    ignore(":CM#");
    ASSERT_EQ(host->sync(5.5, 20.0), result::Ok);
    EXPECT_EQ(readBackSync(*host, 5.5, 20.0, read), cp::SyncNotTaken);

    // No closing # here, unlike the rules above: the latitude follows the command, so the rule
    // names its beginning.
    ignore(":SLA");
    const ObservingSite site{48.1, -2.5};
    plugin->facade().setSite(site);
    ASSERT_EQ(plugin->push().pushSiteNow(), result::Ok);
    // The longitude is not ignored, so one coordinate out of tolerance is enough for the site to
    // count as not taken.
    EXPECT_EQ(readBackSite(*host, site, read), cp::SiteNotTaken);
    // Still the latitude the mount was started with in SetUp, not the 48.1 that was sent.
    EXPECT_NEAR(read.latitude, 45.5, SiteReadBackToleranceDegrees);
}

// The rate was taken, the status after it cannot be read: no answer is made up.
TEST_F(ChangeReadBack, AStatusThatCannotBeReadIsAFailureNotTheMountsState) {
    ASSERT_EQ(host->setTracking(lunar()), result::Ok);
    // Added after the rate was set, so the change goes through and the fault falls on the
    // read-back.
    sim::FaultRule garble;
    garble.kind = sim::FaultKind::Garbage;
    garble.command = ":GLS#";
    mount->addFault(garble);
    const int readBack = readBackTracking(*host, lunar(), read);
    EXPECT_FALSE(read.read);
    EXPECT_NE(readBack, result::Ok);
    // A failed read must stay outside the change problems, or a caller would report a refused
    // change where the outcome is simply unknown.
    EXPECT_FALSE(cp::isChangeProblem(readBack));
    EXPECT_NE(host->describe(readBack).find("garbled"), std::string::npos)
        << host->describe(readBack);
}

}  // namespace
}  // namespace tolvane::host
