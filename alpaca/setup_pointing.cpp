/*
 * Builds the JSON for the setup page's view of where the mount points and what it is doing. It
 * works on one copy each of the session's snapshot and motion state, so the values in an answer
 * belong together. An unlinked or unread mount gives early answers with "read" false and a
 * "problem"; position keys appear only once "read" is true.
 */
#include "alpaca/setup_pointing.h"

#include "alpaca/device_session.h"
#include "alpaca/telescope_checks.h"
#include "host/sky_geometry.h"
#include "host/sky_time.h"

namespace tolvane::alpaca {
namespace {

using nlohmann::json;
using host::SlewKind;

// What runs, in a few words, or "" when nothing moves.
std::string motionWords(const host::MountSnapshot& mount, const MotionState& motion) {
    // The mount's own slew kind is the most precise and goes first; the motion state is asked only
    // when it is None. A guide pulse during a MoveAxis therefore shows as the axis move.
    switch (mount.slewKind) {
    case SlewKind::Goto: return "slewing to a target";
    case SlewKind::Park: return "parking";
    case SlewKind::Unpark: return "unparking";
    case SlewKind::ZeroSearch: return "searching for its zero position";
    case SlewKind::ZeroGoto: return "slewing to its zero position";
    case SlewKind::Flats: return "slewing to point straight up";
    case SlewKind::Elsewhere: return "slewing (started elsewhere: hand controller or meridian flip)";
    case SlewKind::None: break;
    }
    if (motion.ledger.slewing()) return "slewing";
    if (motion.axisMoving()) return "moving an axis (MoveAxis)";
    if (motion.pulseGuiding()) return "guiding (a pulse)";
    if (motion.settling(Clock::now())) return "settling after a slew";
    return "";
}

}  // namespace

json readSetupPointing(DeviceSession& session) {
    const host::MountSnapshot mount = session.snapshot();
    const MotionState motion = session.motion();
    json pointing = {{"linked", session.linked()}, {"read", false}};
    if (!session.linked()) {
        pointing["problem"] = "the mount is not connected";
        return pointing;
    }
    if (!mount.read) {
        pointing["problem"] = pollProblem(mount).errorMessage;
        return pointing;
    }
    const std::string moving = motionWords(mount, motion);
    pointing["read"] = true;
    pointing["rightAscension"] = mount.rightAscension;
    pointing["declination"] = mount.declination;
    pointing["pierSide"] = mount.beyondPole ? "west" : "east";
    pointing["tracking"] = mount.tracking;
    pointing["driveRate"] = driveRateName(motion.driveRate);
    pointing["parked"] = motion.atPark(mount);
    // Either source is enough.
    pointing["slewing"] = mount.slewing || motion.slewingAsAlpacaSays(Clock::now());
    pointing["motion"] = moving;
    // Without a site there is no horizon to work from, so both keys are left out. Otherwise the
    // hour angle is sidereal time less right ascension: at 10 h sidereal, an object at 8 h is 2 h
    // past the meridian.
    if (mount.siteKnown) {
        const double sidereal = host::localSiderealHours(session.utcNow(), mount.eastLongitude);
        const host::Horizontal where = host::horizontalOf(
            host::hourAngleHours(sidereal, mount.rightAscension), mount.declination,
            mount.latitude);
        pointing["altitude"] = where.altitudeDegrees;
        pointing["azimuth"] = where.azimuthDegrees;
    }
    return pointing;
}

}  // namespace tolvane::alpaca
