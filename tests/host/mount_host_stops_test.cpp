// The session's stops over the real plug-in and an in-process mount: a refused
// stop tried again, stops owed across a closed link, motion nobody started
// stopped at link, a pulse's stop ahead of the poll, and a park stopped at its
// time limit that is not taken for a slew of the mount's own.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/mount_host.h"
#include "sim/fault_text.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/fake_settings_store.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;

// Three clocks run here: the host's is now, the mount's is the manual clock, and the plug-in's
// caches follow real time. A test that lets time pass has to move each one it depends on.
class MountSessionStops : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& faults = {}) {
        sim::SimOptions options;
        options.mount.latitudeDegrees = 45.5;
        options.mount.longitudeDegrees = 7.25;
        options.mount.startMillisSinceJ2000 = 730555200000.0;
        options.mount.slewDegreesPerSecond = 30.0;
        // A fault text is a kind, an @ and a command, with an optional count: refuse@:qD#/1
        // refuses the first :qD# and lets the next through. The result is dereferenced at once, so
        // the text must be one that parses.
        for (const std::string& fault : faults) options.faults.push_back(*sim::parseFaultText(fault));
        clock = std::make_shared<sim::ManualSimClock>(std::chrono::hours(1));
        mount = std::make_shared<sim::MountSimulator>(options, clock);
        HostServices services;
        services.serial = std::make_unique<sim::InProcessSerial>(mount);
        services.settings = std::make_unique<testing::FakeSettingsStore>();
        std::string problem;
        plugin = PluginMount::create(std::move(services), problem);
        ASSERT_NE(plugin, nullptr) << problem;
        host = newHost();
        ASSERT_EQ(host->openLink(), result::Ok);
    }
    // A second host on the same plug-in starts with an empty ledger, as a new session would.
    std::unique_ptr<MountHost> newHost() {
        return std::make_unique<MountHost>(*plugin, [this] { return now; });
    }
    // A poll past the plug-in's caches (its own clock is the steady one).
    MountSnapshot pollLater() {
        std::this_thread::sleep_for(110ms);
        MountSnapshot snapshot;
        host->poll(snapshot);
        return snapshot;
    }
    sim::MountState truth() const { return mount->state(); }

    MountHost::Clock::time_point now = MountHost::Clock::time_point{} + 1h;
    std::shared_ptr<sim::ManualSimClock> clock;
    std::shared_ptr<sim::MountSimulator> mount;
    std::unique_ptr<PluginMount> plugin;
    std::unique_ptr<MountHost> host;
};

TEST_F(MountSessionStops, ARefusedAxisStopIsTriedAgainThenTheStopOfAllMotion) {
    // Ending a jog escalates: the axis stop, the axis stop again, then the stop of all motion.
    // With /1 the second try succeeds; without a count both axis stops are refused and :Q# does
    // the work; with :Q# refused too, the jog runs on.
    const struct {
        std::vector<std::string> faults;
        bool stops;
        const char* note;
    } cases[] = {
        {{}, true, ""},
        {{"refuse@:qD#/1"}, true, "the Dec stop was refused, and was taken at the second try"},
        {{"refuse@:qD#"}, true, "the Dec stop was refused twice: the stop of all motion took it"},
        {{"refuse@:qD#", "refuse@:Q#"}, false, ""},
    };
    for (const auto& c : cases) {
        start(c.faults);
        ASSERT_EQ(host->startJog(move_direction::North, 6), result::Ok);
        ASSERT_EQ(truth().decJog, 1);
        const int stopped = host->endJog(DecAxis);
        const std::string label = c.faults.empty() ? "none" : c.faults.back();
        EXPECT_EQ(stopped == result::Ok, c.stops) << label;
        EXPECT_EQ(host->stopNote(), c.note) << label;
        EXPECT_EQ(truth().decJog, c.stops ? 0 : 1) << label;
        // A jog that could not be stopped stays in the ledger, so it can still be stopped later.
        EXPECT_EQ(host->ledger().jog[DecAxis], !c.stops) << label;
    }
}

TEST_F(MountSessionStops, AStopTheClosedLinkCouldNotSendIsSentAtTheNextLink) {
    start();
    ASSERT_EQ(host->startJog(move_direction::South, 6), result::Ok);
    // The host learns of the missing port from failed polls, so the loop below polls until the
    // link no longer counts as up.
    mount->vanishPort();
    while (host->linkState() == LinkState::Up) pollLater();
    const std::string closed = host->closeLink();
    EXPECT_NE(closed.find("stopped at the next connection"), std::string::npos) << closed;
    // Taken before the host is replaced, because the record of owed stops would go with it.
    const MotionLedger owed = host->owedStops();
    EXPECT_TRUE(owed.cutOff[DecAxis]);
    EXPECT_FALSE(owed.cutOff[RaAxis]);
    EXPECT_EQ(truth().decJog, -1) << "runs on in the mount";

    mount->restorePort();
    host = newHost();
    // Has to come before openLink, which sends the owed stops while linking.
    host->inheritOwedStops(owed);
    ASSERT_EQ(host->openLink(), result::Ok);
    EXPECT_EQ(host->stoppedAtLink(), "stopped the Dec move");
    EXPECT_EQ(truth().decJog, 0);
    EXPECT_FALSE(host->owedStops().toStop());
}

// A host that went away without its stops left a jog running; the next one links.
TEST_F(MountSessionStops, AnAxisMovingWithNoSlewReportedIsStoppedAtLink) {
    start();
    ASSERT_EQ(host->startJog(move_direction::South, 6), result::Ok);
    // Nothing is inherited this time, so the new host can learn of the jog only by watching the
    // axis move.
    host = newHost();
    ASSERT_EQ(host->openLink(), result::Ok);
    // Both clocks move together: the mount's makes the axis travel, the host's gives the span over
    // which it is judged. 100 ms is too short a span, 500 ms in total is enough.
    clock->advance(std::chrono::milliseconds(100));
    now += 100ms;
    EXPECT_EQ(pollLater().stopped, "") << "too soon to judge";
    clock->advance(std::chrono::milliseconds(400));
    now += 400ms;
    const std::string stopped = pollLater().stopped;
    EXPECT_EQ(stopped.rfind("the Dec axis was moving on its own (", 0), 0u) << stopped;
    EXPECT_NE(stopped.find("with no slew reported: stopped"), std::string::npos) << stopped;
    EXPECT_EQ(truth().decJog, 0);
    EXPECT_EQ(truth().raJog, 0);

    // A mount that stands still, or tracks, is left alone.
    host = newHost();
    ASSERT_EQ(host->openLink(), result::Ok);
    clock->advance(std::chrono::milliseconds(600));
    now += 600ms;
    EXPECT_EQ(pollLater().stopped, "");
}

TEST_F(MountSessionStops, APollGivesWayToAPulseStopDueBeforeItWouldEnd) {
    start();
    ASSERT_EQ(host->startPulse(move_direction::North, 50ms), result::Ok);
    EXPECT_FALSE(pollLater().deferred) << "the stop is 50 ms away";
    // 46 of the 50 ms are gone. A poll begun now could outlast the remaining 4 ms and delay the
    // stop, so it is put off.
    now += 46ms;
    EXPECT_TRUE(pollLater().deferred);
    EXPECT_EQ(host->endPulse(DecAxis), result::Ok);
    EXPECT_FALSE(pollLater().deferred);
    ASSERT_EQ(host->startPulse(move_direction::North), result::Ok);
    now += 1h;
    EXPECT_FALSE(pollLater().deferred) << "no length given: the poll never waits";
}

// The mount ignores the stop-all: its slewing is the stopped park's, not a slew of its own.
TEST_F(MountSessionStops, AParkStoppedAtItsTimeLimitIsNotFollowedAsTheMountsOwnSlew) {
    start({"ignore@:Q#"});
    ASSERT_EQ(host->startPark(), result::Ok);
    ASSERT_TRUE(pollLater().slewing);
    // Only the host's clock passes the limit. The mount's stands still, so its park is still under
    // way when the ignored stop is sent.
    now += MountHost::ParkTimeLimit + 1s;
    EXPECT_TRUE(pollLater().ended.parkTimedOut);
    // The mount keeps reporting a slew through these polls, and none of them may adopt it as new
    // motion or announce its end.
    for (int poll = 0; poll < 6; ++poll) {
        now += 1s;
        const MountSnapshot seen = pollLater();
        EXPECT_EQ(seen.slewKind, SlewKind::None) << poll;
        EXPECT_FALSE(seen.ended.elsewhere) << poll;
    }
}

}  // namespace
}  // namespace tolvane::host
