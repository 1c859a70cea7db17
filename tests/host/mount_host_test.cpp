// The one mount session over the real plug-in and a simulated mount in the
// same process; the re-link schedule on an injected clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <utility>

#include "host/mount_host.h"
#include "host/standstill.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/fake_settings_store.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;
namespace mp = motion_problem;

// A site of 0, 0 makes the host treat the site as not set, which the goto test without a site
// relies on.
sim::SimOptions simulated(bool parked = false, double latitude = 45.5, double longitude = 7.25) {
    sim::SimOptions options;
    options.mount.latitudeDegrees = latitude;
    options.mount.longitudeDegrees = longitude;
    options.mount.startMillisSinceJ2000 = 730555200000.0;  // 2023-02-24 00:00 UTC
    options.mount.startParked = parked;
    options.mount.slewDegreesPerSecond = 30.0;
    return options;
}

// The host gets both its clock and its way of waiting from here, so its time limits pass without
// real delay. The plug-in's caches still follow real time.
class MountHostOnSim : public ::testing::Test {
protected:
    // Builds a new mount, plug-in and host, so a test may call it again to drop earlier faults and
    // motion; now carries on from where it was.
    void start(const sim::SimOptions& options = simulated()) {
        clock = std::make_shared<sim::ManualSimClock>(std::chrono::hours(1));
        mount = std::make_shared<sim::MountSimulator>(options, clock);
        HostServices services;
        services.serial = std::make_unique<sim::InProcessSerial>(mount);
        services.settings = std::make_unique<testing::FakeSettingsStore>();
        std::string problem;
        plugin = PluginMount::create(std::move(services), problem);
        ASSERT_NE(plugin, nullptr) << problem;
        // A wait passes the host's clock and the mount's alike.
        host = std::make_unique<MountHost>(
            *plugin, [this] { return now; },
            [this](MountHost::Clock::time_point until) {
                // A time already reached needs no wait; going on would set both clocks back.
                if (until <= now) return;
                // The mount has to live through the wait too, or a slew told to stop would not
                // have moved on when its status is read again.
                passSim(std::chrono::duration<double>(until - now).count());
                now = until;
            });
        // The streamed text is evaluated only when the assertion fails, so the second openLink
        // does not run after a good link.
        ASSERT_EQ(host->openLink(), result::Ok) << host->describe(host->openLink());
    }

    // Polled until done says so, within a deadline.
    bool pollUntil(const std::function<bool(const MountSnapshot&)>& done,
                   std::chrono::milliseconds within = 5s) {
        // The deadline is real time, since polling moves neither the host's clock nor the mount's.
        // A test that needs a slew to finish calls passSim first.
        const auto deadline = std::chrono::steady_clock::now() + within;
        MountSnapshot snapshot;
        while (std::chrono::steady_clock::now() < deadline) {
            host->poll(snapshot);
            // Kept even when done is not met; after a true return this is the poll that met it.
            seen = snapshot;
            if (done(snapshot)) return true;
            // A host's pace: past the plug-in's 0.1 s position window, so each poll asks the mount.
            std::this_thread::sleep_for(110ms);
        }
        return false;
    }
    // Moves the mount's clock alone, so motion can finish without using up the host's time limits.
    void passSim(double seconds) {
        clock->advance(std::chrono::duration_cast<sim::SimTime>(
            std::chrono::duration<double>(seconds)));
    }
    sim::MountState truth() const { return mount->state(); }

    MountHost::Clock::time_point now = MountHost::Clock::time_point{} + 1h;
    std::shared_ptr<sim::ManualSimClock> clock;
    std::shared_ptr<sim::MountSimulator> mount;
    std::unique_ptr<PluginMount> plugin;
    std::unique_ptr<MountHost> host;
    MountSnapshot seen;
};

TEST(RelinkSchedule, HalfASecondDoublingThenEveryFiveSeconds) {
    // The wait is 500 ms doubled per attempt and capped at 5 s: attempt 3 gives 4000 ms, attempt 4
    // would give 8000 and gets 5000. A negative attempt counts as 0.
    const std::pair<int, std::chrono::milliseconds> cases[] = {
        {0, 500ms}, {1, 1000ms}, {2, 2000ms}, {3, 4000ms}, {4, 5000ms}, {9, 5000ms}, {-1, 500ms}};
    for (const auto& [attempt, wait] : cases) EXPECT_EQ(MountHost::relinkDelay(attempt), wait) << attempt;
}

TEST_F(MountHostOnSim, TheLinkReadsTheMountOnceAndClosesToNotConnected) {
    start();
    EXPECT_EQ(host->linkState(), LinkState::Up);
    EXPECT_FALSE(host->identity().model.empty());
    // No poll was called here: openLink has already filled this snapshot.
    const MountSnapshot& first = host->lastPoll();
    EXPECT_TRUE(first.read);
    EXPECT_TRUE(first.siteKnown);
    EXPECT_NEAR(first.latitude, 45.5, 1e-3);
    EXPECT_NEAR(first.eastLongitude, 7.25, 1e-3);
    EXPECT_TRUE(first.atZero);
    EXPECT_FALSE(first.parked);
    EXPECT_FALSE(first.slewing);

    // An empty text means that no motion had to be stopped on the way out.
    EXPECT_EQ(host->closeLink(), "");
    EXPECT_EQ(host->linkState(), LinkState::Down);
    MountSnapshot snapshot;
    EXPECT_EQ(host->poll(snapshot), result::NotLinked);
    EXPECT_FALSE(snapshot.read);
    EXPECT_EQ(snapshot.pollProblem, "the mount is not connected");
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::NotLinked);
}

// The port pulled during a jog: three failed polls lose the link, the attempts
// follow the schedule, and the mount answering again stops the jog the line cut off.
TEST_F(MountHostOnSim, ALostLineLinksAgainOnTheScheduleAndStopsTheJogItCutOff) {
    start();
    ASSERT_EQ(host->startJog(move_direction::East, 3), result::Ok);
    ASSERT_NE(truth().raJog, 0);
    mount->vanishPort();
    // Waiting for each count in turn checks the state after every failure: the link stays up below
    // the limit and is lost exactly on it.
    for (int failure = 1; failure <= MountHost::FailedPollLimit; ++failure) {
        ASSERT_TRUE(pollUntil([&](const MountSnapshot& s) { return s.failedPolls == failure; }))
            << failure;
        EXPECT_EQ(host->linkState(),
                  failure < MountHost::FailedPollLimit ? LinkState::Up : LinkState::Lost);
    }
    // The jog goes from running to cut off: the host can no longer follow it but still owes it a
    // stop.
    EXPECT_TRUE(host->ledger().cutOff[RaAxis]);
    EXPECT_FALSE(host->ledger().jog[RaAxis]);
    EXPECT_EQ(host->nextRelinkAt(), now + 500ms);
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::LinkLost);
    const std::string lost = host->describe(result::NotLinked);
    EXPECT_EQ(lost.rfind("the link to the mount is lost (", 0), 0u) << lost;
    EXPECT_EQ(lost, host->describe(mp::LinkLost));

    // With the link lost no stop can reach the mount. The report says so, and the debt stays for
    // the relink below to settle.
    const StopReport unreached = host->stopWhatIStarted();
    EXPECT_EQ(unreached.code, mp::LinkLost);
    EXPECT_EQ(unreached.words.rfind("the mount could not be reached to stop what ran: ", 0), 0u)
        << unreached.words;

    std::string stopped;
    now += 500ms;
    EXPECT_NE(host->relink(stopped), result::Ok);
    // The next wait counts from the failed attempt, not from the loss of the link: 500 ms before
    // the first, then 1000, then 2000.
    EXPECT_EQ(host->nextRelinkAt(), now + 1000ms);
    now += 1000ms;
    EXPECT_NE(host->relink(stopped), result::Ok);
    EXPECT_EQ(host->nextRelinkAt(), now + 2000ms);
    EXPECT_EQ(truth().raJog, 1) << "still running in the mount";

    mount->restorePort();
    now += 2000ms;
    // A good relink also sends the owed stop and names it in stopped.
    ASSERT_EQ(host->relink(stopped), result::Ok);
    EXPECT_EQ(stopped, "stopped the RA move");
    EXPECT_EQ(truth().raJog, 0);
    EXPECT_EQ(host->linkState(), LinkState::Up);
    // The latest time point stands for no attempt planned.
    EXPECT_EQ(host->nextRelinkAt(), MountHost::Clock::time_point::max());
    EXPECT_FALSE(host->ledger().any());
    EXPECT_FALSE(host->ledger().cutOff[RaAxis]);
    EXPECT_EQ(host->failedPolls(), 0);
}

TEST_F(MountHostOnSim, AParkedMountRefusesEveryMotionButTheParkVerbs) {
    start(simulated(true));
    ASSERT_TRUE(host->lastPoll().parked);
    for (MotionKind kind : {MotionKind::Goto, MotionKind::Sync, MotionKind::ZeroSearch,
                            MotionKind::ZeroGoto, MotionKind::Flats, MotionKind::TrackingOn})
        EXPECT_EQ(host->motionProblem(kind), mp::Parked) << static_cast<int>(kind);
    EXPECT_EQ(host->motionProblem(MotionKind::Jog, RaAxis), mp::Parked);
    EXPECT_EQ(host->motionProblem(MotionKind::Pulse, DecAxis), mp::Parked);
    // startGoto gives the same verdict as motionProblem and gives it before anything is sent.
    EXPECT_EQ(host->startGoto(5.0, 30.0), mp::Parked);
    EXPECT_EQ(host->describe(mp::Parked), "the mount is parked: unpark first");
    EXPECT_EQ(truth().slewGoal, sim::SlewGoal::None) << "nothing sent";

    // Parking a parked mount succeeds without a ledger entry; with one, the host would follow a
    // park that never runs.
    EXPECT_EQ(host->startPark(), result::Ok);
    EXPECT_FALSE(host->ledger().park) << "parked already: nothing sent";
    ASSERT_EQ(host->startUnpark(), result::Ok);
    EXPECT_TRUE(host->ledger().unpark);
    // Unparking has its own verdict, and it bars even a new park until a poll has seen the unpark
    // end.
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::Unparking);
    EXPECT_EQ(host->motionProblem(MotionKind::Park), mp::Unparking);
    ASSERT_TRUE(pollUntil([](const MountSnapshot& s) { return s.ended.unpark; }));
    EXPECT_FALSE(seen.parked);
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::None);
}

TEST_F(MountHostOnSim, WhileItsGotoRunsOnlyTrackingMayChange) {
    start();
    ASSERT_EQ(host->startGoto(5.0, 30.0), result::Ok);
    EXPECT_EQ(truth().slewGoal, sim::SlewGoal::SkyTarget);
    for (MotionKind kind : {MotionKind::Goto, MotionKind::Sync, MotionKind::Park,
                            MotionKind::ZeroSearch, MotionKind::Flats})
        EXPECT_EQ(host->motionProblem(kind), mp::Slewing) << static_cast<int>(kind);
    EXPECT_EQ(host->motionProblem(MotionKind::Jog, DecAxis), mp::Slewing);
    // Tracking may be switched on during a slew, unlike the motions above.
    EXPECT_EQ(host->motionProblem(MotionKind::TrackingOn), mp::None);
    EXPECT_EQ(host->describe(mp::Slewing),
              "the mount is slewing: wait for the end of the slew, or abort it");

    EXPECT_EQ(host->abort(), result::Ok);
    // abort clears the ledger itself, so a new goto is allowed without a poll in between.
    EXPECT_FALSE(host->ledger().any());
    EXPECT_EQ(truth().slewGoal, sim::SlewGoal::None);
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::None);
}

TEST_F(MountHostOnSim, AMoveOrPulseBarsTheOtherOnItsAxisAndAnySlew) {
    start();
    ASSERT_EQ(host->startJog(move_direction::North, 0), result::Ok);
    EXPECT_EQ(host->motionProblem(MotionKind::Pulse, DecAxis), mp::AxisMoving);
    EXPECT_EQ(host->motionProblem(MotionKind::Jog, DecAxis), mp::None) << "a new jog replaces it";
    EXPECT_EQ(host->motionProblem(MotionKind::Pulse, RaAxis), mp::None);
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::AxisMoving);
    // Started without a length, so the pulse runs until endPulse. West is on the RA axis, which
    // the Dec jog leaves free.
    ASSERT_EQ(host->startPulse(move_direction::West), result::Ok);
    EXPECT_EQ(host->motionProblem(MotionKind::Jog, RaAxis), mp::PulseRunning);
    EXPECT_EQ(host->motionProblem(MotionKind::Pulse, RaAxis), mp::PulseRunning);
    EXPECT_EQ(host->endJog(DecAxis), result::Ok);
    // With the Dec jog ended, the RA pulse is what still bars the park, so the verdict changes
    // from a moving axis to a running pulse.
    EXPECT_EQ(host->motionProblem(MotionKind::Park), mp::PulseRunning);
    EXPECT_EQ(host->describe(mp::PulseRunning), "a guide pulse runs: wait for its end");
    EXPECT_EQ(host->endPulse(RaAxis), result::Ok);
    EXPECT_EQ(host->motionProblem(MotionKind::Park), mp::None);
    EXPECT_EQ(truth().raJog, 0);
    EXPECT_EQ(truth().decJog, 0);
}

TEST_F(MountHostOnSim, AGotoWithoutTheSiteIsRefusedBeforeTheMountIsAsked) {
    start(simulated(false, 0.0, 0.0));
    EXPECT_EQ(host->motionProblem(MotionKind::Goto), mp::SiteUnset);
    EXPECT_EQ(host->startGoto(5.0, 30.0), mp::SiteUnset);
    EXPECT_EQ(truth().slewGoal, sim::SlewGoal::None);
    // A sync is allowed without the site; the goto is what needs it.
    EXPECT_EQ(host->motionProblem(MotionKind::Sync), mp::None);
}

// Every way out stops each motion of this host once, and nothing else.
TEST_F(MountHostOnSim, StopWhatIStartedStopsTheSlewThenEachAxis) {
    start();
    EXPECT_EQ(host->stopWhatIStarted().words, "") << "nothing ran";
    ASSERT_EQ(host->startGoto(5.0, 30.0), result::Ok);
    const StopReport stopped = host->stopWhatIStarted();
    EXPECT_EQ(stopped.words, "stopped the slew");
    EXPECT_EQ(stopped.code, result::Ok);
    EXPECT_EQ(truth().slewGoal, sim::SlewGoal::None);
    EXPECT_FALSE(host->ledger().any());

    ASSERT_EQ(host->startJog(move_direction::South, 2), result::Ok);
    ASSERT_EQ(host->startJog(move_direction::East, 2), result::Ok);
    // Closing the link stops what runs in the same way and names each axis, joined by a semicolon.
    EXPECT_EQ(host->closeLink(), "stopped the Dec move; stopped the RA move");
    EXPECT_EQ(truth().decJog, 0);
    EXPECT_EQ(truth().raJog, 0);
}

TEST_F(MountHostOnSim, AGotoIsFollowedToItsEnd) {
    start();
    // Turns the mount's RA units into hours, at 5400000 to the hour: 32400000 units would be 6 h.
    const double ra = truth().raUnits / 5400000.0;  // near where it points: a short slew
    ASSERT_EQ(host->startGoto(ra, 80.0), result::Ok);
    // At 30 degrees a second, 30 s leaves ample time for this slew. The host's now stays put, so
    // no limit of its own comes into play.
    passSim(30.0);
    ASSERT_TRUE(pollUntil([](const MountSnapshot& s) { return s.ended.slew; }));
    EXPECT_FALSE(host->ledger().slew);
    EXPECT_FALSE(seen.slewing);
    EXPECT_NEAR(seen.declination, 80.0, 0.1);
    // The ledger keeps the declination that was asked for after the slew has ended, hence the
    // exact comparison; the position read above is only near it.
    EXPECT_EQ(host->ledger().targetDeclination, 80.0);
}

// The mount takes the park command and does not park: no park runs after 3 s.
TEST_F(MountHostOnSim, AParkThatNeverStartsEndsAfterThreeSecondsWithNothingSent) {
    sim::SimOptions options = simulated();
    // The mount acknowledges the park command and does nothing, so startPark below still succeeds.
    options.faults.push_back({sim::FaultKind::Ignored, ":MP1#"});
    start(options);
    ASSERT_EQ(host->startPark(), result::Ok);
    MountSnapshot snapshot;
    // The host's clock has not moved since startPark, so a mount that is not yet parking is still
    // given time.
    ASSERT_EQ(host->poll(snapshot), result::Ok);
    EXPECT_TRUE(host->ledger().park) << "within its first seconds";
    EXPECT_EQ(snapshot.slewKind, SlewKind::Park);
    now += MountHost::ParkStartLimit + 1s;
    // This end has its own flag, so a park that never began is not mistaken for a finished one.
    ASSERT_TRUE(pollUntil([](const MountSnapshot& s) { return s.ended.parkNeverStarted; }));
    EXPECT_FALSE(host->ledger().park);
    EXPECT_FALSE(seen.parked);
    EXPECT_EQ(host->stopWhatIStarted().words, "") << "nothing left to stop";
}

// A park the mount begins late, after the park answer's cache last said "not
// parked": this poll's status shows it under way, so it did start.
TEST_F(MountHostOnSim, AParkThatBeginsLateIsFollowedNotCountedAsNeverStarted) {
    sim::SimOptions options = simulated();
    options.faults.push_back({sim::FaultKind::Ignored, ":MP1#"});
    start(options);
    ASSERT_EQ(host->startPark(), result::Ok);
    // Starts the park inside the model, past the rule that ignores the command, as if the mount
    // had acted on it late.
    ASSERT_TRUE(mount->alter([](sim::MountModel& model) { return model.park(); }));
    now += MountHost::ParkStartLimit + 1s;
    MountSnapshot snapshot;
    // A single poll, without the pause of pollUntil: the plug-in may still answer from its cache,
    // and the first verdict after the limit is the one that counts.
    ASSERT_EQ(host->poll(snapshot), result::Ok) << snapshot.pollProblem;
    EXPECT_FALSE(snapshot.ended.parkNeverStarted);
    EXPECT_TRUE(host->ledger().park);
    EXPECT_EQ(snapshot.slewKind, SlewKind::Park);
    passSim(60.0);
    ASSERT_TRUE(pollUntil([](const MountSnapshot& s) { return s.ended.park; }));
    EXPECT_TRUE(seen.parked);
}

// A status the mount garbles during a goto: each poll fails with it, the motion
// check answers it, not a verdict on what was read before, and the failed-poll
// limit loses the link with the goto still followed.
TEST_F(MountHostOnSim, AFailedStatusReadIsThePollsAndTheMotionChecksAnswer) {
    start();
    // The goto is sent before the status is garbled, so the ledger holds a slew when the polls
    // begin to fail.
    ASSERT_EQ(host->startGoto(5.0, 30.0), result::Ok);
    sim::FaultRule garble;
    garble.kind = sim::FaultKind::Garbage;
    garble.command = ":GLS#";
    mount->addFault(garble);
    ASSERT_TRUE(pollUntil([](const MountSnapshot& s) { return s.failedPolls == 1; }));
    EXPECT_FALSE(seen.read);
    EXPECT_NE(seen.pollProblem.find("garbled"), std::string::npos) << seen.pollProblem;
    const int problem = host->motionProblem(MotionKind::Sync);
    EXPECT_EQ(problem, seen.pollCode) << "not mp::Slewing, judged on the poll before";
    plugin->refusals().forgetLastRefusal();  // as a host's next call does
    // The host has to keep the words of the failed poll itself, since the plug-in's last refusal
    // was just cleared.
    EXPECT_EQ(host->describe(problem), seen.pollProblem);
    // Starting a goto is refused with the same code, because the state of the mount is unknown.
    EXPECT_EQ(host->startGoto(4.0, 20.0), problem);

    ASSERT_TRUE(pollUntil(
        [](const MountSnapshot& s) { return s.failedPolls == MountHost::FailedPollLimit; }));
    EXPECT_EQ(host->linkState(), LinkState::Lost);
    // Losing the link does not end the goto: the mount may still be slewing, so the entry has to
    // outlast it.
    EXPECT_TRUE(host->ledger().slew) << "followed once linked again";
}

// The goto's reply never came, though the mount took it: it is stopped at once and
// read back on the host's clock; one whose stop did not take is left to the way out.
TEST_F(MountHostOnSim, AGotoWhoseReplyTimedOutIsStoppedAtOnceAndReadBack) {
    for (const bool stopTakes : {true, false}) {
        SCOPED_TRACE(stopTakes ? "the stop takes" : "the first stop is ignored");
        start();
        sim::FaultRule silence;
        silence.kind = sim::FaultKind::Silence;
        silence.command = ":MS1#";
        // One lost reply only; later commands are answered again.
        silence.count = 1;
        mount->addFault(silence);
        if (!stopTakes) {
            sim::FaultRule ignore;
            ignore.kind = sim::FaultKind::Ignored;
            ignore.command = ":Q#";
            // Used up by the stop that startGoto sends itself, so the stop sent further down
            // works.
            ignore.count = 1;
            mount->addFault(ignore);
        }
        // Only the injected wait moves now during startGoto, so the difference is exactly the time
        // the host chose to wait. Proving a standstill takes two reads StandstillSpan apart; a
        // slew shows in the first.
        const auto before = now;
        const int started = host->startGoto(5.0, 30.0);
        ASSERT_NE(started, result::Ok);
        // Read once the mount had time to stop; a slew in that status needs no second read.
        EXPECT_EQ(now - before, stopTakes ? StopSettleTime + StandstillSpan : StopSettleTime);
        const std::string lost = "the mount did not answer the slew in time; it was told to stop";
        EXPECT_EQ(host->describe(started),
                  lost + (stopTakes ? ", and it stands" : " but moves on: stop it at the mount"));
        if (stopTakes) {
            EXPECT_EQ(truth().slewGoal, sim::SlewGoal::None);
            EXPECT_FALSE(host->ledger().toStop());
            continue;
        }
        EXPECT_EQ(truth().slewGoal, sim::SlewGoal::SkyTarget);
        // The host never had the slew confirmed, but it saw motion it could not stop, so it still
        // owes a stop.
        EXPECT_TRUE(host->ledger().slewUnsure);
        const StopReport stopped = host->stopWhatIStarted();
        EXPECT_EQ(stopped.words, "stopped the slew");
        EXPECT_EQ(truth().slewGoal, sim::SlewGoal::None);
        EXPECT_FALSE(host->ledger().toStop());
    }
}

TEST_F(MountHostOnSim, AFailureIsSaidInThePluginsWordsOrWithItsCode) {
    start();
    sim::FaultRule refuse;
    // A refusal, unlike silence, is an answer: the mount did not start, so there is nothing to
    // stop or follow.
    refuse.kind = sim::FaultKind::Refused;
    refuse.command = ":MS1#";
    mount->addFault(refuse);
    const int refused = host->startGoto(5.0, 30.0);
    ASSERT_NE(refused, result::Ok);
    EXPECT_FALSE(host->ledger().slew);
    EXPECT_EQ(host->describe(refused), plugin->lastRefusal());
    EXPECT_NE(host->describe(refused).find("rejected the slew"), std::string::npos)
        << host->describe(refused);
    // A code without known words is given as a number, so a failure never reads as empty, which is
    // kept for Ok.
    EXPECT_EQ(host->describe(4242), "the command failed with code 4242");
    EXPECT_EQ(host->describe(result::Ok), "");
}

}  // namespace
}  // namespace tolvane::host
