// zero goto, zero search and flats: the slews to the mount's fixed positions,
// refused on a parked mount (each would unpark it) and followed to their end as
// a goto is; each then reads the mount to say whether it got there.
#include "host/goto_arrival.h"
#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/local_sky.h"
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

constexpr double StraightUpDegrees = 90.0;

// What sets the three slews apart, so that followed can run them all: the call that starts the
// slew, the ledger flag that shows it running, and the words for the messages.
struct FixedPosition {
    host::MotionKind kind;
    const char* action;
    int (host::MountHost::*start)();
    bool (*runs)(const host::MotionLedger& ledger);
};

// "" once the mount ran the slew to its end; else one sentence.
std::string followed(const FixedPosition& position, MountSession& session,
                     const Request& request, Console& console) {
    // Asked before the start call, so a refused motion sends no start to the mount.
    const std::string refused = session.startProblem(position.kind);
    if (!refused.empty()) return refused;
    // Has to exist before the slew starts, so that an interrupt during the start call itself is
    // noticed.
    InterruptWatch interrupt;
    session.watchLine();
    const int started = (session.host().*position.start)();
    // Comes before the look at started: the mount may already be moving when the interrupt
    // arrives, so the stop goes first whatever the start call returned.
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, position.action, SlewStopLeaves);
    if (started != result::Ok) return session.failure(started);
    const FollowedMotion motion{position.action, position.runs, std::nullopt};
    return followMotion(session, interrupt, motion, request.timeLimitSeconds, console.messages,
                        console.terminal);
}

// "" when the mount reports itself at its zero position; else what it reports.
std::string atZero(MountSession& session, const std::string& action, MountStatusReport& after) {
    // The same pairing as in the other reads here: watchLine, then one call on the mount, whose
    // result failure puts into words.
    session.watchLine();
    const int reported = session.mount().mountStatus().reportMountStatus(after);
    if (reported != result::Ok) return session.failure(reported);
    // The only state accepted. A mount that ended its slew in another state gets a sentence with
    // that state in it.
    if (after.systemState == reported_state::StoppedAtZero) return "";
    return "the " + action + " ended with the mount " + after.systemStateWords +
           ", not at its zero position";
}

}  // namespace

// The end of the motion alone is not taken as success: the status is read afterwards, and the
// report gets its line only when the mount says it stands at zero.
std::string runZeroGoto(MountSession& session, const Request& request, Report& report,
                        Console& console) {
    const FixedPosition zeroGoto{host::MotionKind::ZeroGoto, "goto to zero",
                                 &host::MountHost::startZeroGoto,
                                 [](const host::MotionLedger& ledger) { return ledger.zeroGoto; }};
    const std::string ended = followed(zeroGoto, session, request, console);
    if (!ended.empty()) return ended;
    MountStatusReport after;
    const std::string missed = atZero(session, zeroGoto.action, after);
    if (!missed.empty()) return missed;
    report.add("at zero position", true);
    return "";
}

// Success takes three answers in turn: the search ran to its end, the mount reports itself stopped
// at zero, and the plug-in counts the zero position as confirmed. The first that fails ends the
// command with its own sentence.
std::string runZeroSearch(MountSession& session, const Request& request, Report& report,
                          Console& console) {
    const FixedPosition search{
        host::MotionKind::ZeroSearch, "search for the zero position",
        &host::MountHost::startZeroSearch,
        [](const host::MotionLedger& ledger) { return ledger.zeroSearch; }};
    const std::string ended = followed(search, session, request, console);
    if (!ended.empty()) return ended;
    MountStatusReport after;
    const std::string missed = atZero(session, search.action, after);
    // missed may also be a failed status read; the addition holds for both, since neither confirms
    // anything.
    if (!missed.empty()) return missed + ": the zero position is not confirmed";
    // Confirmed by the plug-in only once its status reads saw the search run and end there.
    SlewReadiness readiness;
    host::TextSink verdict;
    session.watchLine();
    const int read = session.mount().features().reportSlewReadiness(readiness, verdict);
    if (read != result::Ok) return session.failure(read);
    // Standing at zero does not prove a search, as the mount may have been there before, so this
    // is a failure of its own.
    if (!readiness.zeroPositionConfirmed)
        return "the mount took the search for the zero position but was not seen to search: "
               "the zero position is not confirmed";
    report.add("at zero position", true);
    report.add("zero position confirmed", true);
    return "";
}

// The check here is by altitude instead of by a reported state: the mount's RA and Dec are read
// after the slew and turned into the altitude at this moment.
std::string runFlats(MountSession& session, const Request& request, Report& report,
                     Console& console) {
    const FixedPosition flats{host::MotionKind::Flats, "slew to the flats position",
                              &host::MountHost::startFlats,
                              [](const host::MotionLedger& ledger) { return ledger.flats; }};
    const std::string ended = followed(flats, session, request, console);
    if (!ended.empty()) return ended;
    double ra = 0.0;
    double dec = 0.0;
    session.watchLine();
    const int read = session.driver().reportRaDec(ra, dec);
    if (read != result::Ok) return session.failure(read);
    const auto altitude = altitudeNow(session, ra, dec);
    // Altitude ends at 90 degrees, so a lower bound is enough. An altitude exactly one tolerance
    // below straight up still passes.
    if (altitude && altitude->degrees < StraightUpDegrees - host::ArrivalToleranceDegrees) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "the slew to the flats position ended at %.1f° altitude, not straight up",
                      altitude->degrees);
        return text;
    }
    report.add("pointing straight up", true);
    return "";
}

}  // namespace tolvane::cli
