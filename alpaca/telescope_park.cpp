// Park and unpark, both asynchronous, and the search for the mechanical zero.
#include "alpaca/member_table.h"
#include "alpaca/telescope_checks.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

// The snapshot's parked flag counts only while neither a park nor an unpark is under way. With
// parked true and unparking true the result is false, so a mount that is leaving its park position
// does not read as parked.
bool parkedNow(DeviceSession& session) {
    const MotionState motion = session.motion();
    return session.snapshot().parked && !motion.unparking && !motion.parking;
}

MemberReply park(const MemberCall& call) {
    DeviceSession& session = call.session;
    return session.command([&](host::PluginMount& plugin) {
        const MotionState motion = session.motion();
        // Parking a parked mount is no error.
        if (parkedNow(session) || motion.parking) return doneReply();
        // Asked only after the parked and parking cases have been answered, so a repeated park
        // gets its plain done reply whatever motionProblem has to say.
        const MemberReply busy = motionProblem(session);
        if (failed(busy)) return busy;
        const int started = plugin.park().beginPark();
        if (started != result::Ok) return session.refusal(started);
        // Set only once the plug-in has accepted the start; a refused park leaves the state as it
        // was. The reply goes out while the mount may still be moving, and atpark stays false as
        // long as this flag is set.
        session.update([](MotionState& state) { state.parking = true; });
        return doneReply();
    });
}

MemberReply unpark(const MemberCall& call) {
    DeviceSession& session = call.session;
    return session.command([&](host::PluginMount& plugin) {
        const MotionState motion = session.motion();
        if (motion.parking)
            return errorReply(error_number::InvalidOperation,
                              "the mount is parking: wait for the park, or abort it");
        // This covers two cases: a mount that is not parked, and one whose unpark is already
        // running, as parkedNow is false for both. A second unpark therefore never reaches
        // beginUnpark.
        if (!parkedNow(session)) return doneReply();
        const int started = plugin.unpark().beginUnpark();
        if (started != result::Ok) return session.refusal(started);
        // From here on parkedNow is false, even while the snapshot still says parked.
        session.update([](MotionState& state) { state.unparking = true; });
        return doneReply();
    });
}

// The mount's search for its mechanical zero; AtHome once it stands there.
MemberReply findHome(const MemberCall& call) {
    DeviceSession& session = call.session;
    return session.command([&](host::PluginMount& plugin) {
        const MemberReply busy = motionProblem(session);
        if (failed(busy)) return busy;
        const int started = plugin.features().searchMechanicalZero();
        if (started != result::Ok) return session.refusal(started);
        // The search is recorded as a slew with its own start time. With slewing set, athome reads
        // false during the search even if the snapshot has atZero.
        session.update([](MotionState& state) {
            state.slewing = true;
            state.homeSearchSince = Clock::now();
        });
        return doneReply();
    });
}

}  // namespace

void addParkMembers(MemberTable& table) {
    table.add("park", Verb::Put, Needs::Link, park);
    table.add("unpark", Verb::Put, Needs::Link, unpark);
    table.add("atpark", Verb::Get, Needs::Link, [](const MemberCall& call) {
        // A problem with the poll is reported before any value, so the client does not take an
        // unread state for "not parked".
        const MemberReply unread = pollProblem(call.session.snapshot());
        if (failed(unread)) return unread;
        return valueReply(parkedNow(call.session));
    });
    table.add("findhome", Verb::Put, Needs::Link, findHome);
    table.add("athome", Verb::Get, Needs::Link, [](const MemberCall& call) {
        const MountSnapshot mount = call.session.snapshot();
        const MemberReply unread = pollProblem(mount);
        if (failed(unread)) return unread;
        // Standing at the zero counts only once the slewing flag is clear: atZero true with
        // slewing true still gives false.
        return valueReply(mount.atZero && !call.session.motion().slewing);
    });
    table.add("setpark", Verb::Put, Needs::Nothing, [](const MemberCall&) {
        return errorReply(error_number::NotImplemented,
                          "the mount cannot take its current position as the park position: "
                          "set the park position's azimuth and altitude on the setup page");
    });
}

}  // namespace tolvane::alpaca
