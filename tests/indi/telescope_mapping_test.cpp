// The INDI driver's property mapping in one process: the driver object called
// as INDI's dispatch calls it, the plug-in it loads, and the simulator on a
// pseudo-terminal of this process. INDI's replies to clients go to a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "indi/tolvane_telescope.h"
#include "sim/mount_simulator.h"
#include "sim/pty_server.h"
#include "sim/sky_geometry.h"
#include "tests/indi/indi_rig.h"

namespace tolvane::indi {
namespace {

using Commands = std::vector<std::string>;

// The base class's properties, as the driver's own code sees them.
class ProbedTelescope : public TolvaneTelescope {
public:
    using INDI::Telescope::EqNP;
    using INDI::Telescope::LocationN;
    using INDI::Telescope::LocationNP;
    using INDI::Telescope::ParkSP;
    using INDI::Telescope::TrackModeSP;
    using INDI::Telescope::TrackRateN;
    using INDI::Telescope::TrackRateNP;
    using INDI::Telescope::TrackStateSP;
    bool poll() { return ReadScopeStatus(); }
};

// Standard output (INDI's XML to the server) goes to a file while it lives.
class QuietStdout {
public:
    explicit QuietStdout(const std::string& path) : saved_(::dup(1)) {
        std::fflush(stdout);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(file, 1);
        ::close(file);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }

private:
    int saved_;
};

class TelescopeMapping : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvane-indi-map-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ::setenv("HOME", folder_.c_str(), 1);  // INDI's configuration goes under ~/.indi
        sim::SimOptions options;
        options.mount = mountConfig();
        options.wireLogPath = folder_ + "/wire.log";
        simulator_ = std::make_shared<sim::MountSimulator>(options);
        server_ = std::make_unique<sim::PtyServer>(simulator_);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;

        {
            QuietStdout quiet(folder_ + "/indi.xml");
            telescope_ = std::make_unique<ProbedTelescope>();
            telescope_->ISGetProperties(nullptr);
            std::string port = server_->devicePath();
            char* portText[] = {port.data()};
            char portName[] = "PORT";
            char* portNames[] = {portName};
            telescope_->ISNewText(device(), "DEVICE_PORT", portText, portNames, 1);
        }
        setConnected(true);
        ASSERT_TRUE(telescope_->isConnected());
    }
    void TearDown() override {
        {
            QuietStdout quiet(folder_ + "/indi.xml");
            telescope_.reset();
        }
        server_->stop();
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }

    virtual sim::MountConfig mountConfig() const { return {}; }

    const char* device() { return telescope_->getDeviceName(); }
    bool poll() {
        QuietStdout quiet(folder_ + "/indi.xml");
        return telescope_->poll();
    }
    std::string shownMode() const {
        const int mode = IUFindOnSwitchIndex(&telescope_->TrackModeSP);
        return mode < 0 ? "" : telescope_->TrackModeSP.sp[mode].name;
    }
    // The mount's rate changed by someone else (its hand controller).
    void mountSelectsRate(int code) {
        simulator_->alter([code](sim::MountModel& model) {
            model.setTrackingRateCode(code);
            return model.setTracking(true);
        });
    }
    // Polls until the driver shows mode; the plug-in reads the mount's status once a second.
    bool pollUntilShown(const std::string& mode) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (shownMode() != mode && std::chrono::steady_clock::now() < deadline) {
            poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shownMode() == mode;
    }
    void setConnected(bool on) {
        QuietStdout quiet(folder_ + "/indi.xml");
        ISState states[] = {on ? ISS_ON : ISS_OFF, on ? ISS_OFF : ISS_ON};
        char connect[] = "CONNECT";
        char disconnect[] = "DISCONNECT";
        char* names[] = {connect, disconnect};
        telescope_->ISNewSwitch(device(), "CONNECTION", states, names, 2);
    }
    std::size_t mark() const { return indi_e2e::readWireCommands(folder_ + "/wire.log").size(); }
    Commands commandsSince(std::size_t mark) const {
        const auto wire = indi_e2e::readWireCommands(folder_ + "/wire.log");
        Commands commands;
        for (std::size_t i = mark; i < wire.size(); ++i)
            if (!indi_e2e::isPoll(wire[i].text)) commands.push_back(wire[i].text);
        return commands;
    }
    // One switch of property on, as a client asks.
    void switchOn(const char* property, const char* element) {
        QuietStdout quiet(folder_ + "/indi.xml");
        ISState state[] = {ISS_ON};
        std::string name = element;
        char* names[] = {name.data()};
        telescope_->ISNewSwitch(device(), property, state, names, 1);
    }
    void numbers(const char* property, std::vector<std::string> names, std::vector<double> values) {
        QuietStdout quiet(folder_ + "/indi.xml");
        std::vector<char*> namePointers;
        for (std::string& name : names) namePointers.push_back(name.data());
        telescope_->ISNewNumber(device(), property, values.data(), namePointers.data(),
                                static_cast<int>(values.size()));
    }

    std::string folder_;
    std::shared_ptr<sim::MountSimulator> simulator_;
    std::unique_ptr<sim::PtyServer> server_;
    std::unique_ptr<ProbedTelescope> telescope_;
};

// The mount's King rate of the link shows after connecting, no mode chosen; a
// mode chosen while the mount stands still is shown until TRACK_ON starts it;
// a poll after each step shows the mount's rate.
TEST_F(TelescopeMapping, EachTrackingModeIsTheMountsRateAndThePollShowsIt) {
    EXPECT_EQ(shownMode(), "TRACK_KING") << "after connecting";
    const struct {
        const char* property;
        const char* element;
        Commands expected;
        IPState trackState;
        const char* shown;
    } steps[] = {
        {"TELESCOPE_TRACK_MODE", "TRACK_LUNAR", {}, IPS_IDLE, "TRACK_LUNAR"},
        {"TELESCOPE_TRACK_STATE", "TRACK_ON", {":RT1#", ":ST1#"}, IPS_BUSY, "TRACK_LUNAR"},
        {"TELESCOPE_TRACK_MODE", "TRACK_SOLAR", {":RT2#"}, IPS_BUSY, "TRACK_SOLAR"},
        {"TELESCOPE_TRACK_MODE", "TRACK_KING", {":RT3#"}, IPS_BUSY, "TRACK_KING"},
        {"TELESCOPE_TRACK_MODE", "TRACK_SIDEREAL", {":RT0#", ":ST1#"}, IPS_BUSY, "TRACK_SIDEREAL"},
        {"TELESCOPE_TRACK_STATE", "TRACK_OFF", {":ST0#"}, IPS_IDLE, "TRACK_SIDEREAL"},
    };
    for (const auto& step : steps) {
        const std::size_t before = mark();
        switchOn(step.property, step.element);
        EXPECT_EQ(commandsSince(before), step.expected) << step.element;
        EXPECT_EQ(telescope_->TrackStateSP.s, step.trackState) << step.element;
        EXPECT_TRUE(poll());
        EXPECT_EQ(shownMode(), step.shown) << step.element;
    }
}

class FastSlews : public TelescopeMapping {
protected:
    sim::MountConfig mountConfig() const override {
        sim::MountConfig config;
        config.slewDegreesPerSecond = 90.0;
        return config;
    }
};

// Tracking before the goto and after it: the switch never shows it off between.
TEST_F(FastSlews, TrackingStaysOnThroughAGoto) {
    switchOn("TELESCOPE_TRACK_STATE", "TRACK_ON");
    ASSERT_TRUE(poll());
    ASSERT_EQ(telescope_->TrackStateSP.s, IPS_BUSY);
    numbers("EQUATORIAL_EOD_COORD", {"RA", "DEC"}, {5.5, 60.0});
    ASSERT_EQ(telescope_->EqNP.s, IPS_BUSY);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (telescope_->EqNP.s == IPS_BUSY && std::chrono::steady_clock::now() < deadline) {
        poll();
        EXPECT_EQ(telescope_->TrackStateSP.s, IPS_BUSY);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(telescope_->EqNP.s, IPS_OK);
    EXPECT_EQ(telescope_->TrackStateSP.s, IPS_BUSY);
}

TEST_F(TelescopeMapping, ModeFollowsARateChangedAtTheMountWithTheCustomRate) {
    numbers("TELESCOPE_TRACK_RATE", {"TRACK_RATE_RA", "TRACK_RATE_DE"}, {14.0, 0.0});
    switchOn("TELESCOPE_TRACK_MODE", "TRACK_CUSTOM");
    switchOn("TELESCOPE_TRACK_STATE", "TRACK_ON");
    ASSERT_EQ(simulator_->state().trackingRateCode, 4);

    mountSelectsRate(1);
    EXPECT_TRUE(pollUntilShown("TRACK_LUNAR"));
    EXPECT_EQ(telescope_->TrackStateSP.s, IPS_BUSY);
    // Back to the custom rate by hand: the driver shows the rate the plug-in holds.
    numbers("TELESCOPE_TRACK_RATE", {"TRACK_RATE_RA", "TRACK_RATE_DE"}, {15.5, 0.0});
    mountSelectsRate(4);
    EXPECT_TRUE(pollUntilShown("TRACK_CUSTOM"));
    EXPECT_NEAR(telescope_->TrackRateN[AXIS_RA].value, 14.0, 1e-4);
}

TEST_F(TelescopeMapping, ConnectShowsTheMountsOwnSiteWithoutSendingIt) {
    EXPECT_DOUBLE_EQ(telescope_->LocationN[INDI::Telescope::LOCATION_LATITUDE].value, 45.5);
    EXPECT_DOUBLE_EQ(telescope_->LocationN[INDI::Telescope::LOCATION_LONGITUDE].value, 7.25);
    EXPECT_EQ(telescope_->LocationNP.s, IPS_OK);
    for (const std::string& command : commandsSince(0))
        EXPECT_NE(command.substr(0, 3), ":SL") << command;

    // A site the client sent stands at the next connection.
    setConnected(false);
    numbers("GEOGRAPHIC_COORD", {"LAT", "LONG", "ELEV"}, {-33.0, 151.0, 0.0});
    setConnected(true);
    ASSERT_TRUE(telescope_->isConnected());
    EXPECT_DOUBLE_EQ(telescope_->LocationN[INDI::Telescope::LOCATION_LATITUDE].value, -33.0);
    EXPECT_DOUBLE_EQ(telescope_->LocationN[INDI::Telescope::LOCATION_LONGITUDE].value, 151.0);
}

class MountWestOfGreenwich : public TelescopeMapping {
protected:
    sim::MountConfig mountConfig() const override {
        sim::MountConfig config;
        config.longitudeDegrees = -71.25;
        return config;
    }
};

TEST_F(MountWestOfGreenwich, LongitudeIsCountedEastTo360) {
    EXPECT_DOUBLE_EQ(telescope_->LocationN[INDI::Telescope::LOCATION_LONGITUDE].value, 288.75);
}

TEST_F(TelescopeMapping, RefusalsAreAlertAndReachNothing) {
    const std::size_t before = mark();
    numbers("EQUATORIAL_EOD_COORD", {"RA", "DEC"}, {24.5, 10.0});
    EXPECT_EQ(telescope_->EqNP.s, IPS_ALERT);
    numbers("TELESCOPE_TRACK_RATE", {"TRACK_RATE_RA", "TRACK_RATE_DE"}, {15.0, 0.5});
    EXPECT_EQ(telescope_->TrackRateNP.s, IPS_ALERT);
    switchOn("TELESCOPE_PARK", "BOGUS");
    EXPECT_EQ(telescope_->ParkSP.s, IPS_ALERT);
    EXPECT_EQ(commandsSince(before), Commands{});

    // A poll reads the position and leaves the refusal standing.
    {
        QuietStdout quiet(folder_ + "/indi.xml");
        EXPECT_TRUE(telescope_->poll());
    }
    EXPECT_EQ(telescope_->ParkSP.s, IPS_ALERT);
}

// INDI names the pier side by where the tube is: west of the pier it looks east,
// which is the mount's "beyond the pole".
TEST_F(TelescopeMapping, PierSideIsWhereTheTubeIsAsTheMountReportsIt) {
    const sim::MountState mount = simulator_->state();
    const double siderealHours =
        sim::localSiderealDegrees(mount.millisSinceJ2000,
                                  mount.longitudeUnits / sim::UnitsPerDegree) /
        15.0;
    const struct {
        double hourAngle;
        int mountsDigit;
        INDI::Telescope::TelescopePierSide side;
    } cases[] = {
        {+4.0, 0, INDI::Telescope::PIER_EAST},  // target west of the meridian
        {-4.0, 1, INDI::Telescope::PIER_WEST},  // target east of it, beyond the pole
    };
    for (const auto& c : cases) {
        switchOn("ON_COORD_SET", "SYNC");
        numbers("EQUATORIAL_EOD_COORD", {"RA", "DEC"},
                {std::fmod(siderealHours - c.hourAngle + 24.0, 24.0), 30.0});
        ASSERT_EQ(telescope_->EqNP.s, IPS_OK) << c.hourAngle;
        ASSERT_EQ(simulator_->state().pierSide, c.mountsDigit) << c.hourAngle;
        // The position cache lives 0.1 s; poll until the driver has read the new side.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (telescope_->getPierSide() != c.side && std::chrono::steady_clock::now() < deadline) {
            QuietStdout quiet(folder_ + "/indi.xml");
            telescope_->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(telescope_->getPierSide(), c.side) << c.hourAngle;
    }
}

}  // namespace
}  // namespace tolvane::indi
