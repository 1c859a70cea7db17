// Where the telescope points, slews, syncs, the abort and the targets.
#include <cmath>

#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/server_context.h"
#include "alpaca/telescope_checks.h"
#include "host/sky_geometry.h"
#include "host/sky_time.h"

namespace tolvane::alpaca {
namespace {

// Alpaca's values.
constexpr int AlignmentGermanPolar = 2;
constexpr int EquatorialTopocentric = 1;
constexpr int PierEast = 0;
constexpr int PierWest = 1;

MemberReply notImplemented(const std::string& why) {
    return errorReply(error_number::NotImplemented, why);
}

// Checks the coordinates before the session sees them. It has the same signature as syncTo, so
// that withTarget can be given either one.
MemberReply slewTo(const MemberCall& call, double ra, double dec) {
    const MemberReply refused = coordinatesProblem(ra, dec);
    if (failed(refused)) return refused;
    return call.session.slew(ra, dec);
}

// The same range check as for a slew, so a sync to RA 24 or Dec 91 is refused before it reaches
// the session.
MemberReply syncTo(const MemberCall& call, double ra, double dec) {
    const MemberReply refused = coordinatesProblem(ra, dec);
    if (failed(refused)) return refused;
    return call.session.sync(ra, dec);
}

// The target both were given, or ValueNotSet.
MemberReply withTarget(const MemberCall& call,
                       MemberReply (*act)(const MemberCall&, double, double)) {
    // Works on its own copy of the motion state, so the targets tested are the targets used even
    // if another request changes them meanwhile.
    const MotionState motion = call.session.motion();
    // One target alone is not enough: with only the RA set, the reply is ValueNotSet and neither a
    // slew nor a sync is begun.
    if (!motion.targetRightAscension || !motion.targetDeclination)
        return errorReply(error_number::ValueNotSet,
                          "set TargetRightAscension and TargetDeclination first");
    return act(call, *motion.targetRightAscension, *motion.targetDeclination);
}

// Reads one field of the snapshot, chosen by a member pointer, so that the poll check is written
// once. RA has its own reader because it must also be wrapped.
MemberReply position(const MemberCall& call, double host::MountSnapshot::*field) {
    const host::MountSnapshot mount = call.session.snapshot();
    const MemberReply unread = pollProblem(mount);
    if (failed(unread)) return unread;
    return valueReply(mount.*field);
}

// 0 <= RA < 24, as Alpaca has it: the mount's 23:59:59.99 can round to 24 h.
MemberReply rightAscension(const MemberCall& call) {
    const host::MountSnapshot mount = call.session.snapshot();
    const MemberReply unread = pollProblem(mount);
    if (failed(unread)) return unread;
    // The remainder keeps the sign of its input: 24.0 becomes 0.0 and 25.5 becomes 1.5, but -0.5
    // stays -0.5 and needs the 24 added below to become 23.5.
    double hours = std::fmod(mount.rightAscension, 24.0);
    if (hours < 0.0) hours += 24.0;
    // Adding 24 to a tiny negative remainder, such as -1e-17, rounds to exactly 24.0, which is
    // outside the range; it is answered as 0.
    return valueReply(hours >= 24.0 ? 0.0 : hours);
}

// Works out altitude and azimuth together from the mount's RA and Dec, the session's clock and the
// site, then returns the one asked for.
MemberReply horizontal(const MemberCall& call, bool altitude) {
    const host::MountSnapshot mount = call.session.snapshot();
    const MemberReply unread = pollProblem(mount);
    if (failed(unread)) return unread;
    // Longitude sets the sidereal time and latitude the horizon, so without a site there is no
    // answer. The poll is checked first, so when both fail the client hears of the poll.
    const MemberReply noSite = siteProblem(mount);
    if (failed(noSite)) return noSite;
    // The session's clock is used here and not this computer's own time directly, as in the other
    // sidereal calculations of this file.
    const double sidereal = host::localSiderealHours(call.session.utcNow(), mount.eastLongitude);
    const host::Horizontal where =
        host::horizontalOf(host::hourAngleHours(sidereal, mount.rightAscension),
                           mount.declination, mount.latitude);
    return valueReply(altitude ? where.altitudeDegrees : where.azimuthDegrees);
}

// Predicts the side from the hour angle alone; Dec is only checked for its range. The mount's own
// position plays no part, so the last poll is not checked, only the site.
MemberReply destinationSideOfPier(const MemberCall& call) {
    const double ra = call.parameters.number("RightAscension");
    const double dec = call.parameters.number("Declination");
    const MemberReply refused = coordinatesProblem(ra, dec);
    if (failed(refused)) return refused;
    const host::MountSnapshot mount = call.session.snapshot();
    const MemberReply noSite = siteProblem(mount);
    if (failed(noSite)) return noSite;
    // With a sidereal time of 5 h, RA 3 h is 2 h west of the meridian and gives PierEast, while RA
    // 8 h is 3 h east of it and gives PierWest. Exactly on the meridian, hour angle 0, counts as
    // PierEast.
    const double sidereal = host::localSiderealHours(call.session.utcNow(), mount.eastLongitude);
    // West of the meridian the tube is east of the pier; east of it, beyond the pole.
    return valueReply(host::hourAngleHours(sidereal, ra) >= 0.0 ? PierEast : PierWest);
}

// Stores one target in the session's motion state and sends nothing to the mount; withTarget reads
// it later.
MemberReply storeTarget(const MemberCall& call, bool rightAscension) {
    const double value = call.parameters.number(rightAscension ? "TargetRightAscension"
                                                               : "TargetDeclination");
    // The check takes a pair, so the other half is filled with 0.0, which is always in range. Only
    // the value given can then be refused, and the message names the right one.
    const MemberReply refused =
        rightAscension ? coordinatesProblem(value, 0.0) : coordinatesProblem(0.0, value);
    if (failed(refused)) return refused;
    // The change goes through update, because motion() is read into copies elsewhere and writing
    // to such a copy would be lost.
    call.session.update([&](MotionState& motion) {
        (rightAscension ? motion.targetRightAscension : motion.targetDeclination) = value;
    });
    return doneReply();
}

MemberReply readTarget(const MemberCall& call, bool rightAscension) {
    const MotionState motion = call.session.motion();
    // Refers into the local copy above, so it is valid only until this function returns; the value
    // itself is what goes into the reply.
    const std::optional<double>& target =
        rightAscension ? motion.targetRightAscension : motion.targetDeclination;
    if (!target)
        return errorReply(error_number::ValueNotSet,
                          rightAscension ? "TargetRightAscension is not set"
                                         : "TargetDeclination is not set");
    return valueReply(*target);
}

void addSlewMembers(MemberTable& table) {
    table.add("slewtocoordinatesasync", Verb::Put, Needs::Link, [](const MemberCall& call) {
        return slewTo(call, call.parameters.number("RightAscension"),
                      call.parameters.number("Declination"));
    });
    // Both target members share withTarget and differ only in the function passed to it, so they
    // also get the range check again when the target is used.
    table.add("slewtotargetasync", Verb::Put, Needs::Link,
              [](const MemberCall& call) { return withTarget(call, slewTo); });
    table.add("synctocoordinates", Verb::Put, Needs::Link, [](const MemberCall& call) {
        return syncTo(call, call.parameters.number("RightAscension"),
                      call.parameters.number("Declination"));
    });
    table.add("synctotarget", Verb::Put, Needs::Link,
              [](const MemberCall& call) { return withTarget(call, syncTo); });
    table.add("abortslew", Verb::Put, Needs::Link,
              [](const MemberCall& call) { return call.session.abort(); });
    table.add("slewing", Verb::Get, Needs::Link, [](const MemberCall& call) {
        // The moment of the request is passed in, so the answer is worked out anew each time from
        // the motion state and the time.
        return valueReply(call.session.motion().slewingAsAlpacaSays(Clock::now()));
    });
    table.add("slewsettletime", Verb::Get, Needs::Nothing, [](const MemberCall& call) {
        return valueReply(call.session.motion().slewSettleSeconds);
    });
    table.add("slewsettletime", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        const double seconds = call.parameters.number("SlewSettleTime");
        // NaN needs its own test, since NaN < 0.0 is false and would let it through. There is no
        // upper limit here, and 0 is accepted.
        if (!std::isfinite(seconds) || seconds < 0.0)
            return errorReply(error_number::InvalidValue,
                              "SlewSettleTime must be 0 seconds or more");
        call.session.update([seconds](MotionState& motion) { motion.slewSettleSeconds = seconds; });
        return doneReply();
    });
    // Registers a Get and a Put for each target. They need no link, since the targets live in the
    // session and can be set before connecting.
    for (const bool rightAscension : {true, false}) {
        const char* name = rightAscension ? "targetrightascension" : "targetdeclination";
        // The flag is captured by value: the handler runs long after the loop variable is gone.
        table.add(name, Verb::Get, Needs::Nothing, [rightAscension](const MemberCall& call) {
            return readTarget(call, rightAscension);
        });
        table.add(name, Verb::Put, Needs::Nothing, [rightAscension](const MemberCall& call) {
            return storeTarget(call, rightAscension);
        });
    }
    // The synchronous slews are deprecated; horizon slews and syncs the plug-in does not offer.
    for (const char* name : {"slewtocoordinates", "slewtotarget"})
        table.add(name, Verb::Put, Needs::Nothing, [](const MemberCall&) {
            return notImplemented("the synchronous slews are not offered: use the Async ones");
        });
    // These match the capability table, where canslewaltaz, canslewaltazasync and cansyncaltaz are
    // false; offering one means changing both places.
    for (const char* name : {"slewtoaltaz", "slewtoaltazasync", "synctoaltaz"})
        table.add(name, Verb::Put, Needs::Nothing, [](const MemberCall&) {
            return notImplemented(
                "slews and syncs to altitude and azimuth are not offered: the mount takes RA "
                "and Dec");
        });
}

void addPositionMembers(MemberTable& table) {
    table.add("rightascension", Verb::Get, Needs::Link, rightAscension);
    table.add("declination", Verb::Get, Needs::Link, [](const MemberCall& call) {
        return position(call, &host::MountSnapshot::declination);
    });
    table.add("altitude", Verb::Get, Needs::Link,
              [](const MemberCall& call) { return horizontal(call, true); });
    table.add("azimuth", Verb::Get, Needs::Link,
              [](const MemberCall& call) { return horizontal(call, false); });
    // Needs only the clock and the longitude, so the last poll is not checked: a mount whose site
    // is known still gets an answer after a failed poll.
    table.add("siderealtime", Verb::Get, Needs::Link, [](const MemberCall& call) {
        const host::MountSnapshot mount = call.session.snapshot();
        const MemberReply noSite = siteProblem(mount);
        if (failed(noSite)) return noSite;
        return valueReply(host::localSiderealHours(call.session.utcNow(), mount.eastLongitude));
    });
    // Reports the side the mount itself gave at the last poll, unlike destinationsideofpier, which
    // calculates it from the hour angle.
    table.add("sideofpier", Verb::Get, Needs::Link, [](const MemberCall& call) {
        const host::MountSnapshot mount = call.session.snapshot();
        const MemberReply unread = pollProblem(mount);
        if (failed(unread)) return unread;
        // The mount's pier digit 1, beyond the pole, is the tube west of the pier.
        return valueReply(mount.beyondPole ? PierWest : PierEast);
    });
    table.add("sideofpier", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        // The parameter is read but its value dropped: whichever side is sent, the reply is
        // NotImplemented.
        call.parameters.integer("SideOfPier");
        return notImplemented("the pier side is the mount's choice: it cannot be set");
    });
    table.add("destinationsideofpier", Verb::Get, Needs::Link, destinationSideOfPier);
    table.add("alignmentmode", Verb::Get, Needs::Nothing,
              [](const MemberCall&) { return valueReply(AlignmentGermanPolar); });
    table.add("equatorialsystem", Verb::Get, Needs::Nothing,
              [](const MemberCall&) { return valueReply(EquatorialTopocentric); });
    // Comes from the mount's identity and not from a setting, which is why it needs the link while
    // the refusing Put below does not.
    table.add("doesrefraction", Verb::Get, Needs::Link, [](const MemberCall& call) {
        return valueReply(call.session.identity().mountRefracts);
    });
    table.add("doesrefraction", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        call.parameters.boolean("DoesRefraction");
        return notImplemented("whether refraction is applied is the mount model's: it cannot be set");
    });
    for (const char* name : {"aperturearea", "aperturediameter", "focallength"})
        table.add(name, Verb::Get, Needs::Nothing, [](const MemberCall&) {
            return notImplemented("the optics are not configured in this server");
        });
}

}  // namespace

void addPointingMembers(MemberTable& table) {
    addSlewMembers(table);
    addPositionMembers(table);
}

}  // namespace tolvane::alpaca
