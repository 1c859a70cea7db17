// Guide pulses and MoveAxis: both axes at once, each stopped alone.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "alpaca/axes.h"
#include "alpaca/member_table.h"
#include "alpaca/telescope_checks.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

constexpr double SecondsPerHour = 3600.0;
// An index into the same list of speeds that moveAxis searches; a guide pulse uses its first
// entry.
constexpr int GuideRateIndex = 0;
// How near a MoveAxis rate must come to one of the mount's speeds.
constexpr double RateTolerance = 1e-6;
constexpr int RateNameSize = 32;

double degreesPerSecond(double siderealMultiple) {
    return siderealMultiple * SiderealRate / SecondsPerHour;
}

// The mount's seven speeds, degrees per second, from the plug-in's names ("8x").
std::vector<double> moveSpeeds(host::PluginMount& plugin) {
    std::vector<double> speeds;
    OpenLoopMoveInterface& moves = plugin.moves();
    const int count = moves.openLoopRateCount();
    for (int index = 0; index < count; ++index) {
        char name[RateNameSize] = {};
        // One less than the buffer, which is zero-filled, so the last byte stays as the
        // terminator.
        int size = RateNameSize - 1;
        int asked = index;
        // The list ends at the first name that cannot be read, with no entry skipped, so a
        // position in it is also the plug-in's rate index. moveAxis depends on that.
        if (moves.rateNameFromIndexOpenLoopMove(asked, name, size) != result::Ok) break;
        char* end = nullptr;
        const double multiple = std::strtod(name, &end);
        // strtod leaves end at the first character it did not use: "8x" gives 8 with end on the x.
        // With no number end stays at name, and a name without the x right after the number is
        // refused too.
        if (end == name || *end != 'x') break;
        speeds.push_back(degreesPerSecond(multiple));
    }
    return speeds;
}

// Tells an axis the mount lacks (2) from a number that is no axis at all. axisRates and
// canmoveaxis answer for axis 2 before they call this, so that refusal reaches clients through
// moveAxis.
MemberReply axisProblem(std::int64_t axis) {
    if (axis == RaAxis || axis == DecAxis) return doneReply();
    if (axis == 2)
        return errorReply(error_number::NotImplemented, "the mount has no tertiary axis");
    return errorReply(error_number::InvalidValue,
                      "Axis " + std::to_string(axis) + " is not 0 (RA), 1 (Dec) or 2");
}

// Starts a pulse and answers at once, without waiting for its end; the end time goes into the
// session's motion state, where later calls find it. Bad parameters are refused before the command
// begins.
MemberReply pulseGuide(const MemberCall& call) {
    const std::int64_t direction = call.parameters.integer("Direction");
    const std::int64_t duration = call.parameters.integer("Duration");
    if (direction < move_direction::North || direction > move_direction::West)
        return errorReply(error_number::InvalidValue,
                          "Direction " + std::to_string(direction) +
                              " is not 0 north, 1 south, 2 east or 3 west");
    if (duration < 0)
        return errorReply(error_number::InvalidValue,
                          "Duration " + std::to_string(duration) + " ms is negative");
    DeviceSession& session = call.session;
    return session.command([&](host::PluginMount& plugin) {
        const int axis = axisOfDirection(static_cast<int>(direction));
        const MotionState motion = session.motion();
        if (motion.slewing || motion.parking || motion.unparking)
            return errorReply(error_number::InvalidOperation,
                              "the mount is slewing; a pulse would not guide");
        // This and the next check look at the pulse's own axis alone, so a pulse in RA may start
        // while one in Dec still runs.
        if (motion.axisRate[axis] != 0.0)
            return errorReply(error_number::InvalidOperation,
                              "the axis moves by hand (MoveAxis): stop the move first");
        if (motion.pulseEnds[axis])
            return errorReply(error_number::InvalidOperation,
                              "a pulse on this axis runs: wait for its end");
        // A pulse of no length succeeds without moving anything, but only after the checks above,
        // so it is refused in the same states as a real one.
        if (duration == 0) return doneReply();
        const int started = plugin.guiding().startAxisMove(static_cast<int>(direction),
                                                           GuideRateIndex);
        if (started != result::Ok) return session.refusal(started);
        // The clock is read after the mount has accepted the move, so the time taken by the start
        // command does not shorten the pulse.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(duration);
        // Recorded only after a successful start; otherwise a refused pulse would block the axis
        // for later ones.
        session.update([axis, end](MotionState& state) { state.pulseEnds[axis] = end; });
        return doneReply();
    });
}

// Starts, changes or stops a steady move of one axis. The sign of the rate gives the direction and
// its size must match one of the mount's speeds; zero stops the axis.
MemberReply moveAxis(const MemberCall& call) {
    const std::int64_t axisNumber = call.parameters.integer("Axis");
    const double rate = call.parameters.number("Rate");
    const MemberReply badAxis = axisProblem(axisNumber);
    if (failed(badAxis)) return badAxis;
    // NaN and infinity are refused first, as neither can be matched with a speed or recorded as a
    // rate.
    if (!std::isfinite(rate))
        return errorReply(error_number::InvalidValue, "Rate is not a finite number");
    const int axis = static_cast<int>(axisNumber);
    DeviceSession& session = call.session;
    return session.command([&](host::PluginMount& plugin) {
        const MotionState motion = session.motion();
        // An unpark under way is let through here although the snapshot may still say parked; a
        // nonzero rate then meets the slewing check further down.
        if (motion.parking || (session.snapshot().parked && !motion.unparking))
            return errorReply(error_number::InvalidWhileParked, "the mount is parked: unpark first");
        // The stop is handled before the speed, slew and pulse checks, so none of them can keep a
        // client from stopping the axis.
        if (rate == 0.0) {
            const int stopped = plugin.guiding().endAxisMove(pluginAxisOf(axis));
            // The recorded rate is cleared whatever the plug-in answered, and a refusal is passed
            // to the client after that.
            session.update([axis](MotionState& state) { state.axisRate[axis] = 0.0; });
            if (stopped != result::Ok) return session.refusal(stopped);
            return doneReply();
        }
        const std::vector<double> speeds = moveSpeeds(plugin);
        int rateIndex = -1;
        for (std::size_t index = 0; index < speeds.size(); ++index)
            if (std::fabs(std::fabs(rate) - speeds[index]) <= RateTolerance)
                rateIndex = static_cast<int>(index);
        if (rateIndex < 0)
            return errorReply(error_number::InvalidValue,
                              "Rate " + std::to_string(rate) +
                                  " degrees per second is none of the mount's speeds (AxisRates)");
        // Comes after the speed check, so a rate the mount does not have is reported as
        // InvalidValue even during a slew.
        if (motion.slewing || motion.unparking)
            return errorReply(error_number::InvalidOperation,
                              "the mount is slewing: wait for the end of the slew, or abort it");
        if (motion.pulseEnds[axis])
            return errorReply(error_number::InvalidOperation,
                              "a guide pulse on this axis runs: wait for its end");
        // A move already running on this axis is no obstacle: the new speed or direction is sent
        // without a stop in between, and the recorded rate is replaced.
        const int started = plugin.guiding().startAxisMove(directionOf(axis, rate > 0.0), rateIndex);
        if (started != result::Ok) return session.refusal(started);
        // Keeps the signed rate; a value other than zero marks the axis as moving, which
        // pulseGuide checks before it starts a pulse.
        session.update([axis, rate](MotionState& state) { state.axisRate[axis] = rate; });
        return doneReply();
    });
}

MemberReply axisRates(const MemberCall& call) {
    const std::int64_t axis = call.parameters.integer("Axis");
    // The missing third axis has an empty list of rates, where moveAxis answers NotImplemented for
    // it.
    if (axis == 2) return valueReply(nlohmann::json::array());
    const MemberReply badAxis = axisProblem(axis);
    if (failed(badAxis)) return badAxis;
    nlohmann::json rates = nlohmann::json::array();
    // The mount has separate speeds and no continuous range, so each becomes a range whose minimum
    // and maximum are equal.
    for (const double speed : moveSpeeds(call.session.plugin()))
        rates.push_back({{"Minimum", speed}, {"Maximum", speed}});
    return valueReply(rates);
}

// Serves both the RA and the Dec member, as the plug-in reports one multiple for the two.
MemberReply guideRate(const MemberCall& call) {
    double multiple = 0.0;
    const int read = call.session.plugin().guiding().reportGuideRate(multiple);
    if (read != result::Ok) return call.session.refusal(read);
    return valueReply(degreesPerSecond(multiple));
}

}  // namespace

void addGuidingMembers(MemberTable& table) {
    table.add("pulseguide", Verb::Put, Needs::Link, pulseGuide);
    table.add("ispulseguiding", Verb::Get, Needs::Link, [](const MemberCall& call) {
        return valueReply(call.session.motion().pulseGuiding());
    });
    for (const char* name : {"guideraterightascension", "guideratedeclination"}) {
        table.add(name, Verb::Get, Needs::Link, guideRate);
        // Setting needs no link, because the refusal is the same whether or not a mount is
        // connected; reading asks the plug-in and does need one.
        table.add(name, Verb::Put, Needs::Nothing, [](const MemberCall&) {
            return errorReply(error_number::NotImplemented,
                              "the guide speed is the mount's 1x: it cannot be set");
        });
    }
    table.add("moveaxis", Verb::Put, Needs::Link, moveAxis);
    table.add("axisrates", Verb::Get, Needs::Nothing, axisRates);
    // Axis 2 is a valid question with the answer false; other unknown numbers are an error, so
    // true is left for RA and Dec.
    table.add("canmoveaxis", Verb::Get, Needs::Nothing, [](const MemberCall& call) {
        const std::int64_t axis = call.parameters.integer("Axis");
        if (axis == 2) return valueReply(false);
        const MemberReply badAxis = axisProblem(axis);
        if (failed(badAxis)) return badAxis;
        return valueReply(true);
    });
}

}  // namespace tolvane::alpaca
