// Park and unpark, both asynchronous, and the search for the mechanical zero.
#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/telescope_checks.h"

namespace tolvane::alpaca {

void addParkMembers(MemberTable& table) {
    // Park, unpark and findhome pass the session's reply on as it is, with no check of the last
    // poll here.
    table.add("park", Verb::Put, Needs::Link,
              [](const MemberCall& call) { return call.session.park(); });
    table.add("unpark", Verb::Put, Needs::Link,
              [](const MemberCall& call) { return call.session.unpark(); });
    // The motion state is judged against the snapshot, so after a failed poll the reply is
    // LineFailed and not true or false.
    table.add("atpark", Verb::Get, Needs::Link, [](const MemberCall& call) {
        const host::MountSnapshot mount = call.session.snapshot();
        const MemberReply unread = pollProblem(mount);
        if (failed(unread)) return unread;
        return valueReply(call.session.motion().atPark(mount));
    });
    table.add("findhome", Verb::Put, Needs::Link,
              [](const MemberCall& call) { return call.session.findHome(); });
    table.add("athome", Verb::Get, Needs::Link, [](const MemberCall& call) {
        // One snapshot serves both the poll check and the answer, so the two cannot come from
        // different polls.
        const host::MountSnapshot mount = call.session.snapshot();
        const MemberReply unread = pollProblem(mount);
        if (failed(unread)) return unread;
        return valueReply(call.session.motion().atHome(mount));
    });
    // Refused with or without a link, in step with cansetpark, which is false in the capability
    // table.
    table.add("setpark", Verb::Put, Needs::Nothing, [](const MemberCall&) {
        return errorReply(error_number::NotImplemented,
                          "the mount cannot take its current position as the park position: "
                          "set the park position's azimuth and altitude on the setup page");
    });
}

}  // namespace tolvane::alpaca
