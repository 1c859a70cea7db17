// Tracking, the four drive rates, the RA offset on sidereal and the Dec rate.
#include <cmath>

#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/telescope_checks.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::alpaca {
namespace {

MemberReply setTracking(const MemberCall& call) {
    return call.session.setTracking(call.parameters.boolean("Tracking"));
}

// While the mount tracks the rate is set at once; while it stands still it
// waits for Tracking, which must not start it.
MemberReply setDriveRate(const MemberCall& call) {
    const std::int64_t rate = call.parameters.integer("TrackingRate");
    // The check runs on the 64-bit value, ahead of the cast to int. Cast first, 4294967296 would
    // wrap to 0 and pass as sidereal.
    if (rate < 0 || rate >= drive_rate::Count)
        return errorReply(error_number::InvalidValue,
                          "TrackingRate " + std::to_string(rate) +
                              " is not offered: 0 sidereal, 1 lunar, 2 solar, 3 King");
    // A new rate starts without an offset.
    return call.session.chooseDriveRate(static_cast<int>(rate), 0.0);
}

// Seconds of RA per sidereal second on top of sidereal: the mount's custom
// ratio is 1 + the offset.
MemberReply setRaOffset(const MemberCall& call) {
    const double offset = call.parameters.number("RightAscensionRate");
    // NaN compares false with both bounds, so only isfinite keeps it out. The lower bound is
    // allowed and the upper one is not. An offset of -0.5 gives ratio 0.5 and passes; -1 gives
    // ratio 0 and is refused.
    if (!std::isfinite(offset) || 1.0 + offset < SlowestCustomRatio ||
        1.0 + offset >= FastestCustomRatio)
        return errorReply(error_number::InvalidValue,
                          "RightAscensionRate " + std::to_string(offset) +
                              " is outside what the mount's custom rate takes (ratio 0.0001 "
                              "to 9.9999 of sidereal)");
    // The state is looked at after the range, so a value out of range gets InvalidValue whatever
    // the drive rate is.
    const MotionState motion = call.session.motion();
    if (motion.driveRate != drive_rate::Sidereal)
        return errorReply(error_number::InvalidOperation,
                          std::string("RightAscensionRate is an offset on the sidereal rate; "
                                      "the rate is ") +
                              driveRateName(motion.driveRate) + ": set TrackingRate 0 first");
    // Rate and offset go in together, through the same call as setDriveRate. Because that one
    // passes 0.0, a client that puts TrackingRate 0 again asks for sidereal without its offset.
    return call.session.chooseDriveRate(drive_rate::Sidereal, offset);
}

}  // namespace

void addTrackingMembers(MemberTable& table) {
    table.add("tracking", Verb::Get, Needs::Link, [](const MemberCall& call) {
        const host::MountSnapshot mount = call.session.snapshot();
        // A snapshot whose poll has a problem is answered with that problem, not with a tracking
        // flag that may not hold.
        const MemberReply unread = pollProblem(mount);
        if (failed(unread)) return unread;
        return valueReply(mount.tracking);
    });
    table.add("tracking", Verb::Put, Needs::Link, setTracking);
    table.add("trackingrate", Verb::Get, Needs::Link,
              [](const MemberCall& call) { return valueReply(call.session.motion().driveRate); });
    table.add("trackingrate", Verb::Put, Needs::Link, setDriveRate);
    // The list is fixed and the handler does not touch the session, so it needs no link.
    table.add("trackingrates", Verb::Get, Needs::Nothing, [](const MemberCall&) {
        return valueReply(nlohmann::json::array(
            {drive_rate::Sidereal, drive_rate::Lunar, drive_rate::Solar, drive_rate::King}));
    });
    table.add("rightascensionrate", Verb::Get, Needs::Link, [](const MemberCall& call) {
        const MotionState motion = call.session.motion();
        // Under lunar, solar or King the offset reads 0, in step with setRaOffset, which refuses
        // to set one there.
        return valueReply(motion.driveRate == drive_rate::Sidereal ? motion.raOffset : 0.0);
    });
    table.add("rightascensionrate", Verb::Put, Needs::Link, setRaOffset);
    table.add("declinationrate", Verb::Get, Needs::Link,
              [](const MemberCall&) { return valueReply(0.0); });
    table.add("declinationrate", Verb::Put, Needs::Link, [](const MemberCall& call) {
        const double rate = call.parameters.number("DeclinationRate");
        // Zero asks for what the mount does already, so a client that clears its rates gets a
        // success. Any other value, NaN included, falls through to the error.
        if (rate == 0.0) return doneReply();
        return errorReply(error_number::NotImplemented,
                          "the mount does not track in declination: DeclinationRate stays 0");
    });
}

}  // namespace tolvane::alpaca
