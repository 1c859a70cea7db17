// The can… members, each true exactly when its member works here, and
// DeviceState, the operational properties in one call.
#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/sky_time.h"
#include "alpaca/telescope_checks.h"
#include "alpaca/utc_text.h"

namespace tolvane::alpaca {
namespace {

struct Capability {
    const char* name;
    bool offered;
};

constexpr Capability Capabilities[] = {
    {"canfindhome", true},               // the search for the mechanical zero
    {"canpark", true},                   // to the park position stored in the mount
    {"canpulseguide", true},             // at the 1x speed, both axes at once
    {"cansetdeclinationrate", false},    // the mount does not track in Dec
    {"cansetguiderates", false},         // the guide speed is the mount's 1x
    {"cansetpark", false},               // the mount takes a park position, not "here"
    {"cansetpierside", false},           // the pier side is the mount's choice
    {"cansetrightascensionrate", true},  // on sidereal, as the mount's custom rate
    {"cansettracking", true},
    {"canslew", false},                  // the synchronous slew is deprecated
    {"canslewaltaz", false},
    {"canslewaltazasync", false},
    {"canslewasync", true},
    {"cansync", true},
    {"cansyncaltaz", false},
    {"canunpark", true},
};

MemberReply deviceState(const MemberCall& call) {
    const host::MountSnapshot mount = call.session.snapshot();
    const MemberReply unread = pollProblem(mount);
    if (failed(unread)) return unread;
    const MotionState motion = call.session.motion();
    const Clock::time_point now = Clock::now();
    nlohmann::json state = nlohmann::json::array();
    const auto add = [&state](const char* name, nlohmann::json value) {
        state.push_back({{"Name", name}, {"Value", std::move(value)}});
    };
    add("AtHome", motion.atHome(mount));
    add("AtPark", motion.atPark(mount));
    add("IsPulseGuiding", motion.pulseGuiding());
    add("Slewing", motion.slewingAsAlpacaSays(now));
    add("Tracking", mount.tracking);
    if (mount.read) {
        add("RightAscension", mount.rightAscension);
        add("Declination", mount.declination);
        add("SideOfPier", mount.beyondPole ? 1 : 0);
    }
    if (mount.read && mount.siteKnown) {
        const double sidereal = localSiderealHours(call.session.utcNow(), mount.eastLongitude);
        const Horizontal where = horizontalOf(hourAngleHours(sidereal, mount.rightAscension),
                                              mount.declination, mount.latitude);
        add("Altitude", where.altitudeDegrees);
        add("Azimuth", where.azimuthDegrees);
        add("SiderealTime", sidereal);
    }
    add("UTCDate", utcText(call.session.utcNow()));
    add("TimeStamp", utcText(std::chrono::system_clock::now()));
    return valueReply(state);
}

}  // namespace

void addCapabilityMembers(MemberTable& table) {
    for (const Capability& capability : Capabilities) {
        const bool offered = capability.offered;
        table.add(capability.name, Verb::Get, Needs::Nothing,
                  [offered](const MemberCall&) { return valueReply(offered); });
    }
    table.add("devicestate", Verb::Get, Needs::Link, deviceState);
}

}  // namespace tolvane::alpaca
