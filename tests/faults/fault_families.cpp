/*
 * Builds ten scenarios, each a Family record that the runner takes through a fixed order: prepare,
 * then act with the fault armed, then expected and checkCache, then recover once the fault has
 * cleared. In nearly all of them prepare leaves the simulated mount in a state the driver has not
 * read yet, so a stale cache and a fresh reply give different answers. The expected results and
 * the cache checks mostly rest on the same rule, exchangeFails, so the code the host sees and the
 * side effects are judged alike. What prepare and act saw travels to checkCache in the CaseMemory
 * of that case.
 */
#include "tests/faults/fault_families.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/serial_errors.h"
#include "sim/sky_geometry.h"

namespace tolvane::faults {
namespace {

using namespace std::chrono_literals;

// The numbers the host must see. controllerResult tells the first three and PortVanished apart,
// while guardedResult folds every failure into CommandFailed.
constexpr int Refused = 1;
constexpr int ReplyTooShort = 3;
constexpr int ReplyGarbled = 4;
constexpr int CommandFailed = 206;
constexpr int PortVanished = host::serial_error::PortVanished;

// The driver's cache intervals, with a margin: position, tracking state, slew and park polls.
constexpr auto PositionInterval = 150ms;
constexpr auto TrackingInterval = 1100ms;
constexpr auto PollInterval = 2100ms;

// East and west of the meridian at the suite's start (local sidereal time 10.79 h).
constexpr SkyPosition EastOfMeridian{13.8, 50.0};
// Hour angle is sidereal time minus right ascension: 10.79 - 7.8 = 2.99 h lies west of the
// meridian, 10.79 - 13.8 = -3.01 h lies east. The position family needs this pair to give
// different pier sides. Both have Dec 50, so only RA tells them apart.
constexpr SkyPosition WestOfMeridian{7.8, 50.0};

// Arc seconds per second. The tracking checks compare this and the lunar value with ==, so every
// digit must match what the driver reports.
constexpr double SiderealRate = 15.0410681;
constexpr double LunarShortfall = 0.5490149;

// Replies longer than one character end in '#'. The simulator's noise never holds
// one, so garbage there fails the exchange; a one-character reply is the mount's
// yes only when it is "1", and any other is its refusal.
bool exchangeFails(FaultClass fault, bool framed, const std::string& garbage) {
    // The true reply arrives whole and the decoys come after it, so the spoiled exchange itself
    // succeeds; the harm, if any, would show in the next one.
    if (fault == FaultClass::ExtraBytes) return false;
    // With framed false, garbage "1" reads as the mount's yes and the case must then behave as a
    // success, while "7" is a refusal. With framed true the text does not matter.
    if (fault == FaultClass::Garbage) return framed || garbage != "1";
    return true;
}

// A guarded host call: any failed exchange or refusal is CommandFailed.
int guardedResult(FaultClass fault, bool framed, const std::string& garbage) {
    return exchangeFails(fault, framed, garbage) ? CommandFailed : 0;
}

// The controller's own code, as openLink and the dialog's error messages pass it on.
int controllerResult(FaultClass fault, bool framed, const std::string& garbage) {
    // Success is ruled out first, so one-character garbage that happens to be "1" gives 0 and
    // never reaches the Refused branch below.
    if (!exchangeFails(fault, framed, garbage)) return 0;
    if (fault == FaultClass::PortVanish) return PortVanished;
    if (fault == FaultClass::Garbage) return framed ? ReplyGarbled : Refused;
    // Silence, ShortReply, LateReply and Reboot all end here: in each of them too few characters
    // arrive in time.
    return ReplyTooShort;
}

// Takes the number behind sim::SystemState, as the callers cast it. 2 and 4 count as slewing and
// 1, 3 and 5 as tracking, so no state is both, and any other number is neither.
bool slewingState(int systemState) { return systemState == 2 || systemState == 4; }
bool trackingState(int systemState) {
    return systemState == 1 || systemState == 3 || systemState == 5;
}

// Scales a share of the full circle to hours, so a whole turn is 24 h, the unit reportRaDec uses
// for RA.
double truthRa(const sim::MountState& state) { return state.raUnits / sim::FullCircleUnits * 24.0; }
double truthDec(const sim::MountState& state) { return state.decUnits / sim::UnitsPerDegree; }
// A plain difference that does not wrap at 24 h: 23.999 and 0.001 count as far apart. Test
// positions therefore have to stay clear of 0 h.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }
std::string shown(double value) { return std::to_string(value); }

void link(FaultCase& c) { c.openLinkNoting("the first openLink failed"); }

// Waits for the mount to act on a command that has no reply.
bool awaitMount(FaultCase& c, const std::function<bool(const sim::MountState&)>& holds) {
    // Each round takes a fresh snapshot and tests it before the deadline, so a state already
    // reached returns without sleeping. After 2 s the answer is false, which the callers turn into
    // a recorded problem.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!holds(c.truth())) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);  // the simulator signals no state change
    }
    return true;
}

// ---- link: openLink, the meridian query after the handshake spoiled ----

Family linkFamily() {
    // The lambdas below use this without capturing it, which works because it is a constant passed
    // by value. They outlive this function, so nothing local may be captured by reference.
    constexpr bool Framed = true;
    Family f;
    f.name = "link";
    f.command = ":GMT#";
    f.replyLength = 4;
    f.prepare = [](FaultCase& c, CaseMemory& m) {
        link(c);
        // The old flip hour angle is noted before the mount is changed with the link down. The
        // spoiled openLink would then read 14 degrees, so a value that stayed at m.number can be
        // told from one taken from a reply.
        m.number = c.geometry().reportFlipHourAngle();
        c.driver().closeLink();
        c.mount().alter([](sim::MountModel& model) { return model.setMeridianTreatment(1, 14); });
    };
    f.act = [](FaultCase& c, CaseMemory&) { return c.driver().openLink(); };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return controllerResult(fault, Framed, garbage);
    };
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        const double flip = c.geometry().reportFlipHourAngle();
        if (exchangeFails(fault, Framed, garbage)) {
            c.require(!c.driver().queryLinked(), "queryLinked is true after a failed openLink");
            c.require(flip == m.number, "the flip hour angle changed to " + shown(flip));
            return;
        }
        // Only ExtraBytes comes this far, since garbage in a framed reply always fails. 14 degrees
        // at 15 degrees per hour must give 14 / 15, about 0.933 h, compared exactly.
        c.require(c.driver().queryLinked(), "not linked although the reply was whole");
        c.require(flip == 14.0 / 15.0, "flip hour angle " + shown(flip) + " is not from the reply");
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        // The failed openLink closed the port; the terminal serves again only after a restart.
        c.require(c.replug(), "openLink after the fault failed");
        // Compared with the mount's present degrees and not with 14, because a rebooted mount
        // comes back in another state.
        const double flip = c.geometry().reportFlipHourAngle();
        c.require(flip == c.truth().meridianDegrees / 15.0,
                  "flip hour angle " + shown(flip) + " is not the mount's");
    };
    return f;
}

// ---- status and position: reportRaDec ----

Family positionFamily() {
    constexpr bool Framed = true;
    Family f;
    f.name = "position";
    f.command = ":GEP#";
    f.replyLength = 21;
    f.prepare = [](FaultCase& c, CaseMemory& m) {
        link(c);
        c.placeMount(EastOfMeridian);
        // Without this pause the read below could be answered from a position cached before the
        // mount was placed.
        FaultCase::letIntervalPass(PositionInterval);
        c.require(c.driver().reportRaDec(m.ra, m.dec) == 0, "the first reportRaDec failed");
        c.geometry().queryBeyondPole(m.flag);
        c.placeMount(WestOfMeridian);
        // The pier side must differ between the cached and the present position; otherwise finding
        // it unchanged after the fault would prove nothing.
        c.require((c.truth().pierSide == 1) != m.flag, "the two positions share a pier side");
        // Lets the cached position expire, so that act has to send ":GEP#" and meets the fault.
        FaultCase::letIntervalPass(PositionInterval);
    };
    f.act = [](FaultCase& c, CaseMemory& m) {
        // Taken before the call, because the cache window counts from the start of the failed read
        // and not from its end.
        m.actStarted = std::chrono::steady_clock::now();
        double ra = -1.0, dec = -100.0;
        return c.driver().reportRaDec(ra, dec);
    };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return guardedResult(fault, Framed, garbage);
    };
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        bool beyond = false;
        c.geometry().queryBeyondPole(beyond);
        // The cache answers for 0.1 s after the failed read began; a time-out outlasts that.
        const bool cacheAnswers = std::chrono::steady_clock::now() - m.actStarted < 90ms;
        double ra = -1.0, dec = -100.0;
        if (exchangeFails(fault, Framed, garbage)) {
            c.require(beyond == m.flag, "the pier side changed");
            // Past the window another read would go out on the line, with the fault already
            // cleared, and its answer would say nothing about what the failed read left in the
            // cache.
            if (!cacheAnswers) return;
            const int cached = c.driver().reportRaDec(ra, dec);
            c.require(
                cached == 0 && ra == m.ra && dec == m.dec,
                "the position cache changed to " + shown(ra) + " h " + shown(dec) + " deg");
        } else if (fault == FaultClass::ExtraBytes) {
            // Whether this comes from the cache just filled or from a new exchange with decoys
            // still on the line, it must be the western position and not numbers made from the
            // decoy bytes.
            c.require(c.driver().reportRaDec(ra, dec) == 0 && near(dec, WestOfMeridian.dec, 0.01) &&
                          near(ra, WestOfMeridian.ra, 0.01),
                      "the position read is not the mount's");
        }
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        FaultCase::letIntervalPass(PositionInterval);
        double ra = -1.0, dec = -100.0;
        c.require(c.driver().reportRaDec(ra, dec) == 0, "reportRaDec after the fault failed");
        const sim::MountState truth = c.truth();
        c.require(near(dec, truthDec(truth), 0.01),
                  "Dec " + shown(dec) + " is not the mount's " + shown(truthDec(truth)));
        // Near the pole RA loses its meaning as a measure of pointing: at Dec 89 the tolerance of
        // 0.01 h, 0.15 degrees of RA, is only about 0.0026 degrees on the sky. Dec alone is
        // checked there.
        if (std::fabs(dec) < 89.0)
            c.require(near(ra, truthRa(truth), 0.01),
                      "RA " + shown(ra) + " is not the mount's " + shown(truthRa(truth)));
        bool beyond = false;
        c.geometry().queryBeyondPole(beyond);
        c.require(beyond == (truth.pierSide == 1), "the pier side is not the mount's");
    };
    return f;
}

// ---- goto: startSlewTo, the slew command's reply spoiled ----

Family gotoFamily() {
    constexpr bool Framed = false;
    Family f;
    f.name = "goto";
    f.command = ":MS1#";
    f.replyLength = 1;
    f.prepare = [](FaultCase& c, CaseMemory&) { link(c); };
    f.act = [](FaultCase& c, CaseMemory&) {
        SkyPosition target = EastOfMeridian;
        return c.slew().startSlewTo(target.ra, target.dec);
    };
    // A reply of 0 is a rejected slew, any other but 1 a refusal: both CommandFailed.
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return guardedResult(fault, Framed, garbage);
    };
    // Within the 2 s poll interval querySlewDone answers from the cached state:
    // only an accepted slew marks the mount as slewing.
    f.checkCache = [](FaultCase& c, CaseMemory&, FaultClass fault, const std::string& garbage) {
        bool complete = false;
        const int polled = c.slew().querySlewDone(complete);
        // Garbage of "1" counts as accepted here just as in expected. An accepted slew must give
        // complete false, a failed one complete true, since the mount was never marked as slewing.
        const bool accepted = !exchangeFails(fault, Framed, garbage);
        c.require(polled == 0, "querySlewDone refreshed the status within its interval");
        c.require(complete == !accepted, accepted
                                             ? "an accepted slew shows as complete"
                                             : "a failed slew start marked the mount as slewing");
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        // A different target from the one in act, because after an accepted first slew the mount
        // may still be on its way there and has to take the new goal.
        SkyPosition target = WestOfMeridian;
        c.require(c.slew().startSlewTo(target.ra, target.dec) == 0,
                  "startSlewTo after the fault failed");
        // Starts as true so that a query that writes nothing fails the check below.
        bool complete = true;
        c.require(c.slew().querySlewDone(complete) == 0 && !complete,
                  "the new slew shows as complete");
        c.require(c.truth().slewGoal == sim::SlewGoal::SkyTarget,
                  "the mount is not slewing to the target");
    };
    return f;
}

// ---- goto follow-up: querySlewDone, its status refresh spoiled ----

Family slewFollowUpFamily() {
    constexpr bool Framed = true;
    Family f;
    f.name = "goto follow-up";
    f.command = ":GLS#";
    f.replyLength = 24;
    f.prepare = [](FaultCase& c, CaseMemory&) {
        link(c);
        // Slow, so that the mount is still on its way when the case ends.
        c.mount().alter([](sim::MountModel& model) { model.setSlewDegreesPerSecond(1.0); });
        SkyPosition target = EastOfMeridian;
        c.require(c.slew().startSlewTo(target.ra, target.dec) == 0, "the slew did not start");
        // Lets the cached status grow older than the poll interval, so that act must send ":GLS#".
        // The fault is armed only after prepare, so the status queries before it are not spoiled.
        FaultCase::letIntervalPass(PollInterval);
    };
    f.act = [](FaultCase& c, CaseMemory& m) {
        // Preset to the wrong answer: the slew is under way, so the call has to write false even
        // when its refresh fails.
        m.flag = true;
        return c.slew().querySlewDone(m.flag);
    };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return guardedResult(fault, Framed, garbage);
    };
    // complete is written even when the refresh fails: from the cached state, still slewing.
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        if (exchangeFails(fault, Framed, garbage)) {
            c.require(!m.flag, "complete is true although the cache says slewing");
        } else {
            const bool done = !slewingState(static_cast<int>(c.truth().systemState));
            c.require(m.flag == done, "complete is not what the status reply said");
        }
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        FaultCase::letIntervalPass(PollInterval);
        bool complete = false;
        c.require(c.slew().querySlewDone(complete) == 0, "querySlewDone after the fault failed");
        // The mount itself is asked, as it may still be slewing or, after a reboot, be in some
        // other state. Either way complete must be the opposite of slewing.
        const int state = static_cast<int>(c.truth().systemState);
        c.require(complete == !slewingState(state),
                  "complete is not the mount's state " + std::to_string(state));
        c.require(c.slew().finishSlew() == 0, "finishSlew failed");
    };
    return f;
}

// ---- sync: syncPosition, the Dec target's reply spoiled ----

Family syncFamily() {
    constexpr bool Framed = false;
    Family f;
    f.name = "sync";
    // A head without '#', so the rule matches the command whatever declination follows it.
    f.command = ":Sd";
    f.replyLength = 1;
    f.prepare = [](FaultCase& c, CaseMemory&) {
        link(c);
        // Starts the mount 6 h of RA away from the sync target, far beyond the 0.01 h tolerance,
        // so checkCache can tell from the mount's own position whether the sync happened.
        c.placeMount(EastOfMeridian);
    };
    f.act = [](FaultCase& c, CaseMemory&) {
        SkyPosition target = WestOfMeridian;
        return c.sync().syncPosition(target.ra, target.dec);
    };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return guardedResult(fault, Framed, garbage);
    };
    // A failed Dec target stops the sync before ":CM#": the mount still points where it did.
    f.checkCache = [](FaultCase& c, CaseMemory&, FaultClass fault, const std::string& garbage) {
        const sim::MountState truth = c.truth();
        // The tolerance leaves room for sky drift during a time-out: 0.01 h of RA is 36 s of
        // sidereal motion, and one exchange waits about one second.
        const SkyPosition expected =
            exchangeFails(fault, Framed, garbage) ? EastOfMeridian : WestOfMeridian;
        c.require(
            near(truthRa(truth), expected.ra, 0.01) && near(truthDec(truth), expected.dec, 0.01),
            exchangeFails(fault, Framed, garbage) ? "the mount was synced after a failed target"
                                                  : "the mount was not synced");
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        SkyPosition target = WestOfMeridian;
        c.require(c.sync().syncPosition(target.ra, target.dec) == 0,
                  "syncPosition after the fault failed");
        const sim::MountState truth = c.truth();
        c.require(near(truthRa(truth), target.ra, 0.01) && near(truthDec(truth), target.dec, 0.01),
                  "the mount was not synced");
    };
    return f;
}

// ---- tracking: reportTrackingRates, its status refresh spoiled ----

void checkRatesAreTheMounts(FaultCase& c, bool on, double ra, double dec, const char* when) {
    const sim::MountState truth = c.truth();
    const bool tracking = trackingState(static_cast<int>(truth.systemState));
    // The report gives how far the mount's RA rate falls short of sidereal: a stopped mount lacks
    // the whole 15.041, rate code 1 lacks 0.549, and any other code lacks nothing. Whether it
    // tracks is tested first, so the rate code of a stopped mount does not count.
    const double shortfall = !tracking                     ? SiderealRate
                             : truth.trackingRateCode == 1 ? LunarShortfall
                                                           : 0.0;
    c.require(on == tracking && ra == shortfall && dec == 0.0,
              std::string(when) + ": tracking " + (on ? "on" : "off") + " at " + shown(ra) +
                  " is not the mount's");
}

Family trackingFamily() {
    constexpr bool Framed = true;
    Family f;
    f.name = "tracking";
    f.command = ":GLS#";
    f.replyLength = 24;
    f.prepare = [](FaultCase& c, CaseMemory& m) {
        c.mount().alter([](sim::MountModel& model) { return model.setTracking(true); });
        link(c);
        double dec = 0.0;
        c.tracking().reportTrackingRates(m.flag, m.ra, dec);
        checkRatesAreTheMounts(c, m.flag, m.ra, dec, "before the fault");
        // Changes the rate behind the driver's back after the first report was noted. From here a
        // cached answer still equals m.flag and m.ra, while a fresh one shows 0.549; the pause
        // below makes act ask the mount.
        c.mount().alter([](sim::MountModel& model) { return model.setTrackingRateCode(1); });
        FaultCase::letIntervalPass(TrackingInterval);
    };
    f.act = [](FaultCase& c, CaseMemory& m) {
        double dec = 0.0;
        // The new report goes into answer and number, apart from the first one in flag and ra, so
        // checkCache can compare the two.
        return c.tracking().reportTrackingRates(m.answer, m.number, dec);
    };
    // The report never fails: a failed refresh leaves the cached state in use.
    f.expected = [](FaultClass, const std::string&) { return 0; };
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        if (exchangeFails(fault, Framed, garbage))
            c.require(m.answer == m.flag && m.number == m.ra,
                      "a failed refresh changed the reported rates");
        else if (fault == FaultClass::ExtraBytes)
            c.require(m.answer && m.number == LunarShortfall,
                      "the report is not the lunar rate the mount runs at");
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        // A failed refresh may leave the old state in use for a full interval; waiting it out
        // makes the next report come from the mount.
        FaultCase::letIntervalPass(TrackingInterval);
        bool on = false;
        double ra = -1.0, dec = -1.0;
        c.require(c.tracking().reportTrackingRates(on, ra, dec) == 0,
                  "reportTrackingRates after the fault failed");
        checkRatesAreTheMounts(c, on, ra, dec, "after the fault");
    };
    return f;
}

// ---- park and unpark: queryParkDone, its status refresh spoiled ----

Family parkFamily() {
    constexpr bool Framed = true;
    Family f;
    f.name = "park and unpark";
    f.command = ":GLS#";
    f.replyLength = 24;
    f.prepare = [](FaultCase& c, CaseMemory&) {
        link(c);
        c.require(c.park().beginPark() == 0, "beginPark failed");
        // Parking must be finished before the fault is armed. The mount is then parked while the
        // driver has not yet decoded a status that says so, which lets checkCache tell a kept flag
        // from a refreshed one.
        c.require(awaitMount(c,
                             [](const sim::MountState& s) {
                                 return s.systemState == sim::SystemState::Parked;
                             }),
                  "the mount did not park");
        FaultCase::letIntervalPass(PollInterval);
    };
    f.act = [](FaultCase& c, CaseMemory& m) {
        // Preset to true, so a failed refresh passes only if the call really writes false.
        m.flag = true;
        return c.park().queryParkDone(m.flag);
    };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return guardedResult(fault, Framed, garbage);
    };
    // A failed refresh gives complete false; within the next 2 s the last decoded flag answers.
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        // Starts as the opposite of what both branches want, so a query that reports success
        // without writing its output is caught. After a failure m.flag is false and again goes
        // from true to false; after a whole reply it goes from false to true.
        bool again = !m.flag;
        const int cached = c.park().queryParkDone(again);
        if (exchangeFails(fault, Framed, garbage)) {
            c.require(!m.flag, "complete is true after a failed refresh");
            c.require(cached == 0 && !again, "the parked flag changed without a status reply");
        } else {
            c.require(m.flag && cached == 0 && again, "complete is not what the status reply said");
        }
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        FaultCase::letIntervalPass(PollInterval);
        bool complete = false;
        c.require(c.park().queryParkDone(complete) == 0, "queryParkDone after the fault failed");
        c.require(complete == (c.truth().systemState == sim::SystemState::Parked),
                  "complete is not the mount's state");
        // The capability comes back through a void pointer, and static_cast makes no adjustment,
        // so the driver must have stored exactly an UnparkInterface pointer. If nothing is stored
        // the answer stays null and the check below reports it.
        auto* unpark = [&]() -> UnparkInterface* {
            void* answer = nullptr;
            c.driver().lookupCapability("org.x2.UnparkInterface/1", &answer);
            return static_cast<UnparkInterface*>(answer);
        }();
        c.require(unpark != nullptr && unpark->beginUnpark() == 0, "beginUnpark failed");
        // There is no wait here: the mount must have left the parked state by the time beginUnpark
        // returns.
        c.require(c.truth().systemState != sim::SystemState::Parked, "the mount is still parked");
    };
    return f;
}

// ---- jog: startOpenLoopMove, its status refresh spoiled ----

Family jogFamily() {
    constexpr bool Framed = true;
    Family f;
    f.name = "jog";
    f.command = ":GLS#";
    f.replyLength = 24;
    f.prepare = [](FaultCase& c, CaseMemory& m) {
        link(c);
        // The baseline for the byte count in checkCache, taken after the handshake so that only
        // the traffic of act comes on top of it.
        m.bytesHeard = c.mount().bytesReceived();
    };
    f.act = [](FaultCase& c, CaseMemory&) {
        std::int32_t east = 2;
        int fastest = 6;
        return c.jog().startOpenLoopMove(east, fastest);
    };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return guardedResult(fault, Framed, garbage);
    };
    // A failed status query stops the move before anything else is sent.
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        // The index must be kept in the failed cases too, so the driver has to store it whether or
        // not the status query succeeds.
        c.require(c.jog().openLoopRateSelected() == 6, "the rate index was not kept");
        if (exchangeFails(fault, Framed, garbage)) {
            // The query is 5 bytes long. With 100 bytes heard before, 105 are allowed, and a 106th
            // within 300 ms means that a rate or move command followed the failed query.
            const std::uint64_t statusOnly = m.bytesHeard + std::strlen(":GLS#");
            c.require(!c.mount().awaitBytesReceived(statusOnly + 1, 300ms),
                      "more than the status query went out");
        } else {
            c.require(awaitMount(c, [](const sim::MountState& s) { return s.raJog == 1; }),
                      "the mount did not move east");
        }
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        // The other direction and another rate than in act. After ExtraBytes the mount is already
        // moving east, so raJog has to turn from 1 to -1 and a leftover of the first move cannot
        // pass.
        std::int32_t west = 3;
        int rate = 2;
        c.require(c.jog().startOpenLoopMove(west, rate) == 0,
                  "startOpenLoopMove after the fault failed");
        c.require(awaitMount(c, [](const sim::MountState& s) { return s.raJog == -1; }),
                  "the mount did not move west");
        c.require(c.jog().endOpenLoopMove() == 0, "endOpenLoopMove failed");
        c.require(c.truth().raJog == 0, "the mount did not stop");
    };
    return f;
}

// ---- dialog actions, pressed in the settings dialog and confirmed ----

struct DialogAction {
    const char* button;
    // Must match the message up to and including the space after the colon, since the number is
    // read from the character right behind it.
    const char* errorPrefix;  // its message box text before the code
    // May be empty for an action that needs no input; runDialogAction tests it before the call.
    std::function<void(headless::HeadlessDialog&)> fillWidgets;
};

// Runs the settings dialog once: the user presses the button and confirms.
// The action's code, as its error message shows it (0: no message).
int runDialogAction(FaultCase& c, const DialogAction& action) {
    // Scripted before the settings dialog runs, because the confirmation opens while the button
    // press inside whileOpen is still being handled.
    headless::ScriptedDialog confirm;
    confirm.okPressed = true;
    c.gui().script("TolvaneConf.ui", confirm);
    headless::ScriptedDialog settings;
    settings.whileOpen = [&](headless::HeadlessDialog& dialog) {
        if (action.fillWidgets) action.fillWidgets(dialog);
        dialog.press(action.button);
    };
    c.gui().script("Tolvane.ui", settings);
    c.require(c.settingsDialog().runSettingsDialog() == 0, "the settings dialog did not run");
    const headless::HeadlessDialog* shown = c.gui().last("Tolvane.ui");
    // -1 is not among the results that controllerResult gives, so a dialog that never opened
    // cannot pass for an expected failure.
    if (shown == nullptr) return -1;
    for (const headless::MessageBoxShown& box : shown->exchange().messageBoxes()) {
        // rfind with position 0 is a test for a leading prefix. "Error setting UTC offset : 3"
        // gives 3; a box with other text is recorded as a problem and gives -1. The first box
        // decides.
        if (box.text.rfind(action.errorPrefix, 0) == 0)
            return std::atoi(box.text.c_str() + std::strlen(action.errorPrefix));
        c.require(false, "unexpected message \"" + box.title + ": " + box.text + "\"");
        return -1;
    }
    return 0;
}

// Flip at 12 degrees past the meridian.
const DialogAction MeridianAction{
    "pushButton_9", "Error setting meridian treatment : ", [](headless::HeadlessDialog& dialog) {
        dialog.tick("meridianStop", false);
        dialog.tick("meridianFlip", true);
        dialog.setIntValue("merdianDegrees", 12);
    }};

Family meridianActionFamily() {
    constexpr bool Framed = false;
    Family f;
    f.name = "dialog meridian";
    f.command = ":SMT";
    f.replyLength = 1;
    f.prepare = [](FaultCase& c, CaseMemory& m) {
        link(c);
        // The value that must survive a failed action. A successful one replaces it with 12 / 15 =
        // 0.8 h.
        m.number = c.geometry().reportFlipHourAngle();
    };
    f.act = [](FaultCase& c, CaseMemory&) { return runDialogAction(c, MeridianAction); };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return controllerResult(fault, Framed, garbage);
    };
    f.checkCache = [](FaultCase& c, CaseMemory& m, FaultClass fault, const std::string& garbage) {
        const double flip = c.geometry().reportFlipHourAngle();
        c.require(flip == (exchangeFails(fault, Framed, garbage) ? m.number : 12.0 / 15.0),
                  "the flip hour angle is " + shown(flip));
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        c.require(runDialogAction(c, MeridianAction) == 0,
                  "the meridian action after the fault failed");
        c.require(c.geometry().reportFlipHourAngle() == 12.0 / 15.0,
                  "the flip hour angle did not follow");
        // The driver's own figure has been checked above; this asks the mount, so a value changed
        // only on the host's side does not pass.
        const sim::MountState truth = c.truth();
        c.require(truth.meridianTreatment == 1 && truth.meridianDegrees == 12,
                  "the mount did not take the treatment");
    };
    return f;
}

// The host's clock (this year) against the mount's (2023): the date went out when it jumped.
constexpr double ThisDecadeMillis = 8.0e11;  // 2025-05 in ms since J2000

// The push takes nothing from the widgets, hence the null fillWidgets.
const DialogAction TimePushAction{"pushButton_6", "Error setting UTC offset : ", nullptr};

Family timePushFamily() {
    constexpr bool Framed = false;
    Family f;
    f.name = "dialog time";
    f.command = ":SG";
    f.replyLength = 1;
    f.prepare = [](FaultCase& c, CaseMemory&) {
        // Switched on so that the push, which sends it as off, leaves a visible trace even when
        // the offset after it fails.
        c.mount().alter([](sim::MountModel& model) { return model.setDaylightSaving(true); });
        link(c);
    };
    f.act = [](FaultCase& c, CaseMemory&) { return runDialogAction(c, TimePushAction); };
    f.expected = [](FaultClass fault, const std::string& garbage) {
        return controllerResult(fault, Framed, garbage);
    };
    // Daylight saving went out first and stays; a failed offset stops the date.
    f.checkCache = [](FaultCase& c, CaseMemory&, FaultClass fault, const std::string& garbage) {
        // The threshold separates the two clocks: all of 2023 lies below 7.6e11 ms since J2000,
        // under the 8.0e11 that a date from the host exceeds. The mount's clock therefore shows
        // whether the date was sent.
        const sim::MountState truth = c.truth();
        c.require(!truth.daylightSaving, "daylight saving was not sent before the offset");
        c.require(
            (truth.millisSinceJ2000 > ThisDecadeMillis) == !exchangeFails(fault, Framed, garbage),
            exchangeFails(fault, Framed, garbage) ? "the date went out after a failed offset"
                                                  : "the date did not go out");
    };
    f.recover = [](FaultCase& c, CaseMemory&) {
        c.require(runDialogAction(c, TimePushAction) == 0, "the time push after the fault failed");
        const sim::MountState truth = c.truth();
        c.require(truth.utcOffset == "+060", "the mount's UTC offset is " + truth.utcOffset);
        c.require(truth.millisSinceJ2000 > ThisDecadeMillis, "the mount's clock was not set");
    };
    return f;
}

}  // namespace

const std::vector<Family>& families() {
    // Built on the first call and never changed, so references into it stay valid for the whole
    // run. Seven threads call the lambdas of one family at once: they must hold no state of their
    // own and keep what they remember in FaultCase and CaseMemory. The suite picks families by
    // index, and their names, stripped to letters and digits, become test names, so these must
    // stay distinct.
    static const std::vector<Family> all = {
        linkFamily(),     positionFamily(), gotoFamily(), slewFollowUpFamily(),   syncFamily(),
        trackingFamily(), parkFamily(),     jogFamily(),  meridianActionFamily(), timePushFamily(),
    };
    return all;
}

}  // namespace tolvane::faults
