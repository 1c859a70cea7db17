// Guide pulses and MoveAxis: both axes at once, each stopped alone.
#include <cmath>
#include <string>

#include "alpaca/axes.h"
#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/telescope_checks.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::alpaca {
namespace {

// The longest pulse taken: a guider's pulses last well under a second, a
// calibration's a few seconds.
constexpr std::int64_t LongestPulseMs = 30000;

// Sorts an axis number three ways: 0 and 1 pass, 2 is an axis this mount lacks (NotImplemented),
// and others, such as 3 or -1, are InvalidValue. Members with a proper answer for axis 2 must give
// it before calling this.
MemberReply axisProblem(std::int64_t axis) {
    if (axis == RaAxis || axis == DecAxis) return doneReply();
    if (axis == 2)
        return errorReply(error_number::NotImplemented, "the mount has no tertiary axis");
    return errorReply(error_number::InvalidValue,
                      "Axis " + std::to_string(axis) + " is not 0 (RA), 1 (Dec) or 2");
}

MemberReply pulseGuide(const MemberCall& call) {
    const std::int64_t direction = call.parameters.integer("Direction");
    const std::int64_t duration = call.parameters.integer("Duration");
    // Relies on North being the lowest and West the highest direction value; after it the cast to
    // int below cannot change the number.
    if (direction < move_direction::North || direction > move_direction::West)
        return errorReply(error_number::InvalidValue,
                          "Direction " + std::to_string(direction) +
                              " is not 0 north, 1 south, 2 east or 3 west");
    // Both ends are allowed: 0 and 30000 ms pass, -1 and 30001 are refused.
    if (duration < 0 || duration > LongestPulseMs)
        return errorReply(error_number::InvalidValue,
                          "Duration " + std::to_string(duration) + " ms is outside 0 to " +
                              std::to_string(LongestPulseMs) + " ms");
    return call.session.pulse(static_cast<int>(direction), duration);
}

MemberReply moveAxis(const MemberCall& call) {
    const std::int64_t axisNumber = call.parameters.integer("Axis");
    const double rate = call.parameters.number("Rate");
    const MemberReply badAxis = axisProblem(axisNumber);
    // The axis is settled before it is cast to int, so a 64-bit number cannot be cut down to a
    // valid axis: 4294967296 is refused here rather than becoming 0.
    if (failed(badAxis)) return badAxis;
    if (!std::isfinite(rate))
        return errorReply(error_number::InvalidValue, "Rate is not a finite number");
    return call.session.moveAxis(static_cast<int>(axisNumber), rate, call.clientId);
}

MemberReply axisRates(const MemberCall& call) {
    const std::int64_t axis = call.parameters.integer("Axis");
    // An empty list is the answer for the missing axis, so it is given before axisProblem would
    // make it an error.
    if (axis == 2) return valueReply(nlohmann::json::array());
    const MemberReply badAxis = axisProblem(axis);
    if (failed(badAxis)) return badAxis;
    nlohmann::json rates = nlohmann::json::array();
    // Each jog speed becomes a range of zero width, so a client sees separate speeds with nothing
    // between them: 0.5 gives Minimum 0.5 and Maximum 0.5.
    for (const double speed : call.session.speeds().jog)
        rates.push_back({{"Minimum", speed}, {"Maximum", speed}});
    return valueReply(rates);
}

}  // namespace

void addGuidingMembers(MemberTable& table) {
    table.add("pulseguide", Verb::Put, Needs::Link, pulseGuide);
    table.add("ispulseguiding", Verb::Get, Needs::Link, [](const MemberCall& call) {
        return valueReply(call.session.motion().pulseGuiding());
    });
    // One guide speed serves both axes, so the two names share their handlers. The Put needs no
    // link because nothing is sent.
    for (const char* name : {"guideraterightascension", "guideratedeclination"}) {
        table.add(name, Verb::Get, Needs::Link, [](const MemberCall& call) {
            return valueReply(call.session.speeds().guide);
        });
        table.add(name, Verb::Put, Needs::Nothing, [](const MemberCall&) {
            return errorReply(error_number::NotImplemented,
                              "the guide speed is the mount's 1x: it cannot be set");
        });
    }
    table.add("moveaxis", Verb::Put, Needs::Link, moveAxis);
    table.add("axisrates", Verb::Get, Needs::Nothing, axisRates);
    table.add("canmoveaxis", Verb::Get, Needs::Nothing, [](const MemberCall& call) {
        const std::int64_t axis = call.parameters.integer("Axis");
        // As in axisRates, 2 is answered before axisProblem: false for 2, true for 0 and 1,
        // InvalidValue for 3.
        if (axis == 2) return valueReply(false);
        const MemberReply badAxis = axisProblem(axis);
        if (failed(badAxis)) return badAxis;
        return valueReply(true);
    });
}

}  // namespace tolvane::alpaca
