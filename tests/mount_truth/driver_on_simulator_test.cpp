// The host's answer against the simulated mount's own state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "tolvane/x2/result_codes.h"
#include "plugin/x2_mount.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/manual_counter.h"

namespace tolvane {
namespace {

// 2023-02-24 00:00 UTC.
constexpr double StartMillis = 730555200000.0;
// An RA rate the driver has to recognise as the mount's rate code 1 and later report back
// unchanged.
constexpr double LunarShortfall = 0.5490149;

// The start time is fixed so that the sky over the site, and with it what the mount accepts, is
// the same on each run.
sim::SimOptions mountAt(double latitude, double longitude, bool parked = false) {
    sim::SimOptions options;
    options.mount.latitudeDegrees = latitude;
    options.mount.longitudeDegrees = longitude;
    options.mount.startMillisSinceJ2000 = StartMillis;
    options.mount.startParked = parked;
    return options;
}

// Members are built in the order declared and destroyed in reverse, so counter and simulated exist
// before mount takes them. The driver gets the serial port as a bare pointer and deletes it
// itself.
struct DriverOnSimulator {
    explicit DriverOnSimulator(const sim::SimOptions& options)
        : clock(std::make_shared<sim::ManualSimClock>(std::chrono::hours(1))),
          simulated(std::make_shared<sim::MountSimulator>(options, clock)),
          mount(0, new sim::InProcessSerial(simulated), nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, counter) {}

    sim::MountState truth() const { return simulated->state(); }
    // The driver measures time on counter and the simulator on clock. Both must move together, or
    // cached answers would age while the mount stood still.
    void pass(double seconds) {
        counter.advanceSeconds(seconds);
        clock->advance(
            std::chrono::duration_cast<sim::SimTime>(std::chrono::duration<double>(seconds)));
    }

    testing::ManualCounter counter;
    std::shared_ptr<sim::ManualSimClock> clock;
    std::shared_ptr<sim::MountSimulator> simulated;
    X2Mount mount;
};

// The mount starts at its zero position, not tracking.
TEST(DriverOnSimulator, ALunarRateStartsAStandingMountAndTheReportSaysSo) {
    DriverOnSimulator d(mountAt(45.5, 7.25));
    ASSERT_EQ(d.mount.openLink(), result::Ok);
    ASSERT_EQ(d.truth().systemState, sim::SystemState::AtZero);

    bool on = true, ignore = false;
    double raRate = LunarShortfall, decRate = 0.0;
    ASSERT_EQ(d.mount.applyTrackingRates(on, ignore, raRate, decRate), result::Ok);
    EXPECT_EQ(d.truth().systemState, sim::SystemState::Tracking);
    EXPECT_EQ(d.truth().trackingRateCode, 1);

    // Longer than the one second for which the driver may reuse a status in this call, so the
    // report comes from a fresh read.
    d.pass(1.5);
    bool trackingOn = false;
    double reportedRa = 0.0, reportedDec = -1.0;
    ASSERT_EQ(d.mount.reportTrackingRates(trackingOn, reportedRa, reportedDec), result::Ok);
    EXPECT_TRUE(trackingOn);
    EXPECT_DOUBLE_EQ(reportedRa, LunarShortfall);
}

// A parked mount will not sync; the host hears it, and the mount points where it did.
TEST(DriverOnSimulator, AParkedMountsRefusedSyncIsReported) {
    DriverOnSimulator d(mountAt(45.5, 7.25, true));
    ASSERT_EQ(d.mount.openLink(), result::Ok);
    // Taken after linking, so that a difference found below could come only from the sync.
    const sim::MountState before = d.truth();
    double ra = 3.0, dec = 20.0;
    EXPECT_EQ(d.mount.syncPosition(ra, dec), result::CommandFailed);
    EXPECT_EQ(d.truth().raUnits, before.raUnits);
    EXPECT_EQ(d.truth().decUnits, before.decUnits);

    bool on = true, ignore = true;
    double raRate = 0.0, decRate = 0.0;
    EXPECT_EQ(d.mount.applyTrackingRates(on, ignore, raRate, decRate), result::CommandFailed)
        << "a parked mount does not start tracking";
    EXPECT_FALSE(d.truth().trackingEnabled);
}

// Greenwich: longitude 0 is a site like any other.
TEST(DriverOnSimulator, AMountAtGreenwichSlews) {
    DriverOnSimulator d(mountAt(51.48, 0.0));
    ASSERT_EQ(d.mount.openLink(), result::Ok);
    EXPECT_TRUE(d.mount.querySynced());
    // Declination 60 never sets at latitude 51.48: its lowest altitude is 60 + 51.48 - 90 = 21.48
    // degrees, so the target is above the horizon whatever the sidereal time.
    double ra = 6.0, dec = 60.0;
    ASSERT_EQ(d.mount.startSlewTo(ra, dec), result::Ok);
    EXPECT_EQ(d.truth().slewGoal, sim::SlewGoal::SkyTarget);
}

}  // namespace
}  // namespace tolvane
